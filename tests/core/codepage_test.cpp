#include "core/ansi_codepage.h"

#include "hex_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

struct Mapping {
    const char* bytes;
    std::u16string text;
};

TEST(CodePage, ReadsAndWritesCharactersAsTheSystemConverts) {
    const Mapping cases[] = {
        {"41 00 7F", u"A\0\x7F"s},
        {"5C", u"\\"},
        {"7E", u"~"},
        {"81 5F", u"\uFF3C"},
        {"81 60", u"\uFF5E"},
        {"81 61", u"\u2225"},
        {"81 7C", u"\uFF0D"},
        {"87 40", u"\u2460"},
        {"FA 40", u"\u2170"},
        {"B1", u"\uFF71"},
        {"F0 40", u"\uE000"},
        {"F9 FC", u"\uE757"},
        {"81 40 93 FA 96 7B", u"\u3000\u65E5\u672C"},
        // Single bytes that the system reads although glibc refuses them.
        {"80", u"\x80"},
        {"A0", u"\uF8F0"},
        {"FD", u"\uF8F1"},
        {"FE", u"\uF8F2"},
        {"FF", u"\uF8F3"},
    };
    for (const Mapping& m : cases) {
        SCOPED_TRACE(m.bytes);
        EXPECT_EQ(units(decodeAnsi(bytes(m.bytes))), units(m.text));
        EXPECT_EQ(hex(encodeAnsi(m.text)), hex(bytes(m.bytes)));
    }
}

TEST(CodePage, InvalidBytesComeBackAsTheSameBytesAndLeaveTheNextByteAlone) {
    const Mapping cases[] = {
        {"81 0D 0A", u"\uF781\r\n"},
        {"41 9F 0A 42", u"A\uF79F\nB"},
        {"E0 00 41", u"\uF7E0\0A"s},
        {"41 81", u"A\uF781"},
        {"FC", u"\uF7FC"},
        // Pairs that are not assigned, though the second byte could follow a lead byte.
        {"85 40", u"\uF785@"},
        {"EB 40", u"\uF7EB@"},
        {"81 7F", u"\uF781\x7F"},
        {"FC FC", u"\uF7FC\uF7FC"},
        {"85 81 60", u"\uF785\uFF5E"},
        {"81 81 0D", u"\uFF1D\r"},
    };
    for (const Mapping& m : cases) {
        SCOPED_TRACE(m.bytes);
        const std::u16string text = decodeAnsi(bytes(m.bytes));
        EXPECT_EQ(units(text), units(m.text));
        EXPECT_EQ(hex(encodeAnsi(text)), hex(bytes(m.bytes)));
    }
}

