// Windows only: what a save does with the read-only and hidden attributes, device names,
// ReplaceFileW and a writer killed while it saves. The POSIX forms are in safe_write_test.cpp and
// faults_test.cpp.
//
// Wine's ReplaceFileW is neither atomic nor keeps what Windows keeps; what only Windows promises is
// reported under Wine, not failed.
#ifdef _WIN32

#include "core/document_file.h"
#include "core/safe_write.h"

#include "file_bytes.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

using namespace std::string_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool underWine() {
    static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// A promise only Windows keeps fails the test there and is reported under Wine.
void expectOnWindows(bool kept, const std::string& promise) {
    if (kept) return;
    if (underWine()) {
        std::fprintf(stderr, "[ WINE     ] not kept under Wine: %s\n", promise.c_str());
        testing::Test::RecordProperty("wine", promise);
    } else {
        ADD_FAILURE() << promise;
    }
}

DWORD attributesOf(const fs::path& path) {
    return GetFileAttributesW(path.c_str());
}

FILETIME creationTime(const fs::path& path) {
    FILETIME created{};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) created = data.ftCreationTime;
    return created;
}

class SafeWriteOnWindows : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }
    // A read-only file cannot be removed with the folder.
    void TearDown() override {
        for (const auto& entry : fs::directory_iterator(folder))
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    TemporaryFolder temporary{"safe-write"};
    const fs::path folder = temporary.path();
};

TEST_F(SafeWriteOnWindows, CreatesOrReplacesTheFileShownAndLeavesNothingElse) {
    const fs::path path = folder / "a.txt";
    EXPECT_TRUE(replaceFileSafely(path, "new"));
    EXPECT_EQ(readBytes(path), "new");
    EXPECT_EQ(attributesOf(path) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
    EXPECT_TRUE(replaceFileSafely(path, "\x82\xa0\r\n\0x"s));
    EXPECT_EQ(readBytes(path), "\x82\xa0\r\n\0x"s);
    EXPECT_EQ(attributesOf(path) & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_TRUE(replaceFileSafely(path, ""));
    EXPECT_EQ(readBytes(path), "");
    EXPECT_EQ(entries(folder), std::vector<std::string>{"a.txt"});
}

// The saved file shows as the file it replaced did: hidden only where that one was.
TEST_F(SafeWriteOnWindows, KeepsTheFilesHiddenAndSystemAttributesAndItsCreationTime) {
    const DWORD shown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const DWORD attributes :
         {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM}, shown}) {
        SCOPED_TRACE(attributes);
        const fs::path path = folder / "memo.txt";
        writeBytes(path, "old");
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
        const FILETIME created = creationTime(path);
        // Long enough for a new file to get a creation time of its own.
        Sleep(20);
        EXPECT_TRUE(replaceFileSafely(path, "new"));
        EXPECT_EQ(readBytes(path), "new");
        EXPECT_EQ(attributesOf(path) & shown, attributes & shown);
        const FILETIME now = creationTime(path);
        expectOnWindows(CompareFileTime(&now, &created) == 0, "ReplaceFileW keeps the creation time");
        EXPECT_EQ(entries(folder), std::vector<std::string>{"memo.txt"});
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
        fs::remove(path);
    }
}

