#include "core/ansi_codepage.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace {

enum class Reading { ok, incomplete, invalid };

#ifdef _WIN32

// Code page 932 through the system's own converters, whatever the system's ANSI code page: memos
// are code page 932 also where the system's code page is UTF-8 (65001).
constexpr UINT documentCodePage = 932;

class PlatformConverter {
  public:
    Reading decode(const unsigned char* bytes, int size, char16_t& unit) const {
        if (size == 1 && IsDBCSLeadByteEx(documentCodePage, bytes[0])) return Reading::incomplete;
        if (convert(bytes, size, MB_ERR_INVALID_CHARS, unit)) return Reading::ok;
        // Some systems refuse 0xA0 and 0xFD to 0xFF alone when asked strictly, yet read them without
        // the flag as the characters they write back as the same byte.
        unsigned char written[2];
        if (size == 1 && convert(bytes, size, 0, unit) && encode(unit, written) == 1 &&
            written[0] == bytes[0])
            return Reading::ok;
        return Reading::invalid;
    }

    // The bytes the converter writes for c, or 0 when it cannot write c without substituting.
    int encode(char16_t c, unsigned char out[2]) const {
        const wchar_t wide = static_cast<wchar_t>(c);
        char bytes[4];
        BOOL usedDefault = FALSE;
        const int size = WideCharToMultiByte(documentCodePage, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 4,
                                             nullptr, &usedDefault);
        if (size < 1 || size > 2 || usedDefault) return 0;
        for (int i = 0; i < size; ++i)
            out[i] = static_cast<unsigned char>(bytes[i]);
        return size;
    }

  private:
    static bool convert(const unsigned char* bytes, int size, DWORD flags, char16_t& unit) {
        wchar_t wide[4];
        const int units =
            MultiByteToWideChar(documentCodePage, flags, reinterpret_cast<const char*>(bytes), size, wide, 4);
        if (units != 1) return false;
        unit = static_cast<char16_t>(wide[0]);
        return true;
    }
};

#else

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole input from the initial state; false with errno set when it cannot.
    bool convert(const unsigned char* in, std::size_t inSize, unsigned char* out,
                 std::size_t& outSize) const {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = reinterpret_cast<char*>(const_cast<unsigned char*>(in));
        char* outPtr = reinterpret_cast<char*>(out);
        std::size_t inLeft = inSize;
        std::size_t outLeft = outSize;
        if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
            iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1))
            return false;
        outSize -= outLeft;
        return inLeft == 0;
    }

  private:
    iconv_t cd_;
};

// Code page 932 through the C library's converter.
class PlatformConverter {
  public:
    PlatformConverter() : decoder_("UTF-16LE", "CP932"), encoder_("CP932", "UTF-16LE") {}

    Reading decode(const unsigned char* bytes, int size, char16_t& unit) const {
        unsigned char out[8];
        std::size_t outSize = sizeof out;
        if (!decoder_.valid()) return Reading::invalid;
        errno = 0;
        if (decoder_.convert(bytes, size, out, outSize) && outSize == 2) {
            unit = static_cast<char16_t>(out[0] | out[1] << 8);
            return Reading::ok;
        }
        if (errno == EINVAL) return Reading::incomplete;
        if (size == 1) return singleByteRefused(bytes[0], unit);
        return Reading::invalid;
    }

    int encode(char16_t c, unsigned char out[2]) const {
        const unsigned char in[2] = {static_cast<unsigned char>(c & 0xFF),
                                     static_cast<unsigned char>(c >> 8)};
        unsigned char bytes[8];
        std::size_t size = sizeof bytes;
        if (!encoder_.valid() || !encoder_.convert(in, 2, bytes, size) || size < 1 || size > 2) return 0;
        for (std::size_t i = 0; i < size; ++i)
            out[i] = bytes[i];
        return static_cast<int>(size);
    }

  private:
    // Code page 932 reads these bytes alone as the characters below; glibc's CP932 refuses them.
    static Reading singleByteRefused(unsigned char byte, char16_t& unit) {
        switch (byte) {
        case 0x80:
            unit = 0x0080;
            return Reading::ok;
        case 0xA0:
            unit = 0xF8F0;
            return Reading::ok;
        case 0xFD:
        case 0xFE:
        case 0xFF:
            unit = static_cast<char16_t>(0xF8F1 + (byte - 0xFD));
            return Reading::ok;
        default:
            return Reading::invalid;
        }
    }

