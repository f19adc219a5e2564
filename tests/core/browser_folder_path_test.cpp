#include "core/folder_path.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(FolderPath, RootKeepsItsSeparatorOtherFoldersLoseIt) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
#ifdef _WIN32
        {"C:\\", "C:\\"},
        {"C:/", "C:\\"},
        {"C:\\home", "C:\\home"},
        {"C:\\home\\", "C:\\home"},
        {"C:\\home\\\\user\\\\\\", "C:\\home\\user"},
        {"C:/home/./user/../other", "C:\\home\\other"},
        {"C:\\..", "C:\\"},
        {"D:\\メモ\\日本語 フォルダ\\", "D:\\メモ\\日本語 フォルダ"},
        // A network path keeps its server and share as its root.
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server\\share\\", "\\\\server\\share\\"},
        {"\\\\server\\share\\dir\\", "\\\\server\\share\\dir"},
        {"//server/share/a/./b/../c", "\\\\server\\share\\a\\c"},
        {"\\\\server\\share\\..\\..", "\\\\server\\share\\"},
        {"\\\\サーバー\\共有\\メモ", "\\\\サーバー\\共有\\メモ"},
#else
        {"/", "/"},
        {"/home", "/home"},
        {"/home/", "/home"},
        {"/home//user///", "/home/user"},
        {"/home/./user/../other", "/home/other"},
        {"/..", "/"},
        {"//", "/"},
        {"//a//b/", "/a/b"},
        {"/a/b/..", "/a"},
        {"/メモ/日本語 フォルダ/", "/メモ/日本語 フォルダ"},
#endif
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderPath(c.path), c.expected) << c.path;
}

TEST(FolderPath, RelativePathsStartAtTheCurrentDirectory) {
    const std::string here = pathText(std::filesystem::current_path());
    ASSERT_FALSE(here.empty());
    EXPECT_EQ(folderPath("sub/"), folderPath(here + "/sub"));
    EXPECT_EQ(folderPath("."), folderPath(here));
}

using Chain = std::vector<std::string>;

TEST(FolderChain, RunsFromTheRootDownToTheFolder) {
#ifdef _WIN32
    EXPECT_EQ(folderChain("C:\\"), (Chain{"C:\\"}));
    EXPECT_EQ(folderChain("C:\\Users\\user\\メモ"),
              (Chain{"C:\\", "C:\\Users", "C:\\Users\\user", "C:\\Users\\user\\メモ"}));
    EXPECT_EQ(folderChain("C:\\Users\\user\\"), (Chain{"C:\\", "C:\\Users", "C:\\Users\\user"}));
    EXPECT_TRUE(folderChain("relative\\path").empty());
#else
    EXPECT_EQ(folderChain("/"), (Chain{"/"}));
    EXPECT_EQ(folderChain("/home/user/メモ"), (Chain{"/", "/home", "/home/user", "/home/user/メモ"}));
    EXPECT_EQ(folderChain("/home/user/"), (Chain{"/", "/home", "/home/user"}));
#endif
    EXPECT_TRUE(folderChain("relative/path").empty());
}

#ifdef _WIN32
TEST(FolderChain, StartsANetworkPathAtItsShare) {
    EXPECT_EQ(folderChain("\\\\server\\share"), (Chain{"\\\\server\\share\\"}));
    EXPECT_EQ(folderChain("\\\\server\\share\\memo\\日本語\\"),
              (Chain{"\\\\server\\share\\", "\\\\server\\share\\memo", "\\\\server\\share\\memo\\日本語"}));
    EXPECT_EQ(folderChain("//server/share/memo"), (Chain{"\\\\server\\share\\", "\\\\server\\share\\memo"}));
}
#endif

TEST(FolderName, IsTheLastPartOrTheRoot) {
#ifdef _WIN32
    EXPECT_EQ(folderName("C:\\"), "C:\\");
    EXPECT_EQ(folderName("C:\\Users\\user"), "user");
    EXPECT_EQ(folderName("C:\\Users\\user\\"), "user");
    EXPECT_EQ(folderName("\\\\server\\share\\"), "\\\\server\\share\\");
    EXPECT_EQ(folderName("\\\\server\\share\\memo"), "memo");
    EXPECT_EQ(subfolderPath("C:\\", "tmp"), "C:\\tmp");
    EXPECT_EQ(subfolderPath("C:\\Users\\user", "メモ"), "C:\\Users\\user\\メモ");
    EXPECT_EQ(subfolderPath("C:\\Users\\user\\", "a b"), "C:\\Users\\user\\a b");
    EXPECT_EQ(subfolderPath("\\\\server\\share", "memo"), "\\\\server\\share\\memo");
    EXPECT_EQ(subfolderPath("\\\\server\\share\\memo", "日本語"), "\\\\server\\share\\memo\\日本語");
#else
    EXPECT_EQ(folderName("/"), "/");
    EXPECT_EQ(folderName("/home/user"), "user");
    EXPECT_EQ(folderName("/home/user/"), "user");
    EXPECT_EQ(subfolderPath("/", "tmp"), "/tmp");
    EXPECT_EQ(subfolderPath("/home/user", "メモ"), "/home/user/メモ");
    EXPECT_EQ(subfolderPath("/home/user/", "a b"), "/home/user/a b");
#endif
}

} // namespace
