#include "core/target_path.h"

#include "hex_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(TargetPath, JoinsFolderAndNameWithOneSeparator) {
    const struct {
        std::u16string_view folder;
        std::u16string_view name;
        std::u16string_view path;
    } cases[] = {
#ifdef _WIN32
        {u"D:\\", u"a.txt", u"D:\\a.txt"},
        {u"D:\\memo", u"a.txt", u"D:\\memo\\a.txt"},
        {u"D:\\memo", u"", u"D:\\memo\\"},
        {u"D:\\memo", u"sub\\a.txt", u"D:\\memo\\sub\\a.txt"},
        {u"D:\\memo", u"C:\\a.txt", u"D:\\memo\\C:\\a.txt"},
        {u"D:\\memo", u"/a.txt", u"D:\\memo\\/a.txt"},
        {u"\\\\server\\share\\", u"a.txt", u"\\\\server\\share\\a.txt"},
        {u"\\\\server\\share\\memo", u"メモ.txt", u"\\\\server\\share\\memo\\メモ.txt"},
#else
        {u"/", u"a.txt", u"/a.txt"},
        {u"/home/memo", u"a.txt", u"/home/memo/a.txt"},
        {u"/home/memo/", u"a.txt", u"/home/memo/a.txt"},
        {u"/home/memo", u"", u"/home/memo/"},
        {u"/", u"", u"/"},
        {u"/home/memo", u"【ファイル名】.txt", u"/home/memo/【ファイル名】.txt"},
        {u"/home/memo", u"sub/a.txt", u"/home/memo/sub/a.txt"},
        {u"/home/memo", u"../a.txt", u"/home/memo/../a.txt"},
        {u"/home/memo", u"/etc/a.txt", u"/home/memo//etc/a.txt"},
        {u"/home/memo", u" a.txt ", u"/home/memo/ a.txt "},
        {u"/home/memo", u"D:\\a.txt", u"/home/memo/D:\\a.txt"},
        {u"/home/memo\\", u"a.txt", u"/home/memo\\/a.txt"},
        {u"", u"a.txt", u"/a.txt"},
#endif
    };
    for (const auto& c : cases) {
        EXPECT_EQ(targetPath(c.folder, c.name), c.path);
    }
}

#ifdef _WIN32
TEST(NativePath, IsTheTextAsItIs) {
    for (const std::u16string_view text :
         {u"D:\\memo\\a.txt", u"\\\\server\\share\\メモ.txt", u"C:\\\U0001F600"})
        EXPECT_EQ(nativePath(text).native(), std::wstring(text.begin(), text.end()));
}
#else
TEST(NativePath, IsTheTextInUtf8) {
    const struct {
        std::u16string_view text;
        const char* bytes;
    } cases[] = {
        {u"/tmp/a.txt", "2F 74 6D 70 2F 61 2E 74 78 74"},
        {u"é", "C3 A9"},
        {u"メモ.txt", "E3 83 A1 E3 83 A2 2E 74 78 74"},
        {u"\U0001F600", "F0 9F 98 80"},
        // No file name holds a lone surrogate.
        {u"a\xD83D"
         u"b",
         "61 EF BF BD 62"},
        {u"\xDE00", "EF BF BD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(nativePath(c.text).native()), c.bytes);
    }
}
#endif

} // namespace