TEST_F(SafeWriteOnWindows, FailsAndLeavesTheEarlierFileAsItWas) {
    const fs::path old = folder / "old.txt";
    writeBytes(old, "old text");
    fs::create_directory(folder / "sub");
    writeBytes(folder / "read-only.txt", "old text");
    ASSERT_TRUE(SetFileAttributesW((folder / "read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    const std::vector<std::string> before = entries(folder);
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        // The read-only attribute holds for an administrator too.
        {"read-only target", folder / "read-only.txt"},
        {"folder target", folder / "sub"},
        {"path ending in the separator", folder / "sub" / ""},
        {"missing folder", folder / "missing" / "a.txt"},
        {"name longer than the file system allows", folder / std::string(300, 'a')},
        {"NUL inside the name", fs::path(old.native() + L"\0.bak"s)},
        {"empty path", fs::path()},
        // Device names answer in every folder.
        {"NUL device", "NUL"},
        {"NUL device in a folder", folder / "NUL"},
        {"console input", "CONIN$"},
        {"console in a folder", folder / "CON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(replaceFileSafely(c.path, "new text"));
        EXPECT_EQ(readBytes(old), "old text");
        EXPECT_EQ(readBytes(folder / "read-only.txt"), "old text");
        EXPECT_NE(attributesOf(folder / "read-only.txt") & FILE_ATTRIBUTE_READONLY, 0u);
        EXPECT_EQ(entries(folder), before);
        EXPECT_TRUE(fs::is_empty(folder / "sub"));
    }
}

// Under Wine, ReplaceFileW removes the earlier file before it moves the new one in; another
// program that makes the file in between makes the move fail. The text of the save must never be
// lost with it: it is the new file, or the save fails with the old or the new text still there.
TEST_F(SafeWriteOnWindows, AFailedReplaceNeverLosesTheText) {
    const fs::path path = folder / "memo.txt";
    const std::string oldText = "old text";
    int missing = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        writeBytes(path, oldText);
        const std::string newText = "new text " + std::to_string(round) + std::string(round * 97, 'x');
        std::atomic<bool> stop{false};
        std::atomic<bool> made{false};
        std::thread other([&] {
            while (!stop.load()) {
                const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file != INVALID_HANDLE_VALUE) {
                    CloseHandle(file);
                    made = true;
                }
            }
        });
        const bool saved = replaceFileSafely(path, newText);
        stop = true;
        other.join();
        missing += made ? 1 : 0;
        if (saved) {
            EXPECT_EQ(readBytes(path), newText);
        } else {
            bool kept = false;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string bytes = readBytes(entry.path());
                kept = kept || bytes == oldText || bytes == newText;
            }
            EXPECT_TRUE(kept) << "neither the old nor the new text is left in " << entries(folder).size()
                              << " files";
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove(entry.path());
        }
    }
    std::fprintf(stderr, "the file was missing for a moment in %d of 100 saves\n", missing);
}

// A large memo: Japanese lines with CR LF, each version of it a different length, so that a file
// cut short or mixed from two versions can never pass for either.
std::u16string largeMemo(char16_t mark, std::size_t lines) {
    std::u16string text;
    text.reserve(lines * 40);
    for (std::size_t i = 0; i < lines; ++i) {
        text += u"メモの行 ";
        text += mark;
        text += u" ｶﾀｶﾅ and ASCII ";
        text += std::u16string(i % 17, mark);
        text += u"\r\n";
    }
    return text;
}

const std::u16string& memoVersion(int version) {
    static const std::u16string texts[2] = {largeMemo(u'あ', 200'000), largeMemo(u'z', 230'000)};
    return texts[version];
}

constexpr const wchar_t* childPathVariable = L"NUPEKA_SAVE_CHILD_PATH";
constexpr const wchar_t* childVersionVariable = L"NUPEKA_SAVE_CHILD_VERSION";
constexpr const wchar_t* childReadyVariable = L"NUPEKA_SAVE_CHILD_READY";

std::wstring variable(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2];
    const DWORD size = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return size > 0 && size < MAX_PATH * 2 ? std::wstring(value, size) : std::wstring();
}

// The saving half of KilledWhileSaving: this program started again with the path and the version
// in its environment. It signals the event just before it saves.
TEST(SaveInChildProcess, SavesTheVersionItIsGiven) {
    const std::wstring path = variable(childPathVariable);
    if (path.empty()) GTEST_SKIP() << "run by KilledWhileSaving in a process of its own";
    const std::u16string& text = memoVersion(variable(childVersionVariable) == L"1" ? 1 : 0);
    const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, variable(childReadyVariable).c_str());
    ASSERT_NE(ready, nullptr);
    SetEvent(ready);
    CloseHandle(ready);
    EXPECT_TRUE(writeDocumentFile(path, text));
}

