#include "core/file_encoding.h"

#include <array>

namespace {

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view utf16LeBom = "\xFF\xFE";
constexpr std::string_view utf16BeBom = "\xFE\xFF";

// The characters that stand for kept bytes where any byte may be kept (UTF-16), and where only the
// bytes 0x80 to 0xFF may (UTF-8).
bool isKeptByte(char16_t c) {
    return c >= keptByteBase && c <= keptByteBase + 0xFF;
}
bool isKeptHighByte(char16_t c) {
    return c >= keptByteBase + 0x80 && c <= keptByteBase + 0xFF;
}
char16_t kept(unsigned char byte) {
    return static_cast<char16_t>(keptByteBase + byte);
}

bool isHighSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char32_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The length of the valid UTF-8 sequence at p and its code, or 0 where none starts there. Overlong
// forms, surrogates and codes past U+10FFFF are not valid.
int utf8Sequence(const unsigned char* p, const unsigned char* end, char32_t& code) {
    const unsigned char b = *p;
    if (b < 0x80) {
        code = b;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        code = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        code = b & 0x0F;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        code = b & 0x07;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (end - p < length) return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char c = p[i];
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
        code = code << 6 | (c & 0x3F);
    }
    return length;
}

// Most of Japanese text: a three-byte sequence from E1 to EC (kana and kanji), none of which is a
// surrogate or stands for a kept byte. Its code, or 0 where it is not one.
char16_t commonThreeBytes(const unsigned char* p, const unsigned char* end) {
    if (*p < 0xE1 || *p > 0xEC || end - p < 3 || (p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) return 0;
    return static_cast<char16_t>((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
}

bool isValidUtf8WithMultiByte(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    bool multiByte = false;
    while (p < end) {
        // ASCII runs eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t eight = 0;
            for (int i = 0; i < 8; ++i)
                eight |= std::uint64_t{p[i]} << (8 * i);
            if (eight & 0x8080808080808080u) break;
            p += 8;
        }
        if (p == end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        if (commonThreeBytes(p, end)) {
            multiByte = true;
            p += 3;
            continue;
        }
        char32_t code = 0;
        const int length = utf8Sequence(p, end, code);
        if (length == 0) return false;
        multiByte = multiByte || length > 1;
        p += length;
    }
    return multiByte;
}

char16_t unitAt(const unsigned char* p, bool bigEndian) {
    return static_cast<char16_t>(bigEndian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

bool readsAsUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) return false;
    // No CR LF of UTF-16 anywhere, as in every code page 932 text: told without a look at each unit.
    const std::string_view utf16CrLf =
        bigEndian ? std::string_view("\0\r\0\n", 4) : std::string_view("\r\0\n\0", 4);
    if (bytes.find(utf16CrLf) == std::string_view::npos) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    bool crLf = false;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t u = unitAt(p + 2 * i, bigEndian);
        if (u < 0x20) {
            if (u != u'\t' && u != u'\n' && u != u'\f' && u != u'\r') return false;
            if (u == u'\r' && i + 1 < units && unitAt(p + 2 * i + 2, bigEndian) == u'\n') crLf = true;
        } else if (u == 0xFFFE) {
            return false;
        } else if (isHighSurrogate(u)) {
            if (i + 1 == units || !isLowSurrogate(unitAt(p + 2 * i + 2, bigEndian))) return false;
            ++i;
        } else if (isLowSurrogate(u)) {
            return false;
        }
    }
    return crLf;
}

} // namespace

std::string_view byteOrderMark(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::utf8WithBom:
        return utf8Bom;
    case FileEncoding::utf16LeWithBom:
        return utf16LeBom;
    case FileEncoding::utf16BeWithBom:
        return utf16BeBom;
    default:
        return {};
    }
}

FileEncoding detectFileEncoding(std::string_view bytes) {
    if (bytes.starts_with(utf8Bom)) return FileEncoding::utf8WithBom;
    if (bytes.starts_with(utf16LeBom)) return FileEncoding::utf16LeWithBom;
    if (bytes.starts_with(utf16BeBom)) return FileEncoding::utf16BeWithBom;
    if (isValidUtf8WithMultiByte(bytes)) return FileEncoding::utf8;
    const bool le = readsAsUtf16(bytes, false);
    const bool be = readsAsUtf16(bytes, true);
    if (le != be) return le ? FileEncoding::utf16Le : FileEncoding::utf16Be;
    return FileEncoding::codePage932;
}

std::u16string decodeUtf8(std::string_view bytes) {
    // No sequence gives more units than it has bytes.
    std::u16string text(bytes.size(), u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    char16_t* out = text.data();
    while (p < end) {
        if (*p < 0x80) {
            *out++ = *p++;
            continue;
        }
        if (const char16_t common = commonThreeBytes(p, end)) {
            *out++ = common;
            p += 3;
            continue;
        }
        char32_t code = 0;
        const int length = utf8Sequence(p, end, code);
        if (length == 0 || (code < 0x10000 && isKeptHighByte(static_cast<char16_t>(code)))) {
            // A byte not valid here, or a character that stands for a kept byte: each byte kept.
            const int kept = length == 0 ? 1 : length;
            for (int i = 0; i < kept; ++i)
                *out++ = ::kept(p[i]);
            p += kept;
        } else if (code >= 0x10000) {
            code -= 0x10000;
            *out++ = static_cast<char16_t>(0xD800 + (code >> 10));
            *out++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
            p += length;
        } else {
            *out++ = static_cast<char16_t>(code);
            p += length;
        }
    }
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

void appendUtf8(std::string& out, std::u16string_view text) {
    const std::size_t start = out.size();
    // Three bytes a unit at most: a pair of units takes four.
    out.resize(start + 3 * text.size());
    char* o = out.data() + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | c >> 6);
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (isKeptHighByte(c)) {
            *o++ = static_cast<char>(c - keptByteBase);
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const char32_t code = 0x10000 + ((char32_t{c} - 0xD800) << 10 | (char32_t{text[++i]} - 0xDC00));
            *o++ = static_cast<char>(0xF0 | code >> 18);
            *o++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
            *o++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
            *o++ = static_cast<char>(0x80 | (code & 0x3F));
        } else {
            *o++ = static_cast<char>(0xE0 | c >> 12);
            *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}

std::u16string decodeUtf16(std::string_view bytes, bool bigEndian) {
    // A unit that stands for kept bytes gives two; so does nothing else.
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i, p += 2) {
        const char16_t u = unitAt(p, bigEndian);
        if (isKeptByte(u)) {
            text += kept(p[0]);
            text += kept(p[1]);
        } else {
            text += u;
        }
    }
    if (bytes.size() % 2 != 0) text += kept(*p);
    return text;
}

void appendUtf16(std::string& out, std::u16string_view text, bool bigEndian) {
    const std::size_t start = out.size();
    out.resize(start + 2 * text.size());
    char* o = out.data() + start;
    for (const char16_t c : text) {
        if (isKeptByte(c)) {
            *o++ = static_cast<char>(c - keptByteBase);
        } else if (bigEndian) {
            *o++ = static_cast<char>(c >> 8);
            *o++ = static_cast<char>(c & 0xFF);
        } else {
            *o++ = static_cast<char>(c & 0xFF);
            *o++ = static_cast<char>(c >> 8);
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
}
