#include "core/ini_file.h"

#include "core/settings_file.h"

#include "hex_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

struct ReadCase {
    const char* name;
    std::string_view file;
    std::string_view section;
    std::string_view key;
    std::string_view value;
};

const ReadCase readCases[] = {
    {"plainCheck", "[Data]\r\nCheck=1\r\nTime=1000\r\n", "Data", "Check", "1"},
    {"plainTime", "[Data]\r\nCheck=1\r\nTime=1000\r\n", "Data", "Time", "1000"},
    {"emptyFile", "", "Data", "Check", ""},
    {"missingSection", "[Other]\r\nCheck=1\r\n", "Data", "Check", ""},
    {"missingKey", "[Data]\r\nTime=1000\r\n", "Data", "Check", ""},
    {"keyOfAnotherSection", "[Data]\r\n[Other]\r\nCheck=1\r\n", "Data", "Check", ""},
    {"keyBeforeAnySection", "Check=1\r\n[Data]\r\n", "Data", "Check", ""},
    {"namesIgnoreCase", "[dATA]\r\nCHECK=1\r\n", "Data", "check", "1"},
    {"lineFeedsOnly", "[Data]\nCheck=1\nTime=5000\n", "Data", "Time", "5000"},
    {"carriageReturnsOnly", "[Data]\rCheck=1\rTime=5000\r", "Data", "Time", "5000"},
    {"noLineEndAtTheEnd", "[Data]\r\nTime=5000", "Data", "Time", "5000"},
    {"blanksAroundValue", "[Data]\r\nTime= \t 5000 \t\r\n", "Data", "Time", "5000"},
    {"blanksAroundKey", "[Data]\r\n  Time \t=5000\r\n", "Data", "Time", "5000"},
    {"blanksInsideBrackets", "[ \tData ]\r\nTime=5000\r\n", "Data", "Time", "5000"},
    {"quotesDropped", "[Data]\r\nTime=\" 5000 \"\r\n", "Data", "Time", " 5000 "},
    {"onlyOnePairOfQuotes", "[Data]\r\nTime=\"\"5000\"\"\r\n", "Data", "Time", "\"5000\""},
    {"unpairedQuoteKept", "[Data]\r\nTime=\"5000\r\n", "Data", "Time", "\"5000"},
    {"innerQuotesKept", "[Data]\r\nTime=5\"0\"00\r\n", "Data", "Time", "5\"0\"00"},
    {"singleQuotesDropped", "[Data]\r\nTime=\t' 5000 ' \r\n", "Data", "Time", " 5000 "},
    {"onlyOnePairOfSingleQuotes", "[Data]\r\nTime=''5000''\r\n", "Data", "Time", "'5000'"},
    {"singleQuotesInsideDoubleKept", "[Data]\r\nTime=\"'5000'\"\r\n", "Data", "Time", "'5000'"},
    {"unpairedSingleQuoteKept", "[Data]\r\nTime=5000'\r\n", "Data", "Time", "5000'"},
    {"loneSingleQuoteKept", "[Data]\r\nTime='\r\n", "Data", "Time", "'"},
    {"mixedQuotesKept", "[Data]\r\nTime=\"5000'\r\n", "Data", "Time", "\"5000'"},
    {"singleQuotesNotAroundAllKept", "[Data]\r\nTime='50'00\r\n", "Data", "Time", "'50'00"},
    {"emptySingleQuotes", "[Data]\r\nCheck=''\r\n", "Data", "Check", ""},
    {"equalsInsideValue", "[Data]\r\nTime=a=b\r\n", "Data", "Time", "a=b"},
    {"emptyValue", "[Data]\r\nTime=\r\n", "Data", "Time", ""},
    {"keyWithoutEquals", "[Data]\r\nTime\r\nTime=5000\r\n", "Data", "Time", ""},
    {"firstDuplicateKeyWins", "[Data]\r\nTime=1\r\nTime=2\r\n", "Data", "Time", "1"},
    {"onlyFirstDuplicateSection", "[Data]\r\nCheck=1\r\n[Data]\r\nTime=2\r\n", "Data", "Time", ""},
    {"commentLine", "[Data]\r\n;Time=1\r\nTime=2\r\n", "Data", "Time", "2"},
    {"noInlineComment", "[Data]\r\nTime=2 ; two\r\n", "Data", "Time", "2 ; two"},
    {"byteOrderMarkSkipped", "\xEF\xBB\xBF[Data]\r\nCheck=1\r\n", "Data", "Check", "1"},
    // 0x83 0x41 and 0x83 0x61 are two katakana whose second bytes are "A" and "a".
    {"secondByteIsNoLetter", "[Data]\r\n\x83\x61=1\r\n", "Data", "\x83\x41", ""},
    {"doubleByteKey", "[Data]\r\n\x83\x41=1\r\n", "Data", "\x83\x41", "1"},
    // 0x81 0x5D is one character whose second byte is "]".
    {"secondByteIsNoBracket", "[\x81\x5D]\r\nCheck=1\r\n", "\x81\x5D", "Check", "1"},
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsTheValue) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(hex(profileValue(c.file, c.section, c.key)), hex(c.value));
}

