// The document reader on any bytes, in code page 932 and in the encoding it finds, and what writing
// its text gives back.
#include "core/ansi_codepage.h"
#include "core/document_file.h"
#include "core/file_encoding.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// The file as the line rules leave it: a CR alone becomes CR LF, an LF alone stays, and a last line
// without a line end gets one. Then the closing CR LF of every write.
std::string afterLineRules(std::string_view bytes) {
    std::string out;
    bool lineEnded = true;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += "\r\n";
            lineEnded = true;
        } else {
            out += bytes[i];
            lineEnded = false;
        }
    }
    if (!lineEnded) out += "\r\n";
    return out + "\r\n";
}

// The same over UTF-16 units: an odd last byte is a character of its own.
std::string afterLineRules16(std::string_view bytes, bool bigEndian) {
    const std::string_view cr = bigEndian ? std::string_view("\0\r", 2) : std::string_view("\r\0", 2);
    const std::string_view lf = bigEndian ? std::string_view("\0\n", 2) : std::string_view("\n\0", 2);
    std::string out;
    bool lineEnded = true;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const std::string_view unit = bytes.substr(i, 2);
        if (unit == cr) {
            if (i + 3 < bytes.size() && bytes.substr(i + 2, 2) == lf) i += 2;
            out += cr;
            out += lf;
            lineEnded = true;
        } else {
            out += unit;
            lineEnded = false;
        }
    }
    if (i < bytes.size()) {
        out += bytes[i];
        lineEnded = false;
    }
    if (!lineEnded) {
        out += cr;
        out += lf;
    }
    out += cr;
    out += lf;
    return out;
}

// Bytes that read as themselves and are written as themselves: ASCII and half-width katakana.
// Two-byte characters with a second code take their canonical form on writing.
bool singleBytesOnly(std::string_view bytes) {
    for (const unsigned char c : bytes)
        if (c >= 0x80 && !(c >= 0xA1 && c <= 0xDF)) return false;
    return true;
}

// In code page 932: every character keeps its width, and the canonical form is stable.
void checkCodePage932(std::string_view bytes) {
    const std::u16string text = documentFileText(bytes, FileEncoding::codePage932);
    FUZZ_CHECK(text.empty() == bytes.empty());
    FUZZ_CHECK(text.empty() || text.ends_with(u"\r\n"));

    const std::string written = documentFileBytes(text);
    const std::string expected = afterLineRules(bytes);
    // Every character keeps its width in bytes, so only the line ends change the size.
    FUZZ_CHECK(written.size() == expected.size());
    for (std::size_t i = 0; i < written.size(); ++i)
        FUZZ_CHECK((written[i] == '\r') == (expected[i] == '\r') &&
                   (written[i] == '\n') == (expected[i] == '\n'));
    if (singleBytesOnly(bytes)) FUZZ_CHECK(written == expected);

    // Reading what was written gives the same text and one empty line more, and writing that adds
    // exactly one CR LF: the canonical form is stable.
    const std::u16string again = documentFileText(written, FileEncoding::codePage932);
    FUZZ_CHECK(again == text + u"\r\n");
    FUZZ_CHECK(documentFileBytes(again) == written + "\r\n");
}

// In the encoding found: UTF-8 and UTF-16 give every byte back, the line rules alone changing the
// file; a file of whole units reads back in the same encoding as the same text and one line more.
void checkFoundEncoding(std::string_view bytes) {
    const DocumentFile file = documentFile(bytes);
    if (file.encoding == FileEncoding::codePage932) return;
    const std::string_view mark = byteOrderMark(file.encoding);
    FUZZ_CHECK(bytes.starts_with(mark));
    const std::string_view rest = bytes.substr(mark.size());
    const std::string written = documentFileBytes(file.text, file.encoding);
    const bool utf8 = file.encoding == FileEncoding::utf8 || file.encoding == FileEncoding::utf8WithBom;
    const bool bigEndian =
        file.encoding == FileEncoding::utf16Be || file.encoding == FileEncoding::utf16BeWithBom;
    FUZZ_CHECK(written ==
               std::string(mark) + (utf8 ? afterLineRules(rest) : afterLineRules16(rest, bigEndian)));
    if (!utf8 && rest.size() % 2 != 0) return;
    const DocumentFile again = documentFile(written);
    FUZZ_CHECK(again.encoding == file.encoding);
    FUZZ_CHECK(again.text == file.text + u"\r\n");
}

// The decoders and encoders of UTF-8 and UTF-16 on their own: any bytes come back as they were, and
// any text comes back as it was, but for characters that stand for kept bytes (and, in UTF-8, a
// surrogate alone), which are written as bytes.
void checkUnicodeCoders(std::string_view bytes) {
    std::string out;
    appendUtf8(out, decodeUtf8(bytes));
    FUZZ_CHECK(out == bytes);
    for (const bool bigEndian : {false, true}) {
        out.clear();
        appendUtf16(out, decodeUtf16(bytes, bigEndian), bigEndian);
        FUZZ_CHECK(out == bytes);
    }

    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    bool standsForBytes = false;
    bool loneSurrogate = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        standsForBytes = standsForBytes || (c >= keptByteBase && c <= keptByteBase + 0xFF);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            loneSurrogate = true;
    }
    if (standsForBytes) return;
    for (const bool bigEndian : {false, true}) {
        out.clear();
        appendUtf16(out, text, bigEndian);
        FUZZ_CHECK(decodeUtf16(out, bigEndian) == text);
    }
    if (loneSurrogate) return;
    out.clear();
    appendUtf8(out, text);
    FUZZ_CHECK(decodeUtf8(out) == text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkCodePage932(bytes);
    checkFoundEncoding(bytes);
    checkUnicodeCoders(bytes);
    return 0;
}
