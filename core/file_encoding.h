#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The encodings a document file is read and written in. Code page 932 is the editor's own: a new
// document is in it, and so is every file that is none of the others. A file keeps the encoding it
// was read in, and its byte-order mark where it had one.
enum class FileEncoding : std::uint8_t {
    codePage932,
    utf8,
    utf8WithBom,
    utf16Le,
    utf16LeWithBom,
    utf16Be,
    utf16BeWithBom,
};

// The byte-order mark a file in the encoding starts with; empty where it has none.
std::string_view byteOrderMark(FileEncoding encoding);

// What a file of these bytes is read as. A byte-order mark tells: EF BB BF is UTF-8, FF FE UTF-16LE
// and FE FF UTF-16BE. Without one, bytes that are valid UTF-8 as a whole and hold at least one
// sequence of more than one byte are UTF-8: ASCII alone is code page 932, whose bytes it also is.
// Then UTF-16 without a mark, where its line ends tell it: the file has an even number of bytes,
// holds at least one CR LF written as UTF-16 (0D 00 0A 00 at an even offset for LE, 00 0D 00 0A for
// BE), and its units hold no NUL, no control character but TAB, LF, FF and CR, no U+FFFE and no
// surrogate alone; a file that reads so in both byte orders is neither. Code page 932 text writes
// its line ends as 0D 0A and holds no NUL, so none of it reads so; a single line of UTF-16 without a
// mark, or one with LF line ends, is read as code page 932. Everything else is code page 932.
FileEncoding detectFileEncoding(std::string_view bytes);

// A byte that is not valid in the file's encoding is kept as it was read: the byte b reads as
// U+F700 + b, a private-use character, and is written back as the byte b. So an unchanged load and
// save gives the file's bytes back. In UTF-8 the bytes 0x80 to 0xFF may be kept, and a character
// U+F780 to U+F7FF in the file reads as its three bytes kept; in UTF-16 an odd last byte is kept,
// and a unit U+F700 to U+F7FF reads as its two bytes kept. A surrogate alone in UTF-16 reads as
// itself and is written back as itself.
inline constexpr char16_t keptByteBase = 0xF700;

// The text of UTF-8 bytes (without their byte-order mark), bytes that are not valid kept.
std::u16string decodeUtf8(std::string_view bytes);
// The text in UTF-8 appended to out. UTF-8 holds every character; a surrogate alone, which is no
// character, is written in the three-byte form of its code.
void appendUtf8(std::string& out, std::u16string_view text);
// The text of UTF-16 bytes (without their byte-order mark).
std::u16string decodeUtf16(std::string_view bytes, bool bigEndian);
// The text in UTF-16 appended to out.
void appendUtf16(std::string& out, std::u16string_view text, bool bigEndian);
