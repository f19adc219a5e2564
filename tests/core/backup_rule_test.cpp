// What the settings file does to the backup timer: the two texts read from "option.ini" and the
// rule that turns them into on or off and an interval, with the timer's own range.

#include "core/backup_rule.h"
#include "core/settings_file.h"

#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// What stands at the place of the settings file.
enum class Settings { None, Folder, File, Binary, TooBig };

struct Row {
    const char* name;
    Settings kind;
    const char* bytes;
    bool enabled;
    int interval;
};

std::string binarySettings() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += char(i * 7919 % 251);
    return bytes;
}

std::string tooBigSettings() {
    std::string bytes = "[Data]\r\nCheck=0\r\nTime=5000\r\n";
    bytes.append(100 * 1024 * 1024, 'x');
    return bytes;
}

// Before arming, the timer stands at the opposite of what is expected, at 1234 ms.
const Row rows[] = {
    {"NoFile", Settings::None, "", true, 1234},
    {"FolderOfThatName", Settings::Folder, "", true, 1234},
    {"NoCheck", Settings::File, "[Data]\r\nTime=5000\r\n", true, 5000},
    {"Check1", Settings::File, "[Data]\r\nCheck=1\r\nTime=5000\r\n", true, 5000},
    {"Check1Point0", Settings::File, "[Data]\r\nCheck=1.0\r\n", true, 1234},
    {"Check01", Settings::File, "[Data]\r\nCheck=01\r\n", true, 1234},
    {"Check1e0", Settings::File, "[Data]\r\nCheck=1e0\r\n", true, 1234},
    {"CheckBlank1", Settings::File, "[Data]\r\nCheck= 1\r\n", true, 1234},
    {"CheckYes", Settings::File, "[Data]\r\nCheck=yes\r\n", true, 1234},
    {"CheckEmpty", Settings::File, "[Data]\r\nCheck=\r\n", true, 1234},
    {"Check0", Settings::File, "[Data]\r\nCheck=0\r\nTime=5000\r\n", false, 5000},
    {"Check2", Settings::File, "[Data]\r\nCheck=2\r\n", false, 1234},
    {"CheckMinus1", Settings::File, "[Data]\r\nCheck=-1\r\n", false, 1234},
    {"Check1Point4", Settings::File, "[Data]\r\nCheck=1.4\r\n", false, 1234},
    {"TimeEmpty", Settings::File, "[Data]\r\nCheck=1\r\nTime=\r\n", true, 1234},
    {"TimeWord", Settings::File, "[Data]\r\nCheck=1\r\nTime=abc\r\n", true, 1234},
    {"TimeBeyond32Bits", Settings::File, "[Data]\r\nCheck=1\r\nTime=2147483648\r\n", true, 1234},
    {"Time100000", Settings::File, "[Data]\r\nCheck=1\r\nTime=100000\r\n", true, 1234},
    {"TimeMinus1", Settings::File, "[Data]\r\nCheck=1\r\nTime=-1\r\n", true, 1234},
    {"Time65535", Settings::File, "[Data]\r\nCheck=1\r\nTime=65535\r\n", true, 65535},
    {"Time2500Point5", Settings::File, "[Data]\r\nCheck=1\r\nTime=2500.5\r\n", true, 2500},
    {"Time3Point5", Settings::File, "[Data]\r\nCheck=1\r\nTime=3.5\r\n", true, 4},
    {"Time0", Settings::File, "[Data]\r\nCheck=1\r\nTime=0\r\n", true, 0},
    {"HandEdited", Settings::File, "\xEF\xBB\xBF; mine\n[ data ]\ncheck = \"1\"\ntime=\t5000\n", true, 5000},
    {"Binary", Settings::Binary, "", true, 1234},
    {"HundredMB", Settings::TooBig, "", true, 1234},
};

class BackupRule : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }

    TemporaryFolder temporary{"backup-rule"};
    const fs::path folder = temporary.path();
};

TEST_P(BackupRule, SettingsFileArmsTheTimer) {
    const Row& row = GetParam();
    const fs::path ini = folder / "option.ini";
    if (row.kind == Settings::Folder) fs::create_directory(ini);
    if (row.kind == Settings::File) std::ofstream(ini, std::ios::binary) << row.bytes;
    if (row.kind == Settings::Binary) std::ofstream(ini, std::ios::binary) << binarySettings();
    if (row.kind == Settings::TooBig) std::ofstream(ini, std::ios::binary) << tooBigSettings();

    const std::u16string check = GetIni(u"Data", u"Check", ini.u16string());
    const std::u16string time = GetIni(u"Data", u"Time", ini.u16string());
    const BackupTimerSettings settings = backupTimerSettings(check, time);
    const int kept = 1234;
    EXPECT_EQ(settings.enabled, row.enabled);
    EXPECT_EQ(settings.interval && isTimerInterval(*settings.interval) ? *settings.interval : kept,
              row.interval);
}

INSTANTIATE_TEST_SUITE_P(Situations, BackupRule, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
