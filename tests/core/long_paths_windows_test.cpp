// Windows only: a save, a load and a listing in a folder whose path is longer than the 260
// characters a plain Win32 path may have. Windows refuses such a path unless it comes in the "\\?\"
// form; Wine takes either, so there these tests show that the long form is right (absolute,
// normalised, the same file as the plain path names), and on Windows also that it is used.
#ifdef _WIN32

#include "core/browser_listing.h"
#include "core/document_file.h"
#include "core/folder_path.h"
#include "core/regular_file.h"
#include "core/safe_write.h"
#include "core/win32_path.h"

#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

namespace fs = std::filesystem;
using Names = std::optional<std::vector<std::string>>;

namespace {

// Removes a folder and all it holds through the long form, which std::filesystem does not use.
void removeTree(const fs::path& folder) {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW(win32Path(folder / L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            const fs::path entry = folder / name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                removeTree(entry);
            } else {
                SetFileAttributesW(win32Path(entry).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(win32Path(entry).c_str());
            }
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(win32Path(folder).c_str());
}

std::string utf8(const fs::path& name) {
    return pathText(name);
}

std::wstring withSlashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

class LongPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(temporary.path().empty());
        // Three folders of about 100 characters each, Japanese names with blanks, each within the 255
        // bytes that a Linux file system takes for a name under Wine.
        for (const wchar_t c : {L'深', L'長', L'奥'}) {
            deep /= std::wstring(40, c) + L" フォルダ " + std::wstring(50, L'x') + c;
            if (top.empty()) top = deep;
            ASSERT_TRUE(CreateDirectoryW(win32Path(deep).c_str(), nullptr)) << GetLastError();
        }
        memo = deep / L"メモ.txt";
        ASSERT_GT(memo.native().size(), 300u);
    }
    // Before the temporary folder goes, whose removal takes plain paths only.
    void TearDown() override {
        if (!top.empty()) removeTree(top);
    }

    TemporaryFolder temporary{"long-paths"};
    fs::path deep = temporary.path();
    fs::path top;
    fs::path memo;
};

TEST_F(LongPaths, SavesLoadsAndListsAFileWhosePathHas300Characters) {
    EXPECT_TRUE(replaceFileSafely(memo, "first text"));
    RegularFileBytes read = readRegularFile(memo, 1024);
    EXPECT_EQ(read.outcome, RegularFileBytes::Outcome::read);
    EXPECT_EQ(read.bytes, "first text");

    // Over a file that is there: the temporary file beside it and the rename over it.
    const std::u16string text = u"長いパスの中のメモ\r\n二行目";
    ASSERT_TRUE(SetFileAttributesW(win32Path(memo).c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(writeDocumentFile(memo, text));
    EXPECT_NE(GetFileAttributesW(win32Path(memo).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
    ASSERT_TRUE(SetFileAttributesW(win32Path(memo).c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(readDocumentFile(memo), text + u"\r\n");

    EXPECT_EQ(listFiles(deep, "*.*"), (Names{{utf8(L"メモ.txt")}}));
    EXPECT_EQ(listSubfolders(deep.parent_path()), (Names{{utf8(deep.filename())}}));
    EXPECT_EQ(readRegularFile(deep / L"なし.txt", 1024).outcome, RegularFileBytes::Outcome::missing);
}

// The long form takes no "/" and no "..": a path written with them names the same file.
TEST_F(LongPaths, TakeSlashesAndDotsInALongPath) {
    const fs::path last = deep.filename();
    const std::wstring folder = withSlashes(deep.native()) + L"/./../" + last.native() + L"/";
    EXPECT_TRUE(replaceFileSafely(folder + L"メモ.txt", "written with slashes"));
    EXPECT_EQ(readRegularFile(memo, 1024).bytes, "written with slashes");
    EXPECT_TRUE(replaceFileSafely(folder + L"メモ.txt", "written again"));
    EXPECT_EQ(readRegularFile(folder + L"メモ.txt", 1024).bytes, "written again");
    EXPECT_EQ(listFiles(folder, "*.txt"), (Names{{utf8(L"メモ.txt")}}));
    // A save beside a file whose name ends in dots, which the plain form drops.
    EXPECT_TRUE(replaceFileSafely(folder + L"メモ.txt. .", "trailing dots"));
    EXPECT_EQ(readRegularFile(memo, 1024).bytes, "trailing dots");
    EXPECT_EQ(listFiles(deep, "*.*"), (Names{{utf8(L"メモ.txt")}}));
}

// The long form names what the system itself makes of the plain path.
TEST(LongPathForm, IsWhatTheSystemMakesOfThePlainPath) {
    const std::wstring a(130, L'a'), b(130, L'b');
    for (const std::wstring& path : {
             L"C:\\" + a + L"\\" + b + L"\\memo.txt",
             L"C:/" + a + L"//" + b + L"/memo.txt",
             L"C:\\" + a + L"\\.\\x\\..\\..\\..\\" + b + L"\\memo.txt",
             L"C:\\" + a + L"\\" + b + L"\\memo.txt. . ",
             L"C:\\" + a + L".\\" + b + L" \\memo.txt",
             L"C:\\" + a + L"...\\" + b + L". \\memo.txt",
             L"C:\\" + a + L"\\" + b + L"\\...",
             L"C:\\" + a + L"\\" + b + L"\\",
             L"\\\\server\\share\\" + a + L"\\" + b + L"\\memo.txt",
             L"\\\\server\\share\\..\\" + a + L"\\" + b + L"\\memo.txt",
             a + L"\\" + b + L"\\memo.txt",
             L"..\\" + a + L"\\" + b,
             L"\\" + a + L"\\" + b,
         }) {
        SCOPED_TRACE(testing::PrintToString(path));
        std::wstring full(32768, L'\0');
        const DWORD size =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        ASSERT_GT(size, 0u);
        ASSERT_LT(size, full.size());
        full.resize(size);
        const std::wstring form =
            full.starts_with(L"\\\\") ? L"\\\\?\\UNC\\" + full.substr(2) : L"\\\\?\\" + full;
        EXPECT_EQ(win32Path(path), form);
    }
}

} // namespace

#endif
