// The backup's writer thread: the newest snapshot wins, failures pass silently, a writer of the same
// file waits its turn, a save that landed is never overwritten by an older snapshot, a file that is
// still what the last write left is not written again, and the end of the program waits for a write
// only so long.

#include "core/backup_place.h"
#include "core/backup_writer.h"
#include "core/document_file.h"
#include "core/file_form.h"
#include "core/safe_write.h"
#include "core/write_turn.h"

#include "file_bytes.h"
#include "file_times.h"
#include "temporary_folder.h"
#include "under_wine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The outer bound of every wait for the writer: only a safety net against a hang. Each wait ends on
// its event, which no machine, however busy, takes this long to bring.
constexpr auto eventBound = 60s;

namespace {

FileForm snapshotOf(std::u16string_view text) {
    FileFormBlocks blocks;
    blocks.assign(text);
    return blocks.fileForm();
}

class BackupWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.empty());
        backup = folder / "BackUp.txt";
    }

    TemporaryFolder temporary{"backup-writer"};
    const fs::path folder = temporary.path();
    fs::path backup;
};

TEST_F(BackupWriterTest, SnapshotsFasterThanTheWriterEndWithTheNewest) {
    BackupWriter writer;
    {
        // The file's turn held here keeps the first write in flight while the others come.
        const WriteTurn held(backup);
        writer.write(backup, snapshotOf(u"first"));
        for (int i = 0; i < 50; ++i)
            writer.write(backup, snapshotOf(u"text " + std::u16string(1, char16_t(u'A' + i % 26))));
        writer.write(backup, snapshotOf(u"あの newest\r\n"));
        EXPECT_FALSE(writer.waitUntilIdle(20ms));
        EXPECT_EQ(readBytes(backup), "<none>");
    }
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(readBytes(backup), "\x82\xa0\x82\xcc newest\r\n\r\n");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
}

