// Windows only: what a save does with the read-only and hidden attributes, device names, the
// creation time, a cancel from another thread and a writer killed while it saves. The POSIX forms are
// in safe_write_test.cpp and faults_test.cpp.
//
// Three promises only Windows' own file systems keep are reported under Wine, not failed: a creation
// time a program sets, an open file that leaves its folder at once, a new file hidden from the moment
// it is made. Everything else fails under Wine as on Windows.
#ifdef _WIN32

#include "core/document_file.h"
#include "core/safe_write.h"

#include "file_bytes.h"
#include "large_memo.h"
#include "temporary_folder.h"
#include "under_wine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <windows.h>

using namespace std::string_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A promise only Windows keeps fails the test there and is reported under Wine.
void expectOnWindows(bool kept, const std::string& promise, bool excusedUnderWine = true) {
    if (kept) return;
    if (underWine() && excusedUnderWine) {
        std::fprintf(stderr, "[ WINE     ] not kept under Wine: %s\n", promise.c_str());
        testing::Test::RecordProperty("wine", promise);
    } else {
        ADD_FAILURE() << promise;
    }
}

// Whether a file's creation time, once set, reads back as set: Windows' file systems keep one of
// their own; under Wine a Linux file system has none that a program may set.
bool creationTimesCanBeSet(const fs::path& folder) {
    const fs::path probe = folder / "creation-time-probe";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // 2001-01-01, long before any file of the test was made.
    const FILETIME set{0xC89DC000u, 0x01C07385u};
    FILETIME read{};
    const bool kept = SetFileTime(file, &set, nullptr, nullptr) &&
                      GetFileTime(file, &read, nullptr, nullptr) && CompareFileTime(&read, &set) == 0;
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return kept;
}

// Whether a file that is still open can leave its folder at once (a delete with POSIX semantics):
// NTFS since Windows 10 can; Wine removes such a file only once it is closed.
bool openFilesCanLeaveAtOnce(const fs::path& folder) {
    const fs::path probe = folder / "removal-probe";
    const HANDLE open = CreateFileW(probe.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (open == INVALID_HANDLE_VALUE) return false;
    const HANDLE remover =
        CreateFileW(probe.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    // 21: FileDispositionInfoEx.
    const bool removed =
        remover != INVALID_HANDLE_VALUE &&
        SetFileInformationByHandle(remover, static_cast<FILE_INFO_BY_HANDLE_CLASS>(21), &now, sizeof now) &&
        GetFileAttributesW(probe.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (remover != INVALID_HANDLE_VALUE) CloseHandle(remover);
    CloseHandle(open);
    DeleteFileW(probe.c_str());
    return removed;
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
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"a.txt"});
}

// Bytes in runs, more of them than one system call takes and some empty, land in order.
TEST_F(SafeWriteOnWindows, WritesBytesGivenInRunsInOrder) {
    const BytesInRuns bytes = manyRunsOfBytes();
    const fs::path path = folder / "runs.txt";
    EXPECT_TRUE(replaceFileSafely(path, "earlier"));
    EXPECT_TRUE(replaceFileSafely(path, BytesToWrite(bytes.runs())));
    EXPECT_EQ(readBytes(path), bytes.whole);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"runs.txt"});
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
        // Under Wine the creation time is excused only where it cannot be set at all.
        expectOnWindows(CompareFileTime(&now, &created) == 0,
                        "a save keeps the creation time of the file it replaces",
                        !creationTimesCanBeSet(folder));
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"memo.txt"});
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
    const std::vector<std::string> before = entriesOf(folder);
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
        EXPECT_EQ(entriesOf(folder), before);
        EXPECT_TRUE(fs::is_empty(folder / "sub"));
    }
}

