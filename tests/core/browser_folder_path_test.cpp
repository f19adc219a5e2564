#include "browser/folder_path.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(FolderPath, RootKeepsItsSeparatorOtherFoldersLoseIt) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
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
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(folderPath(c.path), c.expected) << c.path;
}

TEST(FolderPath, RelativePathsStartAtTheCurrentDirectory) {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(folderPath("sub/"), folderPath(std::string(here) + "/sub"));
    EXPECT_EQ(folderPath("."), folderPath(here));
}

TEST(FolderChain, RunsFromTheRootDownToTheFolder) {
    EXPECT_EQ(folderChain("/"), (std::vector<std::string>{"/"}));
    EXPECT_EQ(folderChain("/home/user/メモ"),
              (std::vector<std::string>{"/", "/home", "/home/user", "/home/user/メモ"}));
    EXPECT_EQ(folderChain("/home/user/"), (std::vector<std::string>{"/", "/home", "/home/user"}));
    EXPECT_TRUE(folderChain("relative/path").empty());
}

TEST(FolderName, IsTheLastPartOrTheRoot) {
    EXPECT_EQ(folderName("/"), "/");
    EXPECT_EQ(folderName("/home/user"), "user");
    EXPECT_EQ(folderName("/home/user/"), "user");
    EXPECT_EQ(subfolderPath("/", "tmp"), "/tmp");
    EXPECT_EQ(subfolderPath("/home/user", "メモ"), "/home/user/メモ");
    EXPECT_EQ(subfolderPath("/home/user/", "a b"), "/home/user/a b");
}

} // namespace
