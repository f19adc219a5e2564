#include "core/document_file.h"

#include "core/file_form.h"
#include "core/regular_file.h"
#include "core/write_turn.h"

#include "file_bytes.h"
#include "hex_text.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

class DocumentFile : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }

    TemporaryFolder temporary{"document-file"};
    const fs::path folder = temporary.path();
};

struct FileCase {
    const char* name;
    const char* file;
    std::u16string text;
    const char* saved;
};

TEST_F(DocumentFile, LoadsByTheLineRulesAndSavesWithOneClosingLineEnd) {
    const FileCase cases[] = {
        {"two lines, the last without a line end", "61 0D 0A 62", u"a\r\nb\r\n", "61 0D 0A 62 0D 0A 0D 0A"},
        {"two lines with line ends", "61 0D 0A 62 0D 0A", u"a\r\nb\r\n", "61 0D 0A 62 0D 0A 0D 0A"},
        {"LF alone stays inside the line", "61 0A 62 0A", u"a\nb\n\r\n", "61 0A 62 0A 0D 0A 0D 0A"},
        {"CR alone ends a line", "61 0D 62 0D", u"a\r\nb\r\n", "61 0D 0A 62 0D 0A 0D 0A"},
        {"CR alone before CR LF", "61 0D 0D 0A", u"a\r\n\r\n", "61 0D 0A 0D 0A 0D 0A"},
        {"LF then CR", "0A 0D", u"\n\r\n", "0A 0D 0A 0D 0A"},
        {"empty lines", "0D 0A 0D 0A", u"\r\n\r\n", "0D 0A 0D 0A 0D 0A"},
        {"empty file", "", u"", "0D 0A"},
        {"half-width katakana and double-byte characters", "B1 B2 B3 93 FA 96 7B 8C EA 0D 0A",
         u"ｱｲｳ日本語\r\n", "B1 B2 B3 93 FA 96 7B 8C EA 0D 0A 0D 0A"},
        {"tab, NUL and the single bytes the system reads", "09 00 80 A0 FD FE FF",
         u"\t\0\x80\uF8F0\uF8F1\uF8F2\uF8F3\r\n"s, "09 00 80 A0 FD FE FF 0D 0A 0D 0A"},
        {"lead byte before CR LF", "82 0D 0A", u"\uF782\r\n", "82 0D 0A 0D 0A"},
        {"lead byte before CR alone", "82 0D 41", u"\uF782\r\nA\r\n", "82 0D 0A 41 0D 0A 0D 0A"},
        {"lead byte before LF", "82 0A 41", u"\uF782\nA\r\n", "82 0A 41 0D 0A 0D 0A"},
        {"lead byte before NUL", "82 00", u"\uF782\0\r\n"s, "82 00 0D 0A 0D 0A"},
        {"lead byte at the end of the file", "41 82", u"A\uF782\r\n", "41 82 0D 0A 0D 0A"},
        {"pair that is not assigned", "85 40 0D 0A", u"\uF785@\r\n", "85 40 0D 0A 0D 0A"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / "memo.txt";
        writeBytes(path, bytes(c.file));
        const std::optional<std::u16string> text = readDocumentFile(path);
        ASSERT_TRUE(text);
        EXPECT_EQ(units(*text), units(c.text));
        ASSERT_TRUE(writeDocumentFile(path, *text));
        EXPECT_EQ(hex(readBytes(path)), hex(bytes(c.saved)));
    }
}

TEST_F(DocumentFile, ShiftJisMemoSurvivesLoadAndSaveApartFromTheClosingLineEnd) {
    const fs::path fixture = fs::path(NUPEKA_FIXTURES) / "documents" / "memo_sjis.txt";
    const std::optional<std::u16string> text = readDocumentFile(fixture);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, u"買い物メモ\r\nｷｬﾍﾞﾂ　１個\r\n①牛乳～２本　\\198\r\n㈱ⅰ～～\r\n");
    const fs::path saved = folder / "saved.txt";
    ASSERT_TRUE(writeDocumentFile(saved, *text));
    EXPECT_EQ(hex(readBytes(saved)), hex(readBytes(fixture) + "\r\n"));
}

TEST_F(DocumentFile, InvalidBytesSurviveLoadAndSaveAndLineEndsAroundThemStay) {
    const fs::path fixture = fs::path(NUPEKA_FIXTURES) / "documents" / "broken_sjis.txt";
    const std::optional<std::u16string> text = readDocumentFile(fixture);
    ASSERT_TRUE(text);
    EXPECT_EQ(units(*text),
              units(u"abc\uF781\r\ndef\uF782\nghi\r\n\uF783\0jkl\r\n\uF785@xyz\r\nend\uF781\r\n"s));
    const fs::path saved = folder / "saved.txt";
    ASSERT_TRUE(writeDocumentFile(saved, *text));
    // The last line gets its line end, then the closing one follows.
    EXPECT_EQ(hex(readBytes(saved)), hex(readBytes(fixture) + "\r\n\r\n"));
}

