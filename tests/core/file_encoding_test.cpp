// Which encoding a document file is read in, what it reads as, and that an unchanged load and save
// gives its bytes back plus the closing line end, in every encoding.

#include "core/document_file.h"
#include "core/file_encoding.h"

#include "file_bytes.h"
#include "hex_text.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// Gives the encodings readable names, so a failed comparison prints "UTF-16LE" and not a bare enum
// value. The names must stay distinct, because the tests compare encodings through them.
const char* nameOf(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::codePage932:
        return "code page 932";
    case FileEncoding::utf8:
        return "UTF-8";
    case FileEncoding::utf8WithBom:
        return "UTF-8 with BOM";
    case FileEncoding::utf16Le:
        return "UTF-16LE";
    case FileEncoding::utf16LeWithBom:
        return "UTF-16LE with BOM";
    case FileEncoding::utf16Be:
        return "UTF-16BE";
    case FileEncoding::utf16BeWithBom:
        return "UTF-16BE with BOM";
    }
    // Reached only by a value that matches no case above. Without a default label, compilers that
    // check switches over enums can point out an enumerator added later.
    return "?";
}

TEST(FileEncoding, IsToldByTheMarkByValidUtf8OrByUtf16LineEndsAndIsCodePage932Otherwise) {
    using E = FileEncoding;
    // A mark decides alone, even before bytes that do not fit it. Without one, UTF-8 needs valid
    // sequences with at least one character beyond ASCII, and UTF-16 needs an even length, a CR LF
    // in whole units, and no NUL unit, control character or lone surrogate. In "0C 30 42 30 0D 30
    // 0D 00 0A 00" the first 0D is half of U+300D and only the later 0D 00 0A 00 is the line end.
    // "61 62 0A 00" would be U+6261 and an LF without a CR, so it stays code page 932.
    const struct {
        const char* name;
        const char* file;
        E encoding;
    } cases[] = {
        {"empty file", "", E::codePage932},
        {"ASCII alone", "61 62 0D 0A", E::codePage932},
        {"UTF-8 mark", "EF BB BF 61", E::utf8WithBom},
        {"UTF-8 mark alone", "EF BB BF", E::utf8WithBom},
        {"UTF-8 mark before bytes that are no UTF-8", "EF BB BF 93 FA", E::utf8WithBom},
        {"UTF-16LE mark", "FF FE 61 00", E::utf16LeWithBom},
        {"UTF-16LE mark before an odd number of bytes", "FF FE 61", E::utf16LeWithBom},
        {"UTF-16BE mark", "FE FF 00 61", E::utf16BeWithBom},
        {"UTF-8 without a mark: 日本語", "E6 97 A5 E6 9C AC E8 AA 9E 0D 0A", E::utf8},
        {"UTF-8: a two-byte sequence among ASCII", "63 61 66 C3 A9", E::utf8},
        {"UTF-8: a four-byte sequence", "F0 9F 98 80", E::utf8},
        {"UTF-8 cut short at the end", "E6 97 A5 E6 9C", E::codePage932},
        {"UTF-8 with an overlong form", "C0 AF E6 97 A5", E::codePage932},
        {"UTF-8 form of a surrogate", "ED A0 80 E6 97 A5", E::codePage932},
        {"past U+10FFFF", "F4 90 80 80", E::codePage932},
        {"code page 932: 日本語", "93 FA 96 7B 8C EA 0D 0A", E::codePage932},
        {"code page 932: half-width katakana", "B1 B2 B3 0D 0A", E::codePage932},
        {"code page 932 that looks like UTF-8 at first", "E6 97 A5 93 FA", E::codePage932},
        {"code page 932 with NUL bytes", "61 00 62 00 63 0D 0A", E::codePage932},
        {"code page 932 ending in NUL", "61 62 63 00", E::codePage932},
        {"code page 932 with a NUL after each line", "61 62 0D 0A 00 63 0D 0A 00 00", E::codePage932},
        {"code page 932, LF and NUL at the end", "61 62 0A 00", E::codePage932},
        {"code page 932, NUL between two-byte characters", "93 FA 00 96 7B 0D 0A", E::codePage932},
        {"UTF-16LE without a mark, ASCII", "61 00 62 00 0D 00 0A 00", E::utf16Le},
        {"UTF-16LE without a mark, Japanese", "E5 65 2C 67 0D 00 0A 00 9E 8A", E::utf16Le},
        {"UTF-16LE without a mark, 」 holds a CR byte", "0C 30 42 30 0D 30 0D 00 0A 00", E::utf16Le},
        {"UTF-16BE without a mark", "65 E5 67 2C 00 0D 00 0A", E::utf16Be},
        {"UTF-16 without a mark, one line", "61 00 62 00", E::codePage932},
        {"UTF-16 without a mark, LF line ends", "61 00 0A 00 62 00 0A 00", E::codePage932},
        {"UTF-16 without a mark, a NUL unit", "61 00 00 00 0D 00 0A 00", E::codePage932},
        {"UTF-16 without a mark, a surrogate alone", "3D D8 61 00 0D 00 0A 00", E::codePage932},
        {"UTF-16 without a mark, a pair", "3D D8 00 DE 0D 00 0A 00", E::utf16Le},
        {"UTF-16 without a mark, an odd number of bytes", "61 00 0D 00 0A 00 62", E::codePage932},
        {"UTF-16 without a mark, a control character", "01 00 0D 00 0A 00", E::codePage932},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(nameOf(detectFileEncoding(bytes(c.file))), nameOf(c.encoding));
    }
}

