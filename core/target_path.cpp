#include "core/target_path.h"

namespace {

#ifdef _WIN32
constexpr char16_t separator = u'\\';
#else
constexpr char16_t separator = u'/';
#endif

} // namespace

std::u16string targetPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path;
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    // A root folder already ends in the separator.
    if (path.empty() || path.back() != separator) path += separator;
    path += name;
    return path;
}

#ifdef _WIN32

std::filesystem::path nativePath(std::u16string_view path) {
    return std::filesystem::path(std::wstring(path.begin(), path.end()));
}

#else

// UTF-8, the form file names take here. A lone surrogate, which no file name can hold, becomes
// U+FFFD.
std::filesystem::path nativePath(std::u16string_view path) {
    std::string bytes;
    bytes.reserve(path.size() * 3);
    for (std::size_t i = 0; i < path.size(); ++i) {
        char32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
            path[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | c >> 6);
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | c >> 12);
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | c >> 18);
            bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return std::filesystem::path(std::move(bytes));
}

#endif