// Every two-byte input, valid or not, is written back as it was read, unless it is a second code for
// a character: then the character is written in the system's canonical form, which reads the same.
TEST(CodePage, EveryTwoByteInputSurvivesOrTakesItsCanonicalForm) {
    for (unsigned code = 0; code < 0x10000; ++code) {
        const std::string input{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const std::u16string text = decodeAnsi(input);
        const std::string written = encodeAnsi(text);
        if (written == input) continue;
        SCOPED_TRACE(hex(input));
        EXPECT_EQ(text.size(), 1u);
        EXPECT_EQ(units(decodeAnsi(written)), units(text));
        EXPECT_EQ(written.size(), 2u);
    }
}

// A lead byte that nothing could follow is kept alone; a second code after it is written in a form
// that does not pair with it, so the text reads back as it was ("81 FA 54": a lone 81, then the
// IBM form of the not sign, whose canonical 81 CA would pair with the 81).
TEST(CodePage, ALoneLeadByteNeverPairsWithTheCharacterAfterIt) {
    std::vector<std::string> secondCodes;
    for (unsigned code = 0x8100; code < 0x10000; ++code) {
        const std::string pair{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const std::u16string text = decodeAnsi(pair);
        if (text.size() == 1 && encodeAnsi(text) != pair) secondCodes.push_back(pair);
    }
    ASSERT_GT(secondCodes.size(), 300u);
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        for (const std::string& second : secondCodes) {
            const std::string input = static_cast<char>(lead) + second;
            const std::u16string text = decodeAnsi(input);
            if (text.size() != 2) continue; // the lead paired after all: not a lone byte
            SCOPED_TRACE(hex(input));
            EXPECT_EQ(units(decodeAnsi(encodeAnsi(text))), units(text));
        }
    }
    EXPECT_EQ(units(decodeAnsi(encodeAnsi(decodeAnsi(bytes("81 FA 54"))))), "F781 FFE2");
}

TEST(CodePage, SecondCodesAreWrittenInTheCanonicalForm) {
    const struct {
        const char* read;
        char16_t character;
        const char* written;
    } cases[] = {
        {"ED 40", u'\u7E8A', "FA 5C"}, // NEC-selected IBM extension
        {"EE EF", u'\u2170', "FA 40"},
        {"87 90", u'\u2252', "81 E0"}, // NEC row 13 duplicate of a JIS character
        {"87 9A", u'\u2235', "81 E6"},
        {"FA 4A", u'\u2160', "87 54"}, // IBM extension duplicate of NEC row 13
        {"FA 54", u'\uFFE2', "81 CA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(units(decodeAnsi(bytes(c.read))), units(std::u16string(1, c.character)));
        EXPECT_EQ(hex(encodeAnsi(decodeAnsi(bytes(c.read)))), hex(bytes(c.written)));
    }
}

TEST(CodePage, CharactersItCannotHoldBecomeOneQuestionMarkEach) {
    const Mapping cases[] = {
        // No look-alikes: the yen sign as 0x5C would read back as a backslash.
        {"61 3F 62", u"a\u00A5b"},
        {"3F", u"\u203E"},
        {"3F", u"\u00A6"},
        {"3F", u"\u00E9"},
        {"3F 3F", u"\uFFFD\u20AC"},
        {"3F 41", u"\U0001F600A"},
        {"3F 3F", u"\U0002000B\U0002000B"},
        {"3F 41", u"\xD83D"
                  u"A"},
        {"41 3F", u"A\xDE00"},
        {"3F 3F", u"\xDE00\xD83D"},
        // The JIS-side forms of characters that the code page holds in another form.
        {"81 60", u"\u301C"},
        {"81 5C", u"\u2014"},
        {"81 61", u"\u2016"},
        {"81 7C", u"\u2212"},
        {"81 91", u"\u00A2"},
        {"81 92", u"\u00A3"},
        {"81 CA", u"\u00AC"},
    };
    for (const Mapping& m : cases) {
        SCOPED_TRACE(units(m.text));
        EXPECT_EQ(hex(encodeAnsi(m.text)), hex(bytes(m.bytes)));
    }
}

// The save asks before it writes "?" for a character: the question must come exactly when the
// conversion substitutes, for a character of any kind.
TEST(CodePage, FindsTheFirstCharacterWrittenAsAQuestionMark) {
    for (char32_t c = 0; c < 0x10000; ++c) {
        const std::u16string text(1, static_cast<char16_t>(c));
        const bool substituted = encodeAnsi(text) == "?" && c != u'?';
        ASSERT_EQ(findUnheldCharacter(text), substituted ? 0 : std::u16string_view::npos)
            << std::hex << unsigned(c);
    }
    // Bytes that are no code page 932 come back as characters that are held.
    std::string everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte += static_cast<char>(b);
        everyByte += "\x81\x7F\xFC\x20";
    }
    EXPECT_EQ(findUnheldCharacter(decodeAnsi(everyByte)), std::u16string_view::npos);

    const struct {
        const char* name;
        std::u16string text;
        std::size_t found;
    } cases[] = {
        {"none", u"a?b\u00A2\u301C\u2014\u2016\u2212\u00A3\u00AC\uF781\uF8F0?", std::u16string_view::npos},
        {"the yen sign", u"\u9AD8\u00A5100", 1},
        {"a pair at its first unit", u"ab\U0001F600\u9DD7", 2},
        {"the first of several", u"\u68EE\u9DD7\u5916\U0001F600 \u00A5", 1},
        {"a low surrogate alone", u"a\xDE00", 1},
        {"empty", u"", std::u16string_view::npos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findUnheldCharacter(c.text), c.found) << c.name;
}

TEST(CodePage, AppendsAfterWhatIsThere) {
    std::string out = "ab";
    appendAnsi(out, u"\u65E5\uFF71");
    appendAnsi(out, u"");
    appendAnsi(out, u"\r\n");
    EXPECT_EQ(hex(out), "61 62 93 FA B1 0D 0A");
}

TEST(CodePage, ReaderStopsAtTheEndOfItsInput) {
    // A lead byte whose trail byte lies beyond the end given is a byte alone.
    const std::string data = bytes("41 81 60");
    const auto* begin = reinterpret_cast<const unsigned char*>(data.data());
    const AnsiReader reader;
    char16_t unit = 0;
    EXPECT_EQ(reader.read(begin, begin + 2, unit), begin + 1);
    EXPECT_EQ(unit, u'A');
    EXPECT_EQ(reader.read(begin + 1, begin + 2, unit), begin + 2);
    EXPECT_EQ(unit, u'\uF781');
    EXPECT_EQ(reader.read(begin + 1, begin + 3, unit), begin + 3);
    EXPECT_EQ(unit, u'\uFF5E');
}

} // namespace