INSTANTIATE_TEST_SUITE_P(Table, IniRead, testing::ValuesIn(readCases),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             return std::string(info.param.name);
                         });

struct WriteCase {
    const char* name;
    std::string_view before;
    std::string_view section;
    std::string_view key;
    std::string_view value;
    std::string_view after;
};

const WriteCase writeCases[] = {
    {"newFile", "", "Data", "Check", "1", "[Data]\r\nCheck=1\r\n"},
    {"secondKeyFollowsFirst", "[Data]\r\nCheck=1\r\n", "Data", "Time", "1000",
     "[Data]\r\nCheck=1\r\nTime=1000\r\n"},
    {"replaceOnItsLine", "[Data]\r\nCheck=1\r\nTime=1000\r\n", "Data", "Time", "5000",
     "[Data]\r\nCheck=1\r\nTime=5000\r\n"},
    {"replaceKeepsOtherLinesAndEnds", "; mine\n[Data]\nCheck = 1 \r\nTime=1\r", "Data", "Check", "0",
     "; mine\n[Data]\nCheck=0\r\nTime=1\r"},
    {"replaceKeepsTheFilesSpelling", "[DATA]\r\ncheck=1\r\n", "Data", "Check", "0", "[DATA]\r\ncheck=0\r\n"},
    {"replaceLastLineWithoutEnd", "[Data]\r\nCheck=1", "Data", "Check", "0", "[Data]\r\nCheck=0"},
    {"replaceKeyWithoutEquals", "[Data]\r\nCheck\r\n", "Data", "Check", "1", "[Data]\r\nCheck=1\r\n"},
    {"replaceFirstDuplicate", "[Data]\r\nCheck=1\r\nCheck=2\r\n", "Data", "Check", "0",
     "[Data]\r\nCheck=0\r\nCheck=2\r\n"},
    {"newKeyBeforeBlankLinesAndNextSection", "[Data]\r\nCheck=1\r\n\r\n[Other]\r\nx=1\r\n", "Data", "Time",
     "9", "[Data]\r\nCheck=1\r\nTime=9\r\n\r\n[Other]\r\nx=1\r\n"},
    {"newKeyIntoEmptySection", "[Data]\r\n[Other]\r\n", "Data", "Time", "9",
     "[Data]\r\nTime=9\r\n[Other]\r\n"},
    {"newKeyAfterLastLineWithoutEnd", "[Data]\r\nCheck=1", "Data", "Time", "9",
     "[Data]\r\nCheck=1\r\nTime=9\r\n"},
    {"newKeyIntoFirstDuplicateSection", "[Data]\r\nCheck=1\r\n[Data]\r\n", "Data", "Time", "9",
     "[Data]\r\nCheck=1\r\nTime=9\r\n[Data]\r\n"},
    {"newSectionAtEnd", "[Other]\r\nx=1\r\n", "Data", "Check", "1",
     "[Other]\r\nx=1\r\n[Data]\r\nCheck=1\r\n"},
    {"newSectionAfterLastLineWithoutEnd", "[Other]\nx=1", "Data", "Check", "1",
     "[Other]\nx=1\r\n[Data]\r\nCheck=1\r\n"},
    {"byteOrderMarkKept", "\xEF\xBB\xBF[Data]\r\nCheck=1\r\n", "Data", "Check", "0",
     "\xEF\xBB\xBF[Data]\r\nCheck=0\r\n"},
    {"byteOrderMarkAlone", "\xEF\xBB\xBF", "Data", "Check", "1", "\xEF\xBB\xBF[Data]\r\nCheck=1\r\n"},
    {"valueWrittenAsGiven", "", "Data", "Time", " \"abc\" ", "[Data]\r\nTime= \"abc\" \r\n"},
    {"otherBytesUntouched", "[Data]\r\nx=\x81\x5D\xFF\0y\r\nCheck=1\r\n"sv, "Data", "Check", "2",
     "[Data]\r\nx=\x81\x5D\xFF\0y\r\nCheck=2\r\n"sv},
};

class IniWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyItsLine) {
    const WriteCase& c = GetParam();
    const std::optional<std::string> after = withProfileValue(c.before, c.section, c.key, c.value);
    ASSERT_TRUE(after);
    EXPECT_EQ(hex(*after), hex(c.after));
}

INSTANTIATE_TEST_SUITE_P(Table, IniWrite, testing::ValuesIn(writeCases),
                         [](const testing::TestParamInfo<WriteCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(IniWrite, WhatIsWrittenReadsBack) {
    for (const WriteCase& c : writeCases) {
        const std::string after = withProfileValue(c.before, c.section, c.key, c.value).value_or("");
        const std::string_view expected = c.value == " \"abc\" " ? "abc" : c.value;
        EXPECT_EQ(profileValue(after, c.section, c.key), expected) << c.name;
    }
}

TEST(IniWrite, RefusesWhatWouldChangeOtherLines) {
    const struct {
        std::string_view section, key, value;
    } refused[] = {
        {"Data", "Time", "1\r\n[Other]"},
        {"Data", "Time", "1\n2"},
        {"Data", "Time", "1\r2"},
        {"Data", "Time", "1\0002"sv},
        {"Data", "", "1"},
        {"Data", "  ", "1"},
        {"Data", "a=b", "1"},
        {"Data", "[x", "1"},
        {"Data", ";x", "1"},
        {"Data", "Ti\nme", "1"},
        {"", "Time", "1"},
        {"Da]ta", "Time", "1"},
        {"Da\r\nta", "Time", "1"},
        {"Data\x81", "Time", "1"},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(withProfileValue("[Data]\r\nTime=5\r\n", r.section, r.key, r.value))
            << hex(r.section) << "/" << hex(r.key) << "/" << hex(r.value);
}

TEST(IniValue, FirstBytesNeverSplitADoubleByteCharacter) {
    EXPECT_EQ(firstBytes("abcdef", 4), "abcd");
    EXPECT_EQ(firstBytes("ab", 4), "ab");
    EXPECT_EQ(firstBytes("a\x82\xA0\x82\xA2", 4), "a\x82\xA0");
    EXPECT_EQ(firstBytes("ab\x82\xA0\x82\xA2", 4), "ab\x82\xA0");
}

// Real files in a folder of their own.
class SettingsFile : public testing::Test {
  protected:
    void SetUp() override {
        std::random_device random;
        folder_ = fs::temp_directory_path() / ("nupeka-settings-" + std::to_string(random()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path ini() const { return folder_ / "option.ini"; }
    std::u16string iniText() const { return ini().u16string(); }
    void write(std::string_view bytes) const {
        std::ofstream out(ini(), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string read() const {
        std::ifstream in(ini(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), {}));
    }

    fs::path folder_;
};

// A file edited by hand, what the two settings read as, and the file after the Settings dialog's OK
// has written "0" and "1500".
struct HandEditedCase {
    const char* name;
    std::string_view before;
    std::u16string_view check;
    std::u16string_view time;
    std::string_view after;
};

const HandEditedCase handEditedCases[] = {
    {"singleQuotes", "[Data]\r\nCheck='1'\r\nTime='2000'\r\n", u"1", u"2000",
     "[Data]\r\nCheck=0\r\nTime=1500\r\n"},
    {"singleQuotedZeroIsOff", "[Data]\r\nCheck='0'\r\nTime='1500'\r\n", u"0", u"1500",
     "[Data]\r\nCheck=0\r\nTime=1500\r\n"},
    {"quotesThatEncloseNotAll", "[Data]\r\nCheck='1\r\nTime='15'00\r\n", u"'1", u"'15'00",
     "[Data]\r\nCheck=0\r\nTime=1500\r\n"},
    {"quotesThatDoNotPair", "[Data]\r\nCheck=\"1'\r\nTime='1500\"\r\n", u"\"1'", u"'1500\"",
     "[Data]\r\nCheck=0\r\nTime=1500\r\n"},
    {"lowerCaseNamesStay", "[data]\r\ncheck=1\r\ntime=1000\r\n", u"1", u"1000",
     "[data]\r\ncheck=0\r\ntime=1500\r\n"},
    {"mixedCaseBlanksAndOtherLines",
     "; mine\r\n[DATA]\r\n  cHeCk = \"1\" \r\n\r\nTIME\t='2000'\n[Other]\r\nCheck=5\r\n", u"1", u"2000",
     "; mine\r\n[DATA]\r\ncHeCk=0\r\n\r\nTIME=1500\n[Other]\r\nCheck=5\r\n"},
    {"newKeyInAFoundSection", "[data]\r\nCHECK='1'\r\n", u"1", u"", "[data]\r\nCHECK=0\r\nTime=1500\r\n"},
    {"japaneseKeyBeforeTheSettings", "[Data]\r\n\x83\x61=1\r\ncheck='1'\r\n", u"1", u"",
     "[Data]\r\n\x83\x61=1\r\ncheck=0\r\nTime=1500\r\n"},
};

class HandEditedFile : public SettingsFile, public testing::WithParamInterface<HandEditedCase> {};

TEST_P(HandEditedFile, ReadsAsTheProfileFunctionsAndKeepsItsSpelling) {
    const HandEditedCase& c = GetParam();
    write(c.before);
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), c.check);
    EXPECT_EQ(GetIni(u"Data", u"Time", iniText()), c.time);
    EXPECT_NE(SetIni(u"Data", u"Check", u"0", iniText()), 0);
    EXPECT_NE(SetIni(u"Data", u"Time", u"1500", iniText()), 0);
    EXPECT_EQ(hex(read()), hex(c.after));
}

INSTANTIATE_TEST_SUITE_P(Table, HandEditedFile, testing::ValuesIn(handEditedCases),
                         [](const testing::TestParamInfo<HandEditedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SettingsFile, MissingFileReadsEmpty) {
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), u"");
    EXPECT_EQ(GetIni(u"Data", u"Time", iniText()), u"");
    EXPECT_EQ(entries(), 0u);
}

TEST_F(SettingsFile, FirstWritesCreateTheFileInOrder) {
    EXPECT_NE(SetIni(u"Data", u"Check", u"1", iniText()), 0);
    EXPECT_NE(SetIni(u"Data", u"Time", u"1000", iniText()), 0);
    EXPECT_EQ(hex(read()), hex("[Data]\r\nCheck=1\r\nTime=1000\r\n"));
    EXPECT_NE(SetIni(u"Data", u"Time", u"abc", iniText()), 0);
    EXPECT_EQ(hex(read()), hex("[Data]\r\nCheck=1\r\nTime=abc\r\n"));
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), u"1");
    EXPECT_EQ(GetIni(u"Data", u"Time", iniText()), u"abc");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SettingsFile, JapaneseIsStoredInTheCodePage) {
    EXPECT_NE(SetIni(u"Data", u"Time", u"日本語", iniText()), 0);
    EXPECT_EQ(hex(read()), hex("[Data]\r\nTime=\x93\xFA\x96\x7B\x8C\xEA\r\n"));
    EXPECT_EQ(GetIni(u"Data", u"Time", iniText()), u"日本語");
}

TEST_F(SettingsFile, ValuesComeBackCutAt255Bytes) {
    const struct {
        const char* name;
        std::string stored;
        std::u16string expected;
    } cases[] = {
        {"ascii", std::string(300, '7'), std::u16string(255, u'7')},
        // "あ" is two bytes: 127 of them fill 254 bytes, and the 128th does not fit.
        {"kana",
         [] {
             std::string s;
             for (int i = 0; i < 200; ++i)
                 s += "\x82\xA0";
             return s;
         }(),
         std::u16string(127, u'あ')},
        {"kanaAfterOneByte",
         [] {
             std::string s = "x";
             for (int i = 0; i < 200; ++i)
                 s += "\x82\xA0";
             return s;
         }(),
         u"x" + std::u16string(127, u'あ')},
        {"oneMegabyteLine", std::string(1'000'000, '9'), std::u16string(255, u'9')},
        {"cutAtNul", "1\0 and binary \xFF\xFE"s, u"1"},
    };
    for (const auto& c : cases) {
        write("[Data]\r\nTime=" + c.stored + "\r\n");
        EXPECT_EQ(GetIni(u"Data", u"Time", iniText()), c.expected) << c.name;
    }
}

TEST_F(SettingsFile, UnwritablePlacesReturnZeroAndLeaveNoFile) {
    std::ofstream(folder_ / "plain").put('x');
    const fs::path places[] = {
        folder_ / "missing" / "option.ini", folder_ / "plain" / "option.ini",
        "/proc/nupeka-option.ini", // no file can be made there, not even by root
    };
    for (const fs::path& place : places) {
        EXPECT_EQ(SetIni(u"Data", u"Check", u"1", place.u16string()), 0) << place;
        EXPECT_EQ(GetIni(u"Data", u"Check", place.u16string()), u"") << place;
        EXPECT_FALSE(fs::exists(place)) << place;
    }
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SettingsFile, FilesThatAreNoSettingsReadEmptyAndAreNotOverwritten) {
    // A valid section at the top of a file far too big to be settings.
    std::string huge = "[Data]\r\nCheck=1\r\nTime=5000\r\n";
    huge.resize(2 * 1024 * 1024, 'x');
    write(huge);
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), u"");
    EXPECT_EQ(SetIni(u"Data", u"Check", u"0", iniText()), 0);
    EXPECT_TRUE(read() == huge);

    fs::remove(ini());
    fs::create_directory(ini());
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), u"");
    EXPECT_EQ(SetIni(u"Data", u"Check", u"0", iniText()), 0);
    EXPECT_TRUE(fs::is_directory(ini()));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SettingsFile, RefusedValueLeavesTheFileAsItWas) {
    write("[Data]\r\nCheck=1\r\nTime=1000\r\n");
    EXPECT_EQ(SetIni(u"Data", u"Time", u"1\r\n[Data]", iniText()), 0);
    EXPECT_EQ(hex(read()), hex("[Data]\r\nCheck=1\r\nTime=1000\r\n"));
}