TEST(FileEncoding, ReadsCharactersWithTheLineRulesAndKeepsBytesThatAreNotValid) {
    using E = FileEncoding;
    // A byte that cannot be decoded becomes U+F700 plus its value. A file may also hold such a
    // character itself: EF 9E 80 is U+F780, which a save would write as the single byte 80, so it
    // is read as three kept bytes, U+F7EF U+F79E U+F780. In UTF-8 the kept range starts at U+F780,
    // hence EF 9C 80 stays U+F700. In UTF-16 it starts lower, as an odd last byte can have any
    // value: 0D is kept as U+F70D and ends no line.
    const struct {
        const char* name;
        const char* file;
        E encoding;
        // The lone surrogate's expected text is split into two literals because a hex escape takes
        // every hex digit that follows; "\xD83Da" would swallow the a.
        std::u16string text;
    } cases[] = {
        {"UTF-8: 日本語 and 鷗 and 😀", "E6 97 A5 E6 9C AC E8 AA 9E E9 B7 97 F0 9F 98 80", E::utf8,
         u"日本語鷗😀\r\n"},
        {"UTF-8 mark: the mark is no character", "EF BB BF 61 0D 0A", E::utf8WithBom, u"a\r\n"},
        {"UTF-8: CR alone, LF alone", "C3 A9 0D 61 0A 62", E::utf8, u"é\r\na\nb\r\n"},
        {"UTF-8 mark: a stray byte kept", "EF BB BF 61 93 FA 0D 0A", E::utf8WithBom, u"a\uF793\uF7FA\r\n"},
        {"UTF-8 mark: a sequence cut short kept byte by byte", "EF BB BF E6 97 0D", E::utf8WithBom,
         u"\uF7E6\uF797\r\n"},
        {"UTF-8: a character that stands for a kept byte reads as its bytes", "C3 A9 EF 9E 80", E::utf8,
         u"é\uF7EF\uF79E\uF780\r\n"},
        {"UTF-8: the characters below it are themselves", "C3 A9 EF 9C 80", E::utf8, u"é\uF700\r\n"},
        {"UTF-16LE mark", "FF FE E5 65 2C 67 0D 00 0A 00 3D D8 00 DE", E::utf16LeWithBom, u"日本\r\n😀\r\n"},
        {"UTF-16BE mark, CR alone", "FE FF 65 E5 00 0D 67 2C", E::utf16BeWithBom, u"日\r\n本\r\n"},
        {"UTF-16LE: a surrogate alone is itself", "FF FE 3D D8 61 00", E::utf16LeWithBom,
         u"\xD83D"
         u"a\r\n"},
        {"UTF-16LE: an odd last byte kept", "FF FE 61 00 0D", E::utf16LeWithBom, u"a\uF70D\r\n"},
        {"UTF-16LE: a unit that stands for kept bytes reads as its two bytes", "FF FE 80 F7",
         E::utf16LeWithBom, u"\uF780\uF7F7\r\n"},
        {"UTF-16LE: LF alone stays", "FF FE 61 00 0A 00 62 00", E::utf16LeWithBom, u"a\nb\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ::DocumentFile file = documentFile(bytes(c.file));
        // The encoding is checked beside the text, since a save needs both to give the same bytes
        // back.
        EXPECT_STREQ(nameOf(file.encoding), nameOf(c.encoding));
        EXPECT_EQ(units(file.text), units(c.text));
    }
}

TEST(FileEncoding, WritesEachEncodingWithItsMarkAndOneClosingLineEnd) {
    using E = FileEncoding;
    const struct {
        E encoding;
        // All rows save the same text. Code page 932 has no 😀, and the surrogate pair becomes one
        // 3F, not two. In UTF-16 the pair D83D DE00 keeps its order and only the bytes inside each
        // unit swap: 3D D8 00 DE against D8 3D DE 00. The closing line end comes on top of the
        // text's own and is written in the same encoding, four bytes long in UTF-16.
        const char* saved;
    } cases[] = {
        {E::codePage932, "93 FA 3F 0D 0A 0D 0A"},
        {E::utf8, "E6 97 A5 F0 9F 98 80 0D 0A 0D 0A"},
        {E::utf8WithBom, "EF BB BF E6 97 A5 F0 9F 98 80 0D 0A 0D 0A"},
        {E::utf16Le, "E5 65 3D D8 00 DE 0D 00 0A 00 0D 00 0A 00"},
        {E::utf16LeWithBom, "FF FE E5 65 3D D8 00 DE 0D 00 0A 00 0D 00 0A 00"},
        {E::utf16Be, "65 E5 D8 3D DE 00 00 0D 00 0A 00 0D 00 0A"},
        {E::utf16BeWithBom, "FE FF 65 E5 D8 3D DE 00 00 0D 00 0A 00 0D 00 0A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c.encoding));
        EXPECT_EQ(hex(documentFileBytes(u"日😀\r\n", c.encoding)), hex(bytes(c.saved)));
    }
    // A surrogate alone is no character; UTF-8 writes the three-byte form of its code.
    EXPECT_EQ(hex(documentFileBytes(u"\xDC00", E::utf8)), "ED B0 80 0D 0A");
}

class DocumentFileInEncodings : public ::testing::Test {
  protected:
    TemporaryFolder temporary{"file-encodings"};
    // Copied from temporary, which therefore has to be declared first.
    const fs::path folder = temporary.path();
};

// Read from the disk and written back in the encoding read: the file's bytes, then the one CR LF
// the document file form adds (after the CR LF a last line without one gets).
TEST_F(DocumentFileInEncodings, AnUnchangedLoadAndSaveGivesTheBytesBackPlusTheClosingLineEnd) {
    const struct {
        const char* name;
        const char* file;
        // What the save appends to the untouched bytes: one line end if the last line has its own,
        // two if not, and one for a file that is only a mark. It is spelled in the file's
        // encoding, so UTF-16BE adds 00 0D 00 0A. After an odd last byte, kept as the single byte
        // 62, the line ends start at an odd offset. In "C3 0D 0A A9" the two stray bytes would
        // form é if the line end between them were lost.
        const char* added;
    } cases[] = {
        {"UTF-8", "E6 97 A5 E6 9C AC 0D 0A E9 B7 97 F0 9F 98 80 0D 0A", "0D 0A"},
        {"UTF-8, CR LF and LF alone", "C3 A9 0A 61 0D 0A", "0D 0A"},
        {"UTF-8 mark", "EF BB BF 61 0D 0A", "0D 0A"},
        {"UTF-8 mark, stray bytes", "EF BB BF 61 93 FA 80 FF E6 97 0D 0A", "0D 0A"},
        {"UTF-8 mark, stray bytes next to line ends", "EF BB BF C3 0D 0A A9 0D 0A", "0D 0A"},
        {"UTF-8, characters that stand for kept bytes", "C3 A9 EF 9E 80 EF 9F BF 0D 0A", "0D 0A"},
        {"UTF-8 mark alone", "EF BB BF", "0D 0A"},
        {"UTF-8, no last line end", "C3 A9", "0D 0A 0D 0A"},
        {"UTF-16LE mark", "FF FE E5 65 2C 67 0D 00 0A 00", "0D 00 0A 00"},
        {"UTF-16LE mark, a pair and a surrogate alone", "FF FE 3D D8 00 DE 00 DC 3D D8 0D 00 0A 00",
         "0D 00 0A 00"},
        {"UTF-16LE mark, units that stand for kept bytes", "FF FE 00 F7 FF F7 0D 00 0A 00", "0D 00 0A 00"},
        {"UTF-16LE mark, an odd last byte", "FF FE 61 00 0D 00 0A 00 62", "0D 00 0A 00 0D 00 0A 00"},
        {"UTF-16BE mark", "FE FF 65 E5 00 0D 00 0A", "00 0D 00 0A"},
        {"UTF-16LE without a mark", "61 00 62 00 0D 00 0A 00", "0D 00 0A 00"},
        {"UTF-16BE without a mark", "65 E5 67 2C 00 0D 00 0A", "00 0D 00 0A"},
        {"code page 932", "93 FA 96 7B 0D 0A", "0D 0A"},
        {"code page 932 with NUL bytes", "61 00 62 00 63 0D 0A", "0D 0A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / "memo.txt";
        // Every case reuses memo.txt, and the save below replaces the very file that was read.
        writeBytes(path, bytes(c.file));
        const std::optional<::DocumentFile> file = readDocument(path);
        // Fatal, because the optional is dereferenced next; a failure ends the whole test, not
        // just this case.
        ASSERT_TRUE(file);
        // The text carries no mark and no trace of its encoding, so the encoding found at load has
        // to be handed on. Saved as code page 932 instead, 鷗 or 😀 could not come back as the bytes
        // they were read from.
        ASSERT_TRUE(writeDocumentFile(path, file->text, file->encoding));
        EXPECT_EQ(hex(readBytes(path)), hex(bytes(c.file) + bytes(c.added)));
    }
}

} // namespace
