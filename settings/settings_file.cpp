#include "settings/settings_file.h"

#include "document/ansi_codepage.h"
#include "document/safe_write.h"
#include "settings/ini_file.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The reader's value buffer holds 256 bytes, the last of them the terminating NUL.
constexpr std::size_t valueBytes = 255;

// Settings are a few short lines; a file beyond this is not one, and reading it on every backup tick
// would stall the window.
constexpr std::uintmax_t largestFile = 1024 * 1024;

enum class FileState { Missing, Read, Unusable };

FileState readSettingsFile(const fs::path& path, std::string& bytes) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) return FileState::Missing;
    // Only a regular file: a FIFO would block the open, a device would never end.
    if (error || status.type() != fs::file_type::regular) return FileState::Unusable;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error || size > largestFile) return FileState::Unusable;

    std::ifstream in(path, std::ios::binary);
    if (!in) return FileState::Unusable;
    // Read to the end, which may lie beyond the size taken above if the file is being written.
    bytes.assign(static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    while (in && filled <= largestFile) {
        if (filled == bytes.size()) bytes.resize(filled + 4096);
        in.read(bytes.data() + filled, static_cast<std::streamsize>(bytes.size() - filled));
        filled += static_cast<std::size_t>(in.gcount());
    }
    if (in.bad()) return FileState::Unusable;
    bytes.resize(filled);
    return bytes.size() > largestFile ? FileState::Unusable : FileState::Read;
}

fs::path pathOf(std::u16string_view text) {
    return fs::path(std::u16string(text));
}

} // namespace

std::u16string GetIni(std::u16string_view strSecName, std::u16string_view strKeyName,
                      std::u16string_view strIniPath) {
    try {
        std::string file;
        if (readSettingsFile(pathOf(strIniPath), file) != FileState::Read) return {};
        const std::string value = profileValue(file, encodeAnsi(strSecName), encodeAnsi(strKeyName));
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
        std::string file;
        // A file that cannot be read cannot be rewritten without losing what it holds.
        if (readSettingsFile(path, file) == FileState::Unusable) return 0;
        const auto updated =
            withProfileValue(file, encodeAnsi(strSecName), encodeAnsi(strKeyName), encodeAnsi(strData));
        if (!updated) return 0;
        return replaceFileSafely(path, *updated) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
