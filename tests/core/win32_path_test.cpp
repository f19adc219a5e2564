// The form of a path that Win32 file calls are given: a pure function on Windows path rules, so it
// runs on every platform.
#include "core/win32_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Folders whose names alone take a path past the plain form's limit.
const std::wstring a(120, L'a'), b(120, L'b'), c(40, L'c');

TEST(Win32Path, TakesTheLongFormOnlyWhereAPathNeedsIt) {
    const struct {
        const char* name;
        std::wstring path;
        std::wstring current;
        std::wstring form;
    } cases[] = {
        {"short drive path as given", L"C:\\memo\\a.txt", L"D:\\work", L"C:\\memo\\a.txt"},
        {"short path keeps its slashes and dots", L"C:/memo/../a.txt. ", L"D:\\work", L"C:/memo/../a.txt. "},
        {"short relative path as given", L"a.txt", L"D:\\work", L"a.txt"},
        {"short device name as given", L"C:\\memo\\NUL", L"D:\\work", L"C:\\memo\\NUL"},
        {"247 characters as given", L"C:\\" + std::wstring(244, L'x'), L"D:\\work",
         L"C:\\" + std::wstring(244, L'x')},
        {"248 characters in the long form", L"C:\\" + std::wstring(245, L'x'), L"D:\\work",
         L"\\\\?\\C:\\" + std::wstring(245, L'x')},
        {"long drive path", L"C:\\" + a + L"\\" + b + L"\\memo.txt", L"D:\\work",
         L"\\\\?\\C:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"long path with slashes", L"C:/" + a + L"/" + b + L"//memo.txt", L"D:\\work",
         L"\\\\?\\C:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"long path with . and ..", L"C:\\" + a + L"\\.\\x\\..\\" + b + L"\\memo.txt", L"D:\\work",
         L"\\\\?\\C:\\" + a + L"\\" + b + L"\\memo.txt"},
        {".. stops at the drive's root", L"C:\\..\\..\\" + a + L"\\" + b + L"\\memo.txt", L"D:\\work",
         L"\\\\?\\C:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"a long path short once normalised", L"C:\\" + a + L"\\..\\" + b + L"\\..\\memo.txt", L"D:\\work",
         L"\\\\?\\C:\\memo.txt"},
        {"the last part loses trailing dots and blanks", L"C:\\" + a + L"\\" + b + L"\\memo.txt. .",
         L"D:\\work", L"\\\\?\\C:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"a folder's name loses one trailing dot, not its blanks",
         L"C:\\" + a + L"..\\" + b + L" \\" + c + L".\\memo.txt", L"D:\\work",
         L"\\\\?\\C:\\" + a + L".\\" + b + L" \\" + c + L"\\memo.txt"},
        {"a last name of dots alone", L"C:\\" + a + L"\\" + b + L"\\...", L"D:\\work",
         L"\\\\?\\C:\\" + a + L"\\" + b + L"\\"},
        {"a trailing separator stays", L"C:\\" + a + L"\\" + b + L"\\" + c + L"\\", L"D:\\work",
         L"\\\\?\\C:\\" + a + L"\\" + b + L"\\" + c + L"\\"},
        {"network path", L"\\\\server\\share\\" + a + L"\\" + b + L"\\memo.txt", L"D:\\work",
         L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\memo.txt"},
        {"network path with slashes", L"//server/share/" + a + L"/" + b + L"/memo.txt", L"D:\\work",
         L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\memo.txt"},
        {".. stops at the share", L"\\\\server\\share\\..\\" + a + L"\\" + b + L"\\memo.txt", L"D:\\work",
         L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\memo.txt"},
        {"relative path from the current directory", b + L"\\memo.txt", L"D:\\" + a,
         L"\\\\?\\D:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"relative path with ..", L"..\\" + b + L"\\memo.txt", L"D:\\" + a + L"\\" + c,
         L"\\\\?\\D:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"relative path short once joined", b + L"\\memo.txt", L"D:\\" + std::wstring(130, L'a') + L"\\..\\",
         b + L"\\memo.txt"},
        {"relative path from a network folder", b + L"\\memo.txt", L"\\\\server\\share\\" + a,
         L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\memo.txt"},
        {"relative path from a current directory in the long form", b + L"\\memo.txt", L"\\\\?\\D:\\" + a,
         L"\\\\?\\D:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"relative path from a network directory in the long form", b + L"\\memo.txt",
         L"\\\\?\\UNC\\server\\share\\" + a, L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\memo.txt"},
        {"path from the current drive's root", L"\\" + a + L"\\" + b + L"\\memo.txt", L"D:\\work\\" + c,
         L"\\\\?\\D:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"path from the current share's root", L"\\" + a + L"\\" + b + L"\\memo.txt",
         L"\\\\server\\share\\work", L"\\\\?\\UNC\\server\\share\\" + a + L"\\" + b + L"\\memo.txt"},
        {"drive-relative path on the current drive", L"D:" + b + L"\\memo.txt", L"D:\\" + a,
         L"\\\\?\\D:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"drive-relative path on the current drive, written so", L"d:" + b + L"\\memo.txt", L"D:\\" + a,
         L"\\\\?\\D:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"drive-relative path on another drive", L"E:" + a + L"\\" + b + L"\\memo.txt", L"D:\\work",
         L"\\\\?\\E:\\" + a + L"\\" + b + L"\\memo.txt"},
        {"already in the long form", L"\\\\?\\C:\\" + a + L"/../" + b, L"D:\\work",
         L"\\\\?\\C:\\" + a + L"/../" + b},
        {"already in the long network form", L"\\\\?\\UNC\\server\\share\\" + a, L"D:\\work",
         L"\\\\?\\UNC\\server\\share\\" + a},
        {"a device path", L"\\\\.\\" + a, L"D:\\work", L"\\\\.\\" + a},
        {"an NT path", L"\\??\\C:\\" + a + L"\\" + b, L"D:\\work", L"\\??\\C:\\" + a + L"\\" + b},
        {"long path to a device", L"C:\\" + a + L"\\" + b + L"\\nul.txt", L"D:\\work",
         L"C:\\" + a + L"\\" + b + L"\\nul.txt"},
        {"long path to a console", L"C:\\" + a + L"\\" + b + L"\\COM1", L"D:\\work",
         L"C:\\" + a + L"\\" + b + L"\\COM1"},
        {"a name that only begins like a device", L"C:\\" + a + L"\\" + b + L"\\NULL.txt", L"D:\\work",
         L"\\\\?\\C:\\" + a + L"\\" + b + L"\\NULL.txt"},
        {"a network path without its share", L"\\\\" + a + b + L"\\", L"D:\\work", L"\\\\" + a + b + L"\\"},
        {"relative path without a current directory", a + L"\\" + b + L"\\memo.txt", L"",
         a + L"\\" + b + L"\\memo.txt"},
        {"path from a root without a current directory", L"\\" + a + L"\\" + b, L"", L"\\" + a + L"\\" + b},
        {"empty path", L"", L"D:\\work", L""},
        {"Japanese names", L"C:\\" + std::wstring(130, L'メ') + L"\\" + std::wstring(130, L'モ') + L".txt",
         L"D:\\work", L"\\\\?\\C:\\" + std::wstring(130, L'メ') + L"\\" + std::wstring(130, L'モ') + L".txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32PathForm(c.path, c.current), c.form);
    }
}

} // namespace