    Iconv decoder_;
    Iconv encoder_;
};

#endif

constexpr char16_t invalidByteBase = 0xF700;
constexpr std::uint16_t noBytes = 0xFFFF;

bool isSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

struct Tables {
    std::array<char16_t, 256> single{};
    std::array<bool, 256> lead{};
    // Indexed by lead << 8 | trail; 0 where the pair is not assigned.
    std::array<char16_t, 0x10000> pairs{};
    // What each character is written as: a byte below 0x100, a pair as lead << 8 | trail, or noBytes.
    std::array<std::uint16_t, 0x10000> bytes{};
    // The other pairs that read as a character of `bytes`, sorted by character.
    std::vector<std::pair<char16_t, std::uint16_t>> otherPairs;

    bool reads(std::uint16_t code, char16_t c) const {
        if (code < 0x100) return !lead[code] && single[code] == c;
        return lead[code >> 8] && pairs[code] == c;
    }
};

// The characters that code page 932 holds in another form, with the form it holds them in: the
// JIS-side wave dash, em dash, double vertical line, minus, cent, pound and not signs.
constexpr std::array<std::array<char16_t, 2>, 7> jisForms{{{0x301C, 0xFF5E},
                                                           {0x2014, 0x2015},
                                                           {0x2016, 0x2225},
                                                           {0x2212, 0xFF0D},
                                                           {0x00A2, 0xFFE0},
                                                           {0x00A3, 0xFFE1},
                                                           {0x00AC, 0xFFE2}}};

// Everything is asked of the platform's converter once; the tables then cover every byte, every
// pair and every character the code page can yield, so conversions never call it again.
std::unique_ptr<Tables> buildTables() {
    auto tables = std::make_unique<Tables>();
    Tables& t = *tables;
    const PlatformConverter platform;

    for (unsigned b = 0; b < 256; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        char16_t unit = 0;
        const Reading reading = platform.decode(&byte, 1, unit);
        t.lead[b] = reading == Reading::incomplete;
        t.single[b] = reading == Reading::ok && !isSurrogate(unit) ? unit : char16_t(invalidByteBase + b);
    }
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (!t.lead[lead]) continue;
        for (unsigned trail = 0; trail < 256; ++trail) {
            const unsigned char pair[2] = {static_cast<unsigned char>(lead),
                                           static_cast<unsigned char>(trail)};
            char16_t unit = 0;
            if (platform.decode(pair, 2, unit) == Reading::ok && unit != 0 && !isSurrogate(unit))
                t.pairs[lead << 8 | trail] = unit;
        }
    }

    // A character that several byte sequences read as is written in the form the platform writes
    // it in; a look-alike the platform offers for a character it cannot hold is not taken.
    t.bytes.fill(noBytes);
    const auto settle = [&](char16_t c, std::uint16_t source) {
        if (t.bytes[c] != noBytes) return;
        unsigned char out[2];
        const int size = platform.encode(c, out);
        const std::uint16_t written = size == 1   ? out[0]
                                      : size == 2 ? std::uint16_t(out[0] << 8 | out[1])
                                                  : noBytes;
        t.bytes[c] = written != noBytes && t.reads(written, c) ? written : source;
    };
    for (unsigned b = 0; b < 256; ++b) {
        if (t.single[b] == invalidByteBase + b)
            t.bytes[t.single[b]] = static_cast<std::uint16_t>(b);
        else
            settle(t.single[b], static_cast<std::uint16_t>(b));
    }
    for (unsigned code = 0; code < 0x10000; ++code)
        if (t.pairs[code] != 0) settle(t.pairs[code], static_cast<std::uint16_t>(code));

    for (const auto& [jis, held] : jisForms)
        if (t.bytes[jis] == noBytes) t.bytes[jis] = t.bytes[held];

    for (unsigned code = 0x100; code < 0x10000; ++code)
        if (const char16_t c = t.pairs[code]; c != 0 && t.bytes[c] != code) t.otherPairs.push_back({c, code});
    std::sort(t.otherPairs.begin(), t.otherPairs.end());
    return tables;
}

