// The document reader on any bytes, and what writing its text gives back.
#include "core/ansi_codepage.h"
#include "core/document_file.h"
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

// Bytes that read as themselves and are written as themselves: ASCII and half-width katakana.
// Two-byte characters with a second code take their canonical form on writing.
bool singleBytesOnly(std::string_view bytes) {
    for (const unsigned char c : bytes)
        if (c >= 0x80 && !(c >= 0xA1 && c <= 0xDF)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string text = documentFileText(bytes);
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
    const std::u16string again = documentFileText(written);
    FUZZ_CHECK(again == text + u"\r\n");
    FUZZ_CHECK(documentFileBytes(again) == written + "\r\n");
    return 0;
}