// The earlier file gives way to the new one in one rename, so the name is never free: another
// program that tries to make the file all through the save never can. Whatever it does, the text of
// the save is never lost: it is the new file, or the save fails with the old or the new text still
// there.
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
            EXPECT_TRUE(kept) << "neither the old nor the new text is left in " << entriesOf(folder).size()
                              << " files";
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove(entry.path());
        }
    }
    std::fprintf(stderr, "the file was missing for a moment in %d of 100 saves\n", missing);
    EXPECT_EQ(missing, 0) << "another program made the file while it was being replaced";
}

// The temporary files of replacements in the folder.
std::vector<fs::path> temporaryFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".nupeka-")) found.push_back(entry.path());
    return found;
}

// The backup's exit: a replacement given up from another thread while it writes. Its temporary file
// goes there and then, while its thread still writes, and never takes the target's place.
TEST_F(SafeWriteOnWindows, ACancelRemovesTheTemporaryFileAtOnceAndKeepsTheEarlierFile) {
    const fs::path path = folder / "BackUp.txt";
    writeBytes(path, "old text");
    {
        ReplaceCancel cancel;
        cancel.cancel();
        EXPECT_FALSE(replaceFileSafely(path, "new text", {.cancel = &cancel}));
        EXPECT_EQ(readBytes(path), "old text");
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
    }
    // Larger each time a replacement ends before the cancel catches it in flight.
    bool caught = false;
    for (std::size_t size = std::size_t{16} << 20; !caught && size <= (std::size_t{512} << 20); size *= 2) {
        SCOPED_TRACE(size);
        const std::string text(size, 'n');
        ReplaceCancel cancel;
        std::atomic<bool> done{false};
        bool replaced = false;
        std::thread writer([&] {
            replaced = replaceFileSafely(path, text, {.mayWriteInPlace = false, .cancel = &cancel});
            done = true;
        });
        while (!done && temporaryFiles(folder).empty())
            std::this_thread::yield();
        cancel.cancel();
        const bool inFlight = !done;
        const std::vector<fs::path> left = temporaryFiles(folder);
        writer.join();
        if (replaced) {
            EXPECT_EQ(readBytes(path), text);
            writeBytes(path, "old text");
            continue;
        }
        caught = inFlight;
        // Windows removes the name of a file still open at once; Wine only once the writer, told to
        // stop, has closed it, and is excused only where it cannot.
        expectOnWindows(left.empty(), "a cancel removes the temporary file while its thread still writes",
                        !openFilesCanLeaveAtOnce(folder));
        EXPECT_EQ(readBytes(path), "old text");
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
    }
    EXPECT_TRUE(caught) << "no replacement was still in flight when it was cancelled";
}

// Two versions of a memo to kill saves of, and a much larger one whose save lasts well past another
// write in the same folder, however busy the machine is.
const std::u16string& memoVersion(int version) {
    static const std::u16string texts[2] = {largeMemo(u'あ', 200'000), largeMemo(u'z', 230'000)};
    if (version == 2) {
        static const std::u16string longSaved = largeMemo(u'w', 4'000'000);
        return longSaved;
    }
    return texts[version];
}

constexpr const wchar_t* childPathVariable = L"NUPEKA_SAVE_CHILD_PATH";
constexpr const wchar_t* childVersionVariable = L"NUPEKA_SAVE_CHILD_VERSION";
constexpr const wchar_t* childEventsVariable = L"NUPEKA_SAVE_CHILD_EVENTS";

std::wstring variable(const wchar_t* name) {
    wchar_t value[MAX_PATH * 2];
    const DWORD size = GetEnvironmentVariableW(name, value, MAX_PATH * 2);
    return size > 0 && size < MAX_PATH * 2 ? std::wstring(value, size) : std::wstring();
}

void signal(const std::wstring& name) {
    const HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str());
    ASSERT_NE(event, nullptr);
    SetEvent(event);
    CloseHandle(event);
}

