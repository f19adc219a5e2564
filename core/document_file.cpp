#include "core/document_file.h"

#include "core/ansi_codepage.h"
#include "core/file_form.h"
#include "core/regular_file.h"
#include "core/safe_write.h"
#include "core/write_turn.h"

#include <new>

namespace {

// Code page 932 read and given its line rules in one pass.
std::u16string codePage932Text(std::string_view bytes) {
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

// The line rules on decoded characters, in place: a CR alone becomes CR LF, and a last line
// without a line end gets one.
void giveLineRules(std::u16string& text) {
    std::size_t loneCrs = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) ++loneCrs;
    const bool lineEnded = text.empty() || text.back() == u'\r' || text.ends_with(u"\r\n");
    const std::size_t added = loneCrs + (lineEnded ? 0 : 2);
    if (added == 0) return;
    std::size_t from = text.size();
    text.resize(text.size() + added);
    std::size_t to = text.size();
    if (!lineEnded) {
        text[--to] = u'\n';
        text[--to] = u'\r';
    }
    // From the end, so each unit moves once.
    bool lfFollows = false;
    while (from > 0 && to > from) {
        const char16_t c = text[--from];
        if (c == u'\r' && !lfFollows) text[--to] = u'\n';
        text[--to] = c;
        lfFollows = c == u'\n';
    }
}

bool isBigEndian(FileEncoding encoding) {
    return encoding == FileEncoding::utf16Be || encoding == FileEncoding::utf16BeWithBom;
}

} // namespace

std::optional<DocumentFile> readDocument(const std::filesystem::path& path) {
    try {
        const RegularFileBytes file = readRegularFile(path, maxDocumentFileBytes);
        if (file.outcome != RegularFileBytes::Outcome::read) return std::nullopt;
        return documentFile(file.bytes);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<std::u16string> readDocumentFile(const std::filesystem::path& path) {
    std::optional<DocumentFile> file = readDocument(path);
    if (!file) return std::nullopt;
    return std::move(file->text);
}

DocumentFile documentFile(std::string_view bytes) {
    const FileEncoding encoding = detectFileEncoding(bytes);
    return {documentFileText(bytes, encoding), encoding};
}

std::u16string documentFileText(std::string_view bytes) {
    return documentFileText(bytes, detectFileEncoding(bytes));
}

std::u16string documentFileText(std::string_view bytes, FileEncoding encoding) {
    if (bytes.starts_with(byteOrderMark(encoding))) bytes.remove_prefix(byteOrderMark(encoding).size());
    std::u16string text;
    switch (encoding) {
    case FileEncoding::codePage932:
        return codePage932Text(bytes);
    case FileEncoding::utf8:
    case FileEncoding::utf8WithBom:
        text = decodeUtf8(bytes);
        break;
    case FileEncoding::utf16Le:
    case FileEncoding::utf16LeWithBom:
    case FileEncoding::utf16Be:
    case FileEncoding::utf16BeWithBom:
        text = decodeUtf16(bytes, isBigEndian(encoding));
        break;
    }
    giveLineRules(text);
    return text;
}

bool appendInEncoding(std::string& out, std::u16string_view text, FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::codePage932:
        return appendAnsi(out, text);
    case FileEncoding::utf8:
    case FileEncoding::utf8WithBom:
        appendUtf8(out, text);
        return false;
    case FileEncoding::utf16Le:
    case FileEncoding::utf16LeWithBom:
    case FileEncoding::utf16Be:
    case FileEncoding::utf16BeWithBom:
        appendUtf16(out, text, isBigEndian(encoding));
        return false;
    }
    return false;
}

std::string documentFileBytes(std::u16string_view text, FileEncoding encoding) {
    std::string bytes(byteOrderMark(encoding));
    bytes.reserve(text.size() * 2 + 8);
    appendInEncoding(bytes, text, encoding);
    appendInEncoding(bytes, u"\r\n", encoding);
    return bytes;
}

namespace {

bool saveBytes(const std::filesystem::path& path, const BytesToWrite& bytes) {
    const WriteTurn turn(path);
    const bool saved = replaceFileSafely(path, bytes);
    if (saved) turn.landed();
    return saved;
}

} // namespace

bool saveDocument(const std::filesystem::path& path, const FileForm& form) {
    try {
        return saveBytes(path, BytesToWrite(form.runs()));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool writeDocumentFile(const std::filesystem::path& path, std::u16string_view text, FileEncoding encoding) {
    try {
        return saveBytes(path, documentFileBytes(text, encoding));
    } catch (const std::bad_alloc&) {
        return false;
    }
}
