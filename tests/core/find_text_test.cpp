#include "core/find_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct FindCase {
    const char* name;
    std::u16string document;
    std::u16string needle;
    std::size_t expected;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class FindFirstTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindFirstTest, GivesTheOneBasedStartOfTheFirstOccurrence) {
    const FindCase& c = GetParam();
    EXPECT_EQ(findFirst(c.document, c.needle), c.expected);
}

const FindCase cases[] = {
    {"AtTheStart", u"メモ帳のテスト", u"メモ", 1},
    {"LaterLineCountsEachCrLfAsTwo", u"一行目\r\n二行目\r\n三行目の言葉", u"言葉", 15},
    {"WholeDocument", u"abc\r\ndef", u"abc\r\ndef", 1},
    {"FirstOfSeveral", u"xxabyyabzzab", u"ab", 3},
    {"AtTheVeryEnd", u"abcdef", u"ef", 5},
    {"NotFound", u"abcdef", u"xyz", 0},
    {"LongerThanTheDocument", u"abc", u"abcd", 0},
    {"CaseDiffers", u"Hello World", u"hello", 0},
    {"FullWidthDoesNotMatchHalfWidth", u"ABC123", u"ＡＢＣ", 0},
    {"HalfWidthDoesNotMatchFullWidth", u"ＡＢＣ１２３", u"123", 0},
    {"HalfWidthKatakanaDoesNotMatchFullWidth", u"カタカナ", u"ｶﾀｶﾅ", 0},
    {"HiraganaDoesNotMatchKatakana", u"カタカナ", u"かたかな", 0},
    {"EmptyDocumentEmptyNeedle", u"", u"", 0},
    {"EmptyDocument", u"", u"a", 0},
    {"EmptyNeedle", u"abc", u"", 1},
    {"LeadingSpaceIsSought", u"a b  c", u" c", 5},
    {"TrailingSpaceIsSought", u"ab a c", u"a ", 4},
    {"SpacesDoNotMatchWithout", u"abc", u" b", 0},
    {"PartialMatchFallsBackInsideItself", u"aabaaaab", u"aaab", 5},
    {"OverlappingCandidates", u"abababac", u"ababac", 3},
    {"CrAloneIsNotCrLf", u"a\rb\r\nc", u"\r\nc", 4},
    {"SurrogatePairsCountTwo", u"😀😀x", u"x", 5},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindFirstTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<FindCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