#ifndef _WIN32
// Beside a program in a sticky folder that anyone may write, another user's link is read but never
// written through. POSIX only: link owners and sticky folders.
TEST_F(SettingsFile, LinkPlantedInASharedFolderIsReadButNeverWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a link that belongs to another user";
    ASSERT_EQ(chmod(folder_.c_str(), 01777), 0);
    fs::create_directory(folder_ / "real");
    const fs::path elsewhere = folder_ / "real" / "option.ini";
    std::ofstream(elsewhere, std::ios::binary) << "[Data]\r\nCheck=1\r\n";
    fs::create_symlink(elsewhere, ini());
    ASSERT_EQ(lchown(ini().c_str(), 65534, 65534), 0);
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), u"1");
    EXPECT_EQ(SetIni(u"Data", u"Check", u"0", iniText()), 0);
    EXPECT_TRUE(fs::is_symlink(ini()));
    std::ifstream in(elsewhere, std::ios::binary);
    const std::string target{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(hex(target), hex("[Data]\r\nCheck=1\r\n"));
    EXPECT_EQ(entries(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "real"), {}), 1);
}
#endif

TEST_F(SettingsFile, BinaryFileReadsAsUnusable) {
    std::string binary;
    std::mt19937 random(7);
    for (int i = 0; i < 64 * 1024; ++i)
        binary += static_cast<char>(random());
    write(binary);
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), u"");
    EXPECT_NE(SetIni(u"Data", u"Check", u"1", iniText()), 0);
    EXPECT_EQ(GetIni(u"Data", u"Check", iniText()), u"1");
    EXPECT_EQ(read().substr(0, binary.size()), binary);
}

} // namespace