class KilledWhileSaving : public SafeWriteOnWindows {
  protected:
    // Saves the version over path in a child process and ends it delay after it starts; a negative
    // delay lets it finish. Returns how long the child lived.
    Clock::duration saveInChild(const fs::path& path, int version, Clock::duration delay) {
        const std::wstring event = L"Local\\nupeka-save-" + std::to_wstring(GetCurrentProcessId());
        const HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        SetEnvironmentVariableW(childPathVariable, path.c_str());
        SetEnvironmentVariableW(childVersionVariable, version == 1 ? L"1" : L"0");
        SetEnvironmentVariableW(childReadyVariable, event.c_str());
        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        std::wstring command =
            L"\"" + std::wstring(program) + L"\" --gtest_filter=SaveInChildProcess.SavesTheVersionItIsGiven";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION child{};
        // Wine now and then fails to start a process while the last one is still being reaped: try
        // again before calling it a failure.
        bool started = false;
        for (int attempt = 0; attempt < 5 && !started; ++attempt) {
            if (attempt > 0) Sleep(200);
            started = CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                     nullptr, nullptr, &startup, &child);
        }
        SetEnvironmentVariableW(childPathVariable, nullptr);
        EXPECT_TRUE(started);
        if (!started) {
            CloseHandle(ready);
            return {};
        }
        const HANDLE waits[2] = {ready, child.hProcess};
        EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60'000), WAIT_OBJECT_0);
        const Clock::time_point start = Clock::now();
        if (delay >= Clock::duration::zero()) {
            while (Clock::now() - start < delay) {
            }
            TerminateProcess(child.hProcess, 9);
        }
        WaitForSingleObject(child.hProcess, 60'000);
        const Clock::duration lived = Clock::now() - start;
        DWORD code = 0;
        GetExitCodeProcess(child.hProcess, &code);
        if (delay < Clock::duration::zero()) {
            EXPECT_EQ(code, 0u);
        }
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        CloseHandle(ready);
        return lived;
    }
};

// A writer that empties the file first and then writes would be caught here with the file empty or
// cut short: the target must always be one whole version.
TEST_F(KilledWhileSaving, LeavesTheOldOrTheNewFileWholeAndNothingElseInSight) {
    const fs::path path = folder / "memo.txt";
    const std::string files[2] = {documentFileBytes(memoVersion(0)), documentFileBytes(memoVersion(1))};
    ASSERT_GT(files[0].size(), 4u << 20);

    ASSERT_TRUE(writeDocumentFile(path, memoVersion(0)));
    Clock::duration whole = saveInChild(path, 1, Clock::duration(-1));
    whole = std::max(whole, saveInChild(path, 0, Clock::duration(-1)));
    ASSERT_EQ(readBytes(path), files[0]);
    std::fprintf(
        stderr, "a whole save takes %lld ms\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()));

    std::mt19937 random(2024);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 6 / 5);
    int current = 0;
    int keptOld = 0, tookNew = 0;
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const int next = 1 - current;
        saveInChild(path, next, std::chrono::microseconds(moment(random)));
        const std::string now = readBytes(path);
        const bool oneVersion = now == files[current] || now == files[next];
        expectOnWindows(oneVersion, "a killed save leaves the old or the new file whole (a file of " +
                                        std::to_string(now.size()) + " bytes in round " +
                                        std::to_string(round) + ")");
        if (now == files[next]) {
            ++tookNew;
            current = next;
        } else if (now == files[current]) {
            ++keptOld;
        } else {
            // Under Wine: the old version is put back for the next round.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            writeBytes(path, files[current]);
        }
        // Under Wine a kill between its ReplaceFileW and the attributes put right leaves the file
        // hidden; it is shown again for the next round.
        const bool shown = (attributesOf(path) & FILE_ATTRIBUTE_HIDDEN) == 0;
        expectOnWindows(shown, "a killed save leaves the file shown");
        if (!shown) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // A killed writer cannot remove its temporary file; it lies beside the target, hidden.
        // Under Wine, ReplaceFileW leaves a temporary file of its own, and a file made hidden is not
        // always hidden yet when the kill comes.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "memo.txt") continue;
            expectOnWindows(name.starts_with(".nupeka-"),
                            "a killed save leaves no file but its own temporary one (" + name + ")");
            expectOnWindows((attributesOf(entry.path()) & FILE_ATTRIBUTE_HIDDEN) != 0,
                            "a killed save's temporary file is hidden (" + name + ")");
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove(entry.path());
        }
    }
    std::fprintf(stderr, "%d kills kept the old file, %d came after the new one was in place\n", keptOld,
                 tookNew);
    // Kills before the file was replaced and after it: both ends of the save were reached.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(tookNew, 0);
}

} // namespace

#endif
