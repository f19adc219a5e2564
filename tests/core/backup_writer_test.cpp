// The backup's writer thread: the newest snapshot wins, failures pass silently, a writer of the same
// file waits its turn, and the end of the program waits for a write only so long.

#include "core/backup_writer.h"
#include "core/document_file.h"
#include "core/encoded_text.h"
#include "core/write_turn.h"

#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<none>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

FileForm snapshotOf(std::u16string_view text) {
    EncodedText encoded;
    encoded.assign(text);
    return encoded.fileForm();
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
    ASSERT_TRUE(writer.waitUntilIdle(10s));
    EXPECT_EQ(readBytes(backup), "\x82\xa0\x82\xcc newest\r\n\r\n");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
}

TEST_F(BackupWriterTest, AFailedWriteIsDroppedAndTheNextOneWorks) {
    BackupWriter writer;
    writer.write(folder / "missing" / "BackUp.txt", snapshotOf(u"lost"));
    ASSERT_TRUE(writer.waitUntilIdle(10s));
    fs::create_directory(backup);
    writer.write(backup, snapshotOf(u"lost too"));
    ASSERT_TRUE(writer.waitUntilIdle(10s));
    EXPECT_TRUE(fs::is_directory(backup));
    fs::remove(backup);
    writer.write(backup, snapshotOf(u"kept"));
    ASSERT_TRUE(writer.waitUntilIdle(10s));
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
    { const WriteTurn again(backup); }
    std::this_thread::sleep_for(50ms);
    { const WriteTurn again(backup); }
    EXPECT_EQ(readBytes(backup), "earlier\r\n");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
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
