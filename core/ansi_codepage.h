#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code page 932, the code page of Japanese systems, on every platform. Decoding never fails: bytes
// that are not valid in the code page come back as characters that encodeAnsi turns into the same
// bytes again. Such a byte b reads as U+F700 + b, a private-use character the code page itself never
// yields.
std::u16string decodeAnsi(std::string_view bytes);
// Characters the code page cannot hold become "?", never a look-alike.
std::string encodeAnsi(std::u16string_view text);
// encodeAnsi(text) appended to out, for writers that build a file in one pass. True when it wrote a
// "?" for a character the code page cannot hold.
bool appendAnsi(std::string& out, std::u16string_view text);
// Where text holds the first character that encodeAnsi writes as "?" although it is no "?": one the
// code page cannot hold. A surrogate pair is one such character, found at its first unit. npos when
// every character is held.
std::size_t findUnheldCharacter(std::u16string_view text);
// Whether byte starts a double-byte character of the code page, as the platform's converter reads
// it. Parsers of code page text use it so a second byte that looks like ASCII ("]", "=", a letter)
// is never taken for that character.
bool isAnsiLeadByte(unsigned char byte);

// Reads code page text one character at a time, for readers that handle some bytes themselves
// while decoding (the document reader turns a CR alone into CR LF).
class AnsiReader {
  public:
    AnsiReader() : AnsiReader(tables()) {}

    // Reads the character that starts at p (p < end) into unit and returns the byte after it.
    const unsigned char* read(const unsigned char* p, const unsigned char* end, char16_t& unit) const {
        const std::uint32_t single = singles_[*p];
        if ((single & mayStartPair) && end - p >= 2) {
            if (const char16_t pair = pairs_[*p << 8 | p[1]]) {
                unit = pair;
                return p + 2;
            }
        }
        unit = static_cast<char16_t>(single);
        return p + 1;
    }

  private:
    // What a byte reads as alone, with mayStartPair added for a lead byte.
    static constexpr std::uint32_t mayStartPair = 0x10000;
    struct Tables {
        const std::uint32_t* singles;
        // Indexed by lead << 8 | trail; 0 where the pair is not assigned.
        const char16_t* pairs;
    };
    // Small enough to come back in registers, so the loops that read keep both pointers there.
    static Tables tables();
    explicit AnsiReader(Tables tables) : singles_(tables.singles), pairs_(tables.pairs) {}

    const std::uint32_t* singles_;
    const char16_t* pairs_;
};
