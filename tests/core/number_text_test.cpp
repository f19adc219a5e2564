#include "core/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

struct Expect {
    NumberError error;
    double value;
};
constexpr Expect notANumber{NumberError::NotANumber, 0};
constexpr Expect outOfRange{NumberError::OutOfRange, 0};
constexpr Expect is(double value) {
    return {NumberError::None, value};
}

struct Case {
    const char* name;
    std::u16string_view text;
    Expect asDouble;
    Expect asInt32;
    Expect asInt16;
};

const Case cases[] = {
    {"one", u"1", is(1), is(1), is(1)},
    {"leadingZero", u"01", is(1), is(1), is(1)},
    {"pointZero", u"1.0", is(1), is(1), is(1)},
    {"exponentZero", u"1e0", is(1), is(1), is(1)},
    {"blanksAround", u" 1 ", is(1), is(1), is(1)},
    {"tabsAround", u"\t1\t", is(1), is(1), is(1)},
    {"plus", u"+1", is(1), is(1), is(1)},
    {"minus", u"-1", is(-1), is(-1), is(-1)},
    {"two", u"2", is(2), is(2), is(2)},
    {"zero", u"0", is(0), is(0), is(0)},
    {"fractionDown", u"1.4", is(1.4), is(1), is(1)},
    {"fractionUp", u"1.6", is(1.6), is(2), is(2)},
    {"halfToEvenDown", u"2.5", is(2.5), is(2), is(2)},
    {"halfToEvenUp", u"3.5", is(3.5), is(4), is(4)},
    {"halfToEvenBig", u"2500.5", is(2500.5), is(2500), is(2500)},
    {"halfToZero", u"0.5", is(0.5), is(0), is(0)},
    {"negativeHalf", u"-2.5", is(-2.5), is(-2), is(-2)},
    {"negativeFraction", u"-0.1", is(-0.1), is(0), is(0)},
    {"noIntegerDigits", u".5", is(0.5), is(0), is(0)},
    {"noFractionDigits", u"5.", is(5), is(5), is(5)},
    {"upperExponent", u"1E3", is(1000), is(1000), is(1000)},
    {"signedExponent", u"2.5e+3", is(2500), is(2500), is(2500)},
    {"negativeExponent", u"25e-1", is(2.5), is(2), is(2)},
    {"int16Top", u"32767", is(32767), is(32767), is(32767)},
    {"int16Beyond", u"32768", is(32768), is(32768), outOfRange},
    {"int16Bottom", u"-32768", is(-32768), is(-32768), is(-32768)},
    {"int16Below", u"-32769", is(-32769), is(-32769), outOfRange},
    {"int16RoundsBeyond", u"32767.5", is(32767.5), is(32768), outOfRange},
    {"int16RoundsToBottom", u"-32768.5", is(-32768.5), is(-32768), is(-32768)},
    {"timerTopPlusOne", u"65536", is(65536), is(65536), outOfRange},
    {"hundredThousand", u"100000", is(100000), is(100000), outOfRange},
    {"int32Top", u"2147483647", is(2147483647), is(2147483647), outOfRange},
    {"int32Beyond", u"2147483648", is(2147483648.0), outOfRange, outOfRange},
    {"int32RoundsBeyond", u"2147483647.5", is(2147483647.5), outOfRange, outOfRange},
    {"int32Bottom", u"-2147483648", is(-2147483648.0), is(-2147483648.0), outOfRange},
    {"doubleOverflow", u"1e400", outOfRange, outOfRange, outOfRange},
    {"doubleUnderflow", u"1e-400", is(0), is(0), is(0)},
    {"empty", u"", notANumber, notANumber, notANumber},
    {"blanksOnly", u"  ", notANumber, notANumber, notANumber},
    {"word", u"abc", notANumber, notANumber, notANumber},
    {"yes", u"yes", notANumber, notANumber, notANumber},
    {"pointOnly", u".", notANumber, notANumber, notANumber},
    {"signOnly", u"-", notANumber, notANumber, notANumber},
    {"doubleSign", u"--1", notANumber, notANumber, notANumber},
    {"exponentWithoutDigits", u"1e", notANumber, notANumber, notANumber},
    {"exponentOnly", u"e1", notANumber, notANumber, notANumber},
    {"twoPoints", u"1.2.3", notANumber, notANumber, notANumber},
    {"blankInside", u"1 2", notANumber, notANumber, notANumber},
    {"blankAfterSign", u"- 1", notANumber, notANumber, notANumber},
    {"trailingWord", u"1abc", notANumber, notANumber, notANumber},
    {"decimalComma", u"1,5", notANumber, notANumber, notANumber},
    {"thousands", u"1,000", notANumber, notANumber, notANumber},
    {"hex", u"0x10", notANumber, notANumber, notANumber},
    {"infinity", u"inf", notANumber, notANumber, notANumber},
    {"nan", u"nan", notANumber, notANumber, notANumber},
    {"fullWidthDigit", u"\uFF11", notANumber, notANumber, notANumber},
};

template <class T> void expectReading(const NumberReading<T>& reading, const Expect& expect, const char* as) {
    EXPECT_EQ(reading.error, expect.error) << as;
    if (expect.error == NumberError::None) {
        EXPECT_EQ(static_cast<double>(reading.value), expect.value) << as;
    }
}

class NumberText : public testing::TestWithParam<Case> {};

TEST_P(NumberText, ReadsAsEachType) {
    const Case& c = GetParam();
    expectReading(readDouble(c.text), c.asDouble, "double");
    expectReading(readInt32(c.text), c.asInt32, "int32");
    expectReading(readInt16(c.text), c.asInt16, "int16");
}

INSTANTIATE_TEST_SUITE_P(Table, NumberText, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(NumberTextLocale, PointStaysTheDecimalPointUnderACommaLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const NumberReading<double> point = readDouble(u"1.5");
    const NumberReading<double> comma = readDouble(u"1,5");
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_TRUE(point.ok());
    EXPECT_EQ(point.value, 1.5);
    EXPECT_EQ(comma.error, NumberError::NotANumber);
}

} // namespace

struct TypedCase {
    const char* name;
    std::u16string_view typed;
    std::u16string_view text;
};

const TypedCase typedCases[] = {
    {"fullWidthDigits", u"\uFF10\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19", u"0123456789"},
    {"fullWidthMinus", u"\uFF0D\uFF11", u"-1"},
    {"minusSign", u"\u2212\uFF15", u"-5"},
    {"mixedWithAscii", u"1\uFF15\uFF10\uFF10", u"1500"},
    {"otherCharactersStay", u"\uFF15\uFF10\uFF10\uFF10\uFF4D\uFF53 \u4E00\u79D2 \uFF0E\u30FC",
     u"5000\uFF4D\uFF53 \u4E00\u79D2 \uFF0E\u30FC"},
    {"asciiStays", u" +12.5e3 ", u" +12.5e3 "},
    {"empty", u"", u""},
};

class HalfWidthDigits : public testing::TestWithParam<TypedCase> {};

TEST_P(HalfWidthDigits, GivesTheAsciiForms) {
    const TypedCase& c = GetParam();
    EXPECT_TRUE(halfWidthDigits(c.typed) == c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, HalfWidthDigits, testing::ValuesIn(typedCases),
                         [](const testing::TestParamInfo<TypedCase>& info) {
                             return std::string(info.param.name);
                         });
