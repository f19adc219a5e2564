#include "core/document_file.h"

#include "core/ansi_codepage.h"
#include "core/encoded_text.h"
#include "core/regular_file.h"
#include "core/safe_write.h"
#include "core/write_turn.h"

#include <new>

std::optional<std::u16string> readDocumentFile(const std::filesystem::path& path) {
    try {
        const RegularFileBytes file = readRegularFile(path, maxDocumentFileBytes);
        if (file.outcome != RegularFileBytes::Outcome::read) return std::nullopt;
        return documentFileText(file.bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::u16string documentFileText(std::string_view bytes) {
    const AnsiReader reader;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Every byte gives at most one unit except a CR alone, which gives two; the closing CR LF
    // takes two more. So the text needs growing only at a CR alone.
    std::u16string text(bytes.size() + 2, u'\0');
    char16_t* out = text.data();
    bool lineEnded = true;
    while (p < end) {
        if (*p == '\r') {
            ++p;
            if (p < end && *p == '\n') {
                ++p;
            } else if (static_cast<std::size_t>(text.data() + text.size() - out) <
                       static_cast<std::size_t>(end - p) + 4) {
                const std::size_t used = static_cast<std::size_t>(out - text.data());
                text.resize(text.size() + text.size() / 2 + 4);
                out = text.data() + used;
            }
            *out++ = u'\r';
            *out++ = u'\n';
            lineEnded = true;
        } else {
            p = reader.read(p, end, *out++);
            lineEnded = false;
        }
    }
    // The last line gets its CR LF even when the file ends without one.
    if (!lineEnded) {
        *out++ = u'\r';
        *out++ = u'\n';
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

std::string documentFileBytes(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2 + 2);
    appendAnsi(bytes, text);
    bytes += "\r\n";
    return bytes;
}

namespace {

bool saveBytes(const std::filesystem::path& path, const std::string& bytes) {
    const WriteTurn turn(path);
    const bool saved = replaceFileSafely(path, bytes);
    if (saved) turn.landed();
    return saved;
}

} // namespace

bool saveDocument(const std::filesystem::path& path, const FileForm& form) {
    try {
        return saveBytes(path, form.bytes());
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool writeDocumentFile(const std::filesystem::path& path, std::u16string_view text) {
    try {
        return saveBytes(path, documentFileBytes(text));
    } catch (const std::bad_alloc&) {
        return false;
    }
}