TEST_F(DocumentFile, ReadsRegularFilesOnlyAndNeverBlocks) {
#ifndef _WIN32
    const fs::path fifo = folder / "fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
#endif
    fs::create_directory(folder / "sub");
    writeBytes(folder / "a.txt", "text");
    // Refused by its size, so nothing of it is read.
    const auto sparse = [&](const char* name, std::uintmax_t size) {
        writeBytes(folder / name, "");
        std::error_code error;
        fs::resize_file(folder / name, size, error);
        EXPECT_FALSE(error) << error.message();
        return folder / name;
    };
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        {"missing file", folder / "missing.txt"},
        {"folder", folder / "sub"},
        {"folder path ending in the separator", folder / ""},
#ifdef _WIN32
        // Device names answer in every folder.
        {"NUL device", "NUL"},
        {"NUL device in a folder", folder / "NUL"},
        {"console input", "CONIN$"},
        {"console in a folder", folder / "CON"},
#else
        {"FIFO without a writer", fifo},
        {"endless device", "/dev/zero"},
#endif
        {"NUL inside the name", fs::path((folder / "a.txt").native() + fs::path("\0.bak"s).native())},
        {"1 GiB file", sparse("huge.txt", std::uintmax_t{1} << 30)},
        {"one byte over 256 MiB", sparse("over.txt", 268435457)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(readDocumentFile(c.path));
    }
    EXPECT_TRUE(readDocumentFile(folder / "a.txt"));
}

// The one reader behind documents and settings, at the edge of the limit its caller gives.
TEST_F(DocumentFile, RegularFileReaderTakesUpToItsLimitAndTellsMissingFromRefused) {
    using Outcome = RegularFileBytes::Outcome;
    writeBytes(folder / "four.txt", "abcd");
    fs::create_directory(folder / "sub");
    const struct {
        const char* name;
        fs::path path;
        std::uintmax_t limit;
        Outcome outcome;
        std::string bytes;
    } cases[] = {
        {"exactly the limit", folder / "four.txt", 4, Outcome::read, "abcd"},
        {"one byte over the limit", folder / "four.txt", 3, Outcome::refused, ""},
        {"a limit of no bytes", folder / "four.txt", 0, Outcome::refused, ""},
        {"missing file", folder / "missing.txt", 4, Outcome::missing, ""},
        {"below a missing folder", folder / "gone" / "a.txt", 4, Outcome::missing, ""},
        {"below a file", folder / "four.txt" / "a.txt", 4, Outcome::missing, ""},
        {"folder", folder / "sub", 4, Outcome::refused, ""},
#ifdef _WIN32
        {"device", "NUL", 4, Outcome::refused, ""},
#else
        {"device", "/dev/zero", 4, Outcome::refused, ""},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFileBytes file = readRegularFile(c.path, c.limit);
        EXPECT_EQ(file.outcome, c.outcome);
        EXPECT_EQ(file.bytes, c.bytes);
    }
    writeBytes(folder / "empty.txt", "");
    EXPECT_EQ(readRegularFile(folder / "empty.txt", 0).outcome, Outcome::read);
}

// The save command's write: the file form's bytes, in place once it returns true, and marked as
// landed in the file's write turn, so that a backup taken before it knows it is older. A save that
// fails lands nothing.
TEST_F(DocumentFile, SaveDocumentWritesTheFileFormAndLandsOnItsFile) {
    FileFormBlocks text;
    text.assign(u"保存した\r\nsaved");
    const fs::path memo = folder / "memo.txt";
    const WriteTurn::Moment before = WriteTurn::now();
    ASSERT_TRUE(saveDocument(memo, text.fileForm()));
    EXPECT_EQ(readBytes(memo), text.fileForm().bytes());
    EXPECT_EQ(readBytes(memo), documentFileBytes(u"保存した\r\nsaved"));
    EXPECT_TRUE(WriteTurn(memo).landedSince(before));
    EXPECT_FALSE(WriteTurn(folder / "other.txt").landedSince(before));

    const fs::path nowhere = folder / "missing" / "memo.txt";
    const WriteTurn::Moment beforeFailing = WriteTurn::now();
    EXPECT_FALSE(saveDocument(nowhere, text.fileForm()));
    EXPECT_FALSE(WriteTurn(nowhere).landedSince(beforeFailing));
    EXPECT_EQ(entries(folder), std::vector<std::string>{"memo.txt"});
}

TEST(DocumentFileBytes, AreTheTextInTheCodePageThenOneLineEnd) {
    EXPECT_EQ(hex(documentFileBytes(u"")), "0D 0A");
    EXPECT_EQ(hex(documentFileBytes(u"\u65E5\u00A5\n")), "93 FA 3F 0A 0D 0A");
}

} // namespace
