#include "core/settings_file.h"

#include "core/ansi_codepage.h"
#include "core/ini_file.h"
#include "core/regular_file.h"
#include "core/safe_write.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The reader's value buffer holds 256 bytes, the last of them the terminating NUL.
constexpr std::size_t valueBytes = 255;

// Settings are a few short lines; a file beyond this is not one, and reading it on every backup tick
// would stall the window.
constexpr std::uintmax_t largestFile = 1024 * 1024;

fs::path pathOf(std::u16string_view text) {
    return fs::path(std::u16string(text));
}

} // namespace

std::u16string GetIni(std::u16string_view strSecName, std::u16string_view strKeyName,
                      std::u16string_view strIniPath) {
    try {
        const RegularFileBytes file = readRegularFile(pathOf(strIniPath), largestFile);
        if (file.outcome != RegularFileBytes::Outcome::read) return {};
        const std::string value = profileValue(file.bytes, encodeAnsi(strSecName), encodeAnsi(strKeyName));
        std::string_view kept = value;
        kept = kept.substr(0, kept.find('\0'));
        return decodeAnsi(firstBytes(kept, valueBytes));
    } catch (...) {
        return {};
    }
}

std::int32_t SetIni(std::u16string_view strSecName, std::u16string_view strKeyName,
                    std::u16string_view strData, std::u16string_view strIniPath) {
    try {
        const fs::path path = pathOf(strIniPath);
        const RegularFileBytes file = readRegularFile(path, largestFile);
        // A file that cannot be read cannot be rewritten without losing what it holds.
        if (file.outcome == RegularFileBytes::Outcome::refused) return 0;
        const auto updated =
            withProfileValue(file.bytes, encodeAnsi(strSecName), encodeAnsi(strKeyName), encodeAnsi(strData));
        if (!updated) return 0;
        return replaceFileSafely(path, *updated) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
