#include "core/browser_listing.h"

#include <gtest/gtest.h>

#include "temporary_folder.h"

#include <fstream>
#include <ostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

struct MatchCase {
    const char* name;
    std::string file;
    std::string pattern;
    bool expected;
};

void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class MatchesPatternTest : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchesPatternTest, Matches) {
    const MatchCase& c = GetParam();
    EXPECT_EQ(matchesPattern(c.file, c.pattern), c.expected) << c.file << " ~ " << c.pattern;
}

const MatchCase matchCases[] = {
    {"Extension", "memo.txt", "*.txt", true},
    {"UpperCaseName", "MEMO.TXT", "*.txt", true},
    {"UpperCasePattern", "memo.txt", "*.TXT", true},
    {"MixedCase", "Memo.tXt", "*.TxT", true},
    {"OtherExtension", "memo.ini", "*.txt", false},
    {"ExtensionFollowedByMore", "memo.txt.bak", "*.txt", false},
    {"LongerExtension", "memo.txtx", "*.txt", false},
    {"NoDot", "txt", "*.txt", false},
    {"StarTakesNothing", ".txt", "*.txt", true},
    {"QuestionIsOneCharacter", "a.txt", "?.txt", true},
    {"QuestionIsNotTwo", "ab.txt", "?.txt", false},
    {"QuestionIsNotNone", ".txt", "?.txt", false},
    {"QuestionTakesAWholeJapaneseCharacter", "あ.txt", "?.txt", true},
    {"QuestionTakesOnlyOneJapaneseCharacter", "あい.txt", "?.txt", false},
    {"QuestionTakesAStrayByte", "\xff.txt", "?.txt", true},
    {"StrayBytesStandForThemselves", "\xff.txt", "\xfe.txt", false},
    {"TruncatedSequenceIsStrayBytes", "\xe3\x81.txt", "??.txt", true},
    {"AllTakesNamesWithoutExtension", "README", "*.*", true},
    {"AllTakesSeveralDots", "a.b.c", "*.*", true},
    {"AnyExtensionTakesNone", "memo", "memo.*", true},
    {"AnyExtensionTakesOne", "memo.txt", "memo.*", true},
    {"AnyExtensionStillNeedsTheStem", "memos", "memo.*", false},
    {"EmptyNameAndStar", "", "*", true},
    {"EmptyNameAndQuestion", "", "?", false},
    {"EmptyPatternTakesOnlyEmpty", "a", "", false},
    {"StarInTheMiddle", "a-long-name.txt", "a*name.t?t", true},
    {"GoesBackAfterAFalseStart", "abcabd", "*abd", true},
    {"GoesBackInsideARepeat", "mississippi", "*sip*", true},
    {"TrailingStars", "abc", "abc***", true},
    {"MissingLastPart", "abc", "a*b*c*d", false},
    {"LiteralStarInName", "a*b", "a?b", true},
    {"LatinAccents", "ÉTÉ.txt", "été.*", true},
    {"LatinExtended", "ŽĀŁ.txt", "žāł.txt", true},
    {"YWithDiaeresis", "Ÿ.txt", "ÿ.txt", true},
    {"Greek", "ΑΒΓ.txt", "αβγ.txt", true},
    {"Cyrillic", "ПРИВЕТЁ.txt", "приветё.txt", true},
    {"FullWidthLatin", "ＡＢＣ.txt", "ａｂｃ.txt", true},
    {"FullWidthIsNotHalfWidth", "ａ.txt", "a.txt", false},
    {"KatakanaIsNotHiragana", "メモ.txt", "めも.txt", false},
    {"ManyStarsOnALongNameThatFails", std::string(5000, 'a'), "*a*a*a*a*a*a*a*a*b", false},
    {"ManyStarsOnALongNameThatMatches", std::string(5000, 'a') + "b", "*a*a*a*a*a*a*a*a*b", true},
    // File names may hold "*" and "?" themselves; they are characters of the name, not wildcards.
    {"StarNameAndStar", "*", "*", true},
    {"StarInNameAndExtension", "*x.txt", "*.txt", true},
    {"StarInNameAndAll", "*x.txt", "*.*", true},
    {"StarInsideNameAndStar", "a*b", "*", true},
    {"TwoStarsNameAndStar", "**", "*", true},
    {"StarNameAndOtherExtension", "*.txt", "*.ini", false},
    {"QuestionInNameAndExtension", "?.txt", "*.txt", true},
    {"QuestionNameAndStar", "?", "*", true},
    {"StarNameWithoutDotAndAll", "*memo", "*.*", true},
    {"StarNameIsNotX", "*", "*x", false},
    {"NameEndingInStarDoesNotEndInX", "x*", "*x", false},
    {"StarAndStrayByteAndStar", "*\xE3", "*", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, MatchesPatternTest, testing::ValuesIn(matchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefreshPatterns, PassesThroughAnotherPatternAndBack) {
    using Steps = std::optional<std::pair<std::string, std::string>>;
    EXPECT_EQ(refreshPatterns("*.txt"), (Steps{{"*.*", "*.txt"}}));
    EXPECT_EQ(refreshPatterns("*.ini"), (Steps{{"*.*", "*.ini"}}));
    EXPECT_EQ(refreshPatterns("*.asx"), (Steps{{"*.*", "*.asx"}}));
    EXPECT_EQ(refreshPatterns("*.*"), (Steps{{"*.txt", "*.*"}}));
    for (const char* other : {"*.TXT", "*.txt ", "*", "", "*.doc", "*.Ini"})
        EXPECT_EQ(refreshPatterns(other), std::nullopt) << other;
}

TEST(SortWithoutCase, IgnoresCaseAndKeepsAFixedOrderForTies) {
    std::vector<std::string> names{"b", "C.txt", "a", "B", "A", "c.txt", "あ", "_x"};
    sortWithoutCase(names);
    EXPECT_EQ(names, (std::vector<std::string>{"_x", "A", "a", "B", "b", "C.txt", "c.txt", "あ"}));
}

class ListFolderTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(root_.empty()); }
    void file(const std::string& name) { std::ofstream(root_ / fs::u8path(name)) << "x"; }

    TemporaryFolder folder_{"browser-listing"};
    const fs::path root_ = folder_.path();
};