// The saving half of KilledWhileSaving: this program started again with the path, the version and
// the events' names in its environment, and only this test. Disabled, so that it neither runs nor
// shows as skipped in the suite's own run. It signals one event just before it saves and another
// once the save is done.
TEST(SaveInChildProcess, DISABLED_SavesTheVersionItIsGiven) {
    const std::wstring path = variable(childPathVariable);
    ASSERT_FALSE(path.empty()) << "run by KilledWhileSaving in a process of its own";
    const std::u16string& text =
        memoVersion(std::clamp(std::stoi(L"0" + variable(childVersionVariable)), 0, 2));
    const std::wstring events = variable(childEventsVariable);
    signal(events + L"-ready");
    ASSERT_TRUE(writeDocumentFile(path, text));
    signal(events + L"-saved");
}

class Event {
  public:
    explicit Event(const std::wstring& name) : handle_(CreateEventW(nullptr, TRUE, FALSE, name.c_str())) {}
    ~Event() {
        if (handle_) CloseHandle(handle_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

class KilledWhileSaving : public SafeWriteOnWindows {
  protected:
    // Saves the version over path in a child process and ends it delay after the child starts its
    // save; a negative delay lets it finish. Returns how long the save itself took when it finished,
    // zero when it was killed.
    Clock::duration saveInChild(const fs::path& path, int version, Clock::duration delay) {
        const std::wstring events = eventsOfNextChild();
        const Event ready(events + L"-ready"), saved(events + L"-saved");
        PROCESS_INFORMATION child{};
        if (!startChild(path, version, events, ready, child)) return {};
        const Clock::time_point start = Clock::now();
        Clock::duration saving{};
        if (delay >= Clock::duration::zero()) {
            while (Clock::now() - start < delay) {
            }
            TerminateProcess(child.hProcess, 9);
        } else {
            const HANDLE waits[2] = {saved.get(), child.hProcess};
            EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60'000), WAIT_OBJECT_0);
            saving = Clock::now() - start;
        }
        // Once the process has ended, the file is as the kill left it.
        const DWORD code = endOf(child);
        if (delay < Clock::duration::zero()) {
            EXPECT_EQ(code, 0u);
        }
        return saving;
    }

    // Another copy of the program saving the version over path: a child process, returned once its
    // temporary file holds bytes, with that file's path; false when its save ended before it was seen.
    bool saveInFlight(const fs::path& path, int version, PROCESS_INFORMATION& child, fs::path& temporary) {
        const std::wstring events = eventsOfNextChild();
        const Event ready(events + L"-ready");
        // The child signals this one once its save is done, until the test ends.
        kept_.push_back(std::make_unique<Event>(events + L"-saved"));
        if (!startChild(path, version, events, ready, child)) return false;
        for (;;) {
            for (const fs::path& file : temporaryFiles(path.parent_path())) {
                WIN32_FILE_ATTRIBUTE_DATA data;
                if (GetFileAttributesExW(file.c_str(), GetFileExInfoStandard, &data) &&
                    (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0)) {
                    temporary = file;
                    return true;
                }
            }
            if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) {
                endOf(child);
                return false;
            }
            std::this_thread::yield();
        }
    }

    // Waits for the child to end and gives its exit code.
    static DWORD endOf(PROCESS_INFORMATION& child) {
        EXPECT_EQ(WaitForSingleObject(child.hProcess, 60'000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeProcess(child.hProcess, &code);
        CloseHandle(child.hThread);
        CloseHandle(child.hProcess);
        return code;
    }

    std::wstring eventsOfNextChild() {
        return L"Local\\nupeka-save-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
               std::to_wstring(++children_);
    }

    // Starts the saving half in a child process and waits until it is about to save.
    bool startChild(const fs::path& path, int version, const std::wstring& events, const Event& ready,
                    PROCESS_INFORMATION& child) {
        SetEnvironmentVariableW(childPathVariable, path.c_str());
        SetEnvironmentVariableW(childVersionVariable, std::to_wstring(version).c_str());
        SetEnvironmentVariableW(childEventsVariable, events.c_str());
        wchar_t program[MAX_PATH];
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        const std::wstring command = L"\"" + std::wstring(program) +
                                     L"\" --gtest_also_run_disabled_tests"
                                     L" --gtest_filter=SaveInChildProcess.DISABLED_SavesTheVersionItIsGiven";
        // Wine now and then fails to start a process, or starts one that ends before it runs a line
        // of the test, while the last one is still being taken down: such a child has not touched
        // the file yet, so it is started again, with a longer pause each time.
        bool running = false;
        for (int attempt = 0; attempt < startAttempts && !running; ++attempt) {
            if (attempt > 0) {
                ++restarts_;
                Sleep(100 * attempt);
            }
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            std::wstring line = command;
            if (!CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                nullptr, &startup, &child))
                continue;
            const HANDLE waits[2] = {ready.get(), child.hProcess};
            running = WaitForMultipleObjects(2, waits, FALSE, 60'000) == WAIT_OBJECT_0;
            if (!running) {
                TerminateProcess(child.hProcess, 9);
                WaitForSingleObject(child.hProcess, 60'000);
                CloseHandle(child.hThread);
                CloseHandle(child.hProcess);
            }
        }
        SetEnvironmentVariableW(childPathVariable, nullptr);
        if (!running)
            ADD_FAILURE() << "no child process started its save in " << startAttempts << " attempts";
        return running;
    }

    static constexpr int startAttempts = 10;
    std::vector<std::unique_ptr<Event>> kept_;
    int children_ = 0;
    int restarts_ = 0;
};

// A writer that empties the file first and then writes would be caught here with the file empty or
// cut short, one that removes the file before it moves the new one in with the file missing: the
// target must always be one whole version, shown as it was.
TEST_F(KilledWhileSaving, LeavesTheOldOrTheNewFileWholeAndNothingElseInSight) {
    const fs::path path = folder / "memo.txt";
    const std::string files[2] = {documentFileBytes(memoVersion(0)), documentFileBytes(memoVersion(1))};
    ASSERT_GT(files[0].size(), 4u << 20);

    ASSERT_TRUE(writeDocumentFile(path, memoVersion(0)));
    Clock::duration saving = saveInChild(path, 1, Clock::duration(-1));
    saving = std::max(saving, saveInChild(path, 0, Clock::duration(-1)));
    ASSERT_EQ(readBytes(path), files[0]);
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(saving).count();
    ASSERT_GT(us, 0);
    std::fprintf(stderr, "a whole save takes %lld ms\n", us / 1000);

    // Every other kill comes near the end of the save, where the new file takes the old one's place.
    std::mt19937 random(2024);
    std::uniform_int_distribution<long long> anywhere(0, us * 6 / 5), nearTheEnd(us * 4 / 5, us * 21 / 20);
    int current = 0;
    int keptOld = 0, tookNew = 0;
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const int next = 1 - current;
        const long long moment = round % 2 == 0 ? anywhere(random) : nearTheEnd(random);
        saveInChild(path, next, std::chrono::microseconds(moment));
        const std::string now = readBytes(path);
        if (now == files[next]) {
            ++tookNew;
            current = next;
        } else if (now == files[current]) {
            ++keptOld;
        } else {
            ADD_FAILURE() << "a killed save left "
                          << (fs::exists(path) ? "a file of " + std::to_string(now.size()) + " bytes"
                                               : "no file")
                          << " in place of either version, killed " << moment << " us into the save";
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            writeBytes(path, files[current]);
        }
        EXPECT_EQ(attributesOf(path) & FILE_ATTRIBUTE_HIDDEN, 0u) << "a killed save left the file hidden";
        // A killed writer cannot remove its temporary file; it lies beside the target, hidden. It shows
        // only in the moment between being made to show as the target and taking its place, whole.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "memo.txt") continue;
            EXPECT_TRUE(name.starts_with(".nupeka-")) << "a killed save left " << name;
            if ((attributesOf(entry.path()) & FILE_ATTRIBUTE_HIDDEN) == 0) {
                const std::string left = readBytes(entry.path());
                EXPECT_TRUE(left == files[next] || left.empty())
                    << "a killed save's temporary file shows before it is whole (" << left.size()
                    << " bytes)";
                // Windows makes a file with its attributes; Wine makes it first and gives it them after.
                expectOnWindows(!left.empty(), "a killed save's temporary file is hidden from the start");
            }
            SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove(entry.path());
        }
    }
    std::fprintf(stderr,
                 "%d kills kept the old file, %d came after the new one was in place; %d children "
                 "were started again\n",
                 keptOld, tookNew, restarts_);
    // Kills before the file was replaced and after it: both ends of the save were reached.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(tookNew, 0);
}

// A writer killed in the middle leaves its temporary file; the next replacement in that folder
// removes it, and one made as a kill leaves one, and nothing else that only looks like one.
TEST_F(KilledWhileSaving, AReplacementRemovesWhatKilledSavesLeftInItsFolder) {
    const fs::path memo = folder / "memo.txt";
    fs::path left;
    for (int attempt = 0; attempt < 10 && left.empty(); ++attempt) {
        PROCESS_INFORMATION child{};
        fs::path temporary;
        if (!saveInFlight(memo, attempt % 2, child, temporary)) continue;
        TerminateProcess(child.hProcess, 9);
        endOf(child);
        // Unless it was renamed in the moment before the kill.
        if (fs::exists(temporary)) left = temporary;
    }
    ASSERT_FALSE(left.empty()) << "no save was killed while its temporary file was there";
    const HANDLE made = CreateFileW((folder / ".nupeka-Left01").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    std::vector<std::string> stay = {".nupeka-Left0", ".nupeka-Left012", "nupeka-Left01", ".nupeka-Lef_01"};
    for (const std::string& name : stay)
        writeBytes(folder / name, name);
    fs::create_directory(folder / ".nupeka-Folder");
    stay.insert(stay.end(), {".nupeka-Folder", "BackUp.txt"});
    if (fs::exists(memo)) stay.push_back("memo.txt");
    std::sort(stay.begin(), stay.end());

    ASSERT_TRUE(replaceFileSafely(folder / "BackUp.txt", "backup"));
    EXPECT_EQ(entriesOf(folder), stay);
}

// Two copies of the program writing into one folder at once: the one that clears leftovers away
// leaves the other's temporary file alone, and the other's save lands.
TEST_F(KilledWhileSaving, AnotherWritersTemporaryFileIsNoLeftover) {
    const fs::path memo = folder / "memo.txt";
    bool caught = false;
    for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
        SCOPED_TRACE(attempt);
        const int version = 2;
        PROCESS_INFORMATION child{};
        fs::path temporary;
        if (!saveInFlight(memo, version, child, temporary)) continue;
        EXPECT_TRUE(replaceFileSafely(folder / "BackUp.txt", "backup"));
        // Still there, and not to go once its handles close (where it cannot go at once).
        const HANDLE still = CreateFileW(temporary.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, 0, nullptr);
        FILE_STANDARD_INFO standard{};
        caught = still != INVALID_HANDLE_VALUE &&
                 GetFileInformationByHandleEx(still, FileStandardInfo, &standard, sizeof standard);
        EXPECT_FALSE(caught && standard.DeletePending) << "the other copy's temporary file is to be removed";
        if (still != INVALID_HANDLE_VALUE) CloseHandle(still);
        EXPECT_EQ(endOf(child), 0u) << "the other copy's save failed";
        EXPECT_EQ(readBytes(memo), documentFileBytes(memoVersion(version)));
    }
    EXPECT_TRUE(caught) << "the other copy's save never lasted past this one";
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"BackUp.txt", "memo.txt"}));
}

} // namespace

#endif