TEST_F(BackupWriterTest, AFailedWriteIsDroppedAndTheNextOneWorks) {
    BackupWriter writer;
    writer.write(folder / "missing" / "BackUp.txt", snapshotOf(u"lost"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    fs::create_directory(backup);
    writer.write(backup, snapshotOf(u"lost too"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_TRUE(fs::is_directory(backup));
    fs::remove(backup);
    writer.write(backup, snapshotOf(u"kept"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(readBytes(backup), "kept\r\n");
}

TEST_F(BackupWriterTest, StopFinishesTheWriteInFlight) {
    std::ofstream(backup, std::ios::binary) << "earlier\r\n";
    std::u16string big;
    for (int i = 0; i < 200'000; ++i)
        big += u"一行の文書 line of the document\r\n";
    {
        BackupWriter writer;
        writer.write(backup, snapshotOf(big));
        writer.stop(BackupWriter::exitWait);
    }
    EXPECT_TRUE(readBytes(backup) == documentFileBytes(big));
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
}

TEST_F(BackupWriterTest, StopGivesUpOnAWriteThatCannotEndAndKeepsTheEarlierFile) {
    std::ofstream(backup, std::ios::binary) << "earlier\r\n";
    std::optional<WriteTurn> held(std::in_place, backup);
    {
        BackupWriter writer;
        writer.write(backup, snapshotOf(u"never"));
        writer.write(backup, snapshotOf(u"never either"));
        // Returns with the write still blocked: it does not wait for the turn held here.
        writer.stop(50ms);
        writer.write(backup, snapshotOf(u"after the end"));
    }
    held.reset();
    // The abandoned thread takes the turn, finds itself abandoned and writes nothing; the turn
    // coming free again shows it has let go.
    {
        const WriteTurn again(backup); // taken, then given back
    }
    std::this_thread::sleep_for(50ms);
    {
        const WriteTurn again(backup); // free again: the thread has let go
    }
    EXPECT_EQ(readBytes(backup), "earlier\r\n");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
}

TEST_F(BackupWriterTest, ASecondStopAfterGivingUpReturnsAtOnce) {
    std::optional<WriteTurn> held(std::in_place, backup);
    BackupWriter writer;
    writer.write(backup, snapshotOf(u"never"));
    writer.stop(50ms);
    // The write given up on is still blocked; the stop is done and does not wait for it again.
    const auto start = std::chrono::steady_clock::now();
    writer.stop(20s);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    held.reset();
}

// A write held in flight, as a slow disk holds it, when the end gives up on it: the stop returns on
// time and cancels it, so it never takes the file's place and leaves no temporary file. It is never
// allowed to write the file in place either.
TEST_F(BackupWriterTest, GivingUpOnAWriteInFlightCancelsIt) {
    std::ofstream(backup, std::ios::binary) << "earlier\r\n";
    std::mutex mutex;
    std::condition_variable changed;
    bool inFlight = false;
    bool letGo = false;
    std::optional<bool> replaced;
    bool inPlaceAllowed = true;
    {
        BackupWriter writer(
            [&](const fs::path& path, const BytesToWrite& bytes, const ReplaceOptions& options) {
                {
                    std::unique_lock lock(mutex);
                    inFlight = true;
                    inPlaceAllowed = options.mayWriteInPlace;
                    changed.notify_all();
                    changed.wait(lock, [&] { return letGo; });
                }
                const bool done = replaceFileSafely(path, bytes, options);
                const std::lock_guard lock(mutex);
                replaced = done;
                changed.notify_all();
                return done;
            });
        writer.write(backup, snapshotOf(u"given up"));
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, eventBound, [&] { return inFlight; }));
        }
        const auto start = std::chrono::steady_clock::now();
        // The write is let go only after the stop: a stop that waited for it would not return.
        writer.stop(50ms);
        EXPECT_LT(std::chrono::steady_clock::now() - start, eventBound);
        const std::lock_guard lock(mutex);
        letGo = true;
        changed.notify_all();
    }
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, eventBound, [&] { return replaced.has_value(); }));
    EXPECT_FALSE(*replaced);
    EXPECT_FALSE(inPlaceAllowed);
    EXPECT_EQ(readBytes(backup), "earlier\r\n");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
}

// The user's save of the document to the backup's own path, while a snapshot taken before it waits
// for the turn and a newer one waits behind it: the saved text stays, whichever comes first.
TEST_F(BackupWriterTest, NoSnapshotTakenBeforeASaveIsWrittenOverIt) {
    std::ofstream(backup, std::ios::binary) << "earlier\r\n";
    BackupWriter writer;
    {
        const WriteTurn save(backup);
        writer.write(backup, snapshotOf(u"older"));
        std::this_thread::sleep_for(20ms);
        writer.write(backup, snapshotOf(u"older still waiting"));
        std::ofstream(backup, std::ios::binary | std::ios::trunc) << "saved\r\n";
        save.landed();
    }
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(readBytes(backup), "saved\r\n");

    // A snapshot handed over after the save is the newer text and is written.
    writer.write(backup, snapshotOf(u"after the save"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(readBytes(backup), "after the save\r\n");

    // A save of another file is no reason to skip this one.
    {
        const WriteTurn other(folder / "memo.txt");
        writer.write(backup, snapshotOf(u"while memo.txt is saved"));
        other.landed();
    }
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(readBytes(backup), "while memo.txt is saved\r\n");
}

struct Damage {
    const char* name;
    void (*make)(const fs::path& backup);
};

const Damage damages[] = {
    {"removed", [](const fs::path& backup) { fs::remove(backup); }},
    {"truncated", [](const fs::path& backup) { fs::resize_file(backup, 3); }},
    {"changed in place, same size",
     [](const fs::path& backup) {
         std::fstream file(backup, std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(0);
         file << 'X';
     }},
    {"changed in place, same size and modification time",
     [](const fs::path& backup) { EXPECT_TRUE(overwriteKeepingTimes(backup, "Y")); }},
    {"replaced by another file",
     [](const fs::path& backup) {
         const fs::path other = backup.parent_path() / "other";
         std::ofstream(other, std::ios::binary) << "someone else's\r\n";
         fs::rename(other, backup);
     }},
};

TEST_F(BackupWriterTest, AFileStillAsTheLastWriteLeftItIsNotWrittenAgain) {
    std::u16string text;
    for (int i = 0; i < 20'000; ++i)
        text += u"変わらない行 unchanged line\r\n";
    FileFormBlocks document;
    document.assign(text);
    const std::string whole = document.fileForm().bytes();
    BackupWriter writer;
    writer.write(backup, document.fileForm());
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    ASSERT_EQ(readBytes(backup), whole);

    const auto unchangedTicksWriteNothing = [&](const char* after) {
        const std::optional<FileStamp> before = stampOf(backup);
        ASSERT_TRUE(before) << after;
        // Long enough for a new write to show in the modification time too.
        std::this_thread::sleep_for(20ms);
        for (int i = 0; i < 3; ++i) {
            writer.write(backup, document.fileForm());
            ASSERT_TRUE(writer.waitUntilIdle(eventBound));
        }
        EXPECT_EQ(stampOf(backup), before) << after;
        EXPECT_EQ(readBytes(backup), whole) << after;
    };
    unchangedTicksWriteNothing("the first write");

    for (const Damage& damage : damages) {
        damage.make(backup);
        writer.write(backup, document.fileForm());
        ASSERT_TRUE(writer.waitUntilIdle(eventBound));
        EXPECT_EQ(readBytes(backup), whole) << damage.name;
        unchangedTicksWriteNothing(damage.name);
    }
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});

    // An edit is written at once.
    document.replace(0, 1, 1, [](std::string& out, std::size_t) { out += "edited\r\n"; });
    writer.write(backup, document.fileForm());
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(readBytes(backup), document.fileForm().bytes());
}

// A backup, like a save, clears away the temporary files that killed writes left in its folder.
TEST_F(BackupWriterTest, ABackupRemovesWhatKilledWritesLeftBesideIt) {
    std::ofstream(folder / ".nupeka-Left01", std::ios::binary) << "made as a killed write leaves one";
    BackupWriter writer;
    writer.write(backup, snapshotOf(u"backup"));
    ASSERT_TRUE(writer.waitUntilIdle(10s));
    EXPECT_EQ(readBytes(backup), "backup\r\n");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
}

// Renamed between two writes, the folder held keeps the backup; a new folder with the old name gets
// nothing.
TEST_F(BackupWriterTest, AHeldFolderIsFollowedWhenRenamed) {
    const fs::path start = folder / "start";
    fs::create_directory(start);
    const auto held = std::make_shared<const HeldFolder>(start);
    const BackupPlace place(held, "BackUp.txt");
    BackupWriter writer;
    writer.write(place, snapshotOf(u"first"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(readBytes(start / "BackUp.txt"), "first\r\n");

    fs::rename(start, folder / "renamed");
    writer.write(place, snapshotOf(u"second"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    fs::create_directory(start);
    writer.write(place, snapshotOf(u"third"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_TRUE(fs::is_empty(start));
    // Wine names a folder by the name it was opened by, renamed or not, so a held folder cannot
    // follow a rename there.
    if (underWine())
        std::fprintf(stderr, "[ WINE     ] not kept under Wine: a renamed folder is named anew\n");
    else
        EXPECT_EQ(readBytes(folder / "renamed" / "BackUp.txt"), "third\r\n");

#ifndef _WIN32
    // Removed, it has no name: nothing is written anywhere. (On Windows a removed folder stays until
    // its last handle is closed.)
    fs::remove_all(folder / "renamed");
    writer.write(place, snapshotOf(u"fourth"));
    ASSERT_TRUE(writer.waitUntilIdle(eventBound));
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"start"});
    EXPECT_TRUE(fs::is_empty(start));
#endif
}

TEST_F(BackupWriterTest, WritersOfOneFileTakeTurnsAndOthersDoNot) {
    std::optional<WriteTurn> held(std::in_place, backup);
    std::atomic<bool> sameFileGotIt{false};
    std::atomic<bool> otherFileGotIt{false};
    fs::create_directory(folder / "sub");
    std::thread same([&] {
        // Another spelling of the same file.
        const WriteTurn turn(folder / "sub" / ".." / "BackUp.txt");
        sameFileGotIt = true;
    });
    std::thread other([&] {
        const WriteTurn turn(folder / "memo.txt");
        otherFileGotIt = true;
    });
    other.join();
    EXPECT_TRUE(otherFileGotIt);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(sameFileGotIt);
    held.reset();
    same.join();
    EXPECT_TRUE(sameFileGotIt);
}

} // namespace