#ifdef _WIN32

// A leading dot hides nothing here; the hidden and system attributes do, on files and folders.
TEST_F(ListFolderTest, ListsFilesAndFoldersApartWithoutTheHiddenAndSystemOnes) {
    for (const char* name :
         {"b.txt", "A.TXT", ".dot.txt", "hidden.txt", "system.txt", "README", "日本語.txt"})
        file(name);
    for (const char* name : {"Sub", "x.txt", ".git", "Hidden"})
        fs::create_directory(root_ / fs::u8path(name));
    ASSERT_TRUE(SetFileAttributesW((root_ / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW((root_ / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(
        SetFileAttributesW((root_ / "Hidden").c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));

    using Names = std::optional<std::vector<std::string>>;
    EXPECT_EQ(listFiles(root_, "*.*"), (Names{{".dot.txt", "A.TXT", "b.txt", "README", "日本語.txt"}}));
    EXPECT_EQ(listFiles(root_, "*.txt"), (Names{{".dot.txt", "A.TXT", "b.txt", "日本語.txt"}}));
    EXPECT_EQ(listSubfolders(root_), (Names{{".git", "Sub", "x.txt"}}));
}

#else

TEST_F(ListFolderTest, ListsVisibleFilesAndFoldersApart) {
    for (const char* name :
         {"b.txt", "A.TXT", "c.Txt", ".hidden.txt", "notes.ini", "README", "play.asx", "日本語.txt"})
        file(name);
    for (const char* name : {"Sub", "x.txt", ".git"})
        fs::create_directory(root_ / fs::u8path(name));
    fs::create_symlink("b.txt", root_ / "link.txt");
    fs::create_directory_symlink("Sub", root_ / "dirlink");
    fs::create_symlink("missing.txt", root_ / "broken.txt");
    ASSERT_EQ(mkfifo((root_ / "fifo.txt").c_str(), 0644), 0);

    using Names = std::optional<std::vector<std::string>>;
    EXPECT_EQ(listFiles(root_, "*.*"), (Names{{"A.TXT", "b.txt", "c.Txt", "link.txt", "notes.ini", "play.asx",
                                               "README", "日本語.txt"}}));
    EXPECT_EQ(listFiles(root_, "*.txt"), (Names{{"A.TXT", "b.txt", "c.Txt", "link.txt", "日本語.txt"}}));
    EXPECT_EQ(listFiles(root_, "?.txt"), (Names{{"A.TXT", "b.txt", "c.Txt"}}));
    EXPECT_EQ(listFiles(root_, "*.doc"), Names{std::vector<std::string>{}});
    EXPECT_EQ(listSubfolders(root_), (Names{{"dirlink", "Sub", "x.txt"}}));
}

#endif

TEST_F(ListFolderTest, ReportsAFolderThatCannotBeRead) {
    EXPECT_EQ(listFiles(root_, "*.*"), std::optional(std::vector<std::string>{}));
    EXPECT_EQ(listSubfolders(root_), std::optional(std::vector<std::string>{}));

    file("plain.txt");
    for (const fs::path& unreadable : {root_ / "missing", root_ / "plain.txt", fs::path()}) {
        EXPECT_EQ(listFiles(unreadable, "*.*"), std::nullopt) << unreadable;
        EXPECT_EQ(listSubfolders(unreadable), std::nullopt) << unreadable;
    }
}

} // namespace