const Tables& tables() {
    static const std::unique_ptr<Tables> built = buildTables();
    return *built;
}

} // namespace

AnsiReader::Tables AnsiReader::tables() {
    const auto& t = ::tables();
    static const std::array<std::uint32_t, 256> singles = [&t] {
        std::array<std::uint32_t, 256> joined{};
        for (unsigned b = 0; b < 256; ++b)
            joined[b] = t.single[b] | (t.lead[b] ? mayStartPair : 0);
        return joined;
    }();
    return {singles.data(), t.pairs.data()};
}

bool isAnsiLeadByte(unsigned char byte) {
    return tables().lead[byte];
}

std::u16string decodeAnsi(std::string_view bytes) {
    const AnsiReader reader;
    std::u16string text(bytes.size(), u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    char16_t* out = text.data();
    while (p < end)
        p = reader.read(p, end, *out++);
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

namespace {

// A byte kept as it was read, a lead byte that nothing could follow, must stay alone: the character
// after it may not start with a byte that pairs with it. That character came from a file in another
// of its forms, which the byte did not pair with; that form is written instead.
std::uint16_t codeAfterLoneLead(const Tables& t, unsigned char lead, char16_t c) {
    const std::uint16_t code = t.bytes[c];
    const auto pairsWithLead = [&](std::uint16_t candidate) {
        const unsigned first = candidate >= 0x100 ? candidate >> 8 : candidate;
        return t.pairs[lead << 8 | first] != 0;
    };
    if (code == noBytes || !pairsWithLead(code)) return code;
    auto other = std::lower_bound(t.otherPairs.begin(), t.otherPairs.end(), std::pair{c, std::uint16_t{0}});
    for (; other != t.otherPairs.end() && other->first == c; ++other)
        if (!pairsWithLead(other->second)) return other->second;
    return code;
}

} // namespace

bool appendAnsi(std::string& out, std::u16string_view text) {
    // Nothing to write needs no tables: an empty text box starts without building them.
    if (text.empty()) return false;
    const Tables& t = tables();
    const auto& bytes = t.bytes;
    const std::size_t start = out.size();
    // One byte of room past the most the text can need: a single byte writes its neighbour too.
    out.resize(start + 2 * text.size() + 1);
    char* o = out.data() + start;
    const char16_t* p = text.data();
    const char16_t* end = p + text.size();
    // The lead byte just written for a byte kept as it was read, or -1.
    int loneLead = -1;
    bool unheld = false;
    while (p < end) {
        const char16_t c = *p++;
        std::uint16_t code = bytes[c];
        if (loneLead >= 0) code = codeAfterLoneLead(t, static_cast<unsigned char>(loneLead), c);
        const unsigned keptByte = static_cast<unsigned>(c) - invalidByteBase;
        loneLead = keptByte < 0x100 && t.lead[keptByte] ? static_cast<int>(keptByte) : -1;
        if (code != noBytes) {
            // Without a branch on the width: in Japanese text one- and two-byte characters follow
            // each other at random, and a mispredicted branch a character doubles the time.
            const bool pair = code >= 0x100;
            o[0] = static_cast<char>(pair ? code >> 8 : code);
            o[1] = static_cast<char>(code & 0xFF);
            o += 1 + pair;
        } else {
            // One "?" per character: a surrogate pair is one character.
            *o++ = '?';
            unheld = true;
            if (c >= 0xD800 && c <= 0xDBFF && p < end && *p >= 0xDC00 && *p <= 0xDFFF) ++p;
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return unheld;
}

std::size_t findUnheldCharacter(std::u16string_view text) {
    // The very table appendAnsi writes from: what it writes as "?" is what is found here. The lone
    // lead byte rule above only ever picks another form of a character that has one.
    const auto& bytes = tables().bytes;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (bytes[text[i]] == noBytes) return i;
    return std::u16string_view::npos;
}

std::string encodeAnsi(std::u16string_view text) {
    std::string bytes;
    appendAnsi(bytes, text);
    return bytes;
}
