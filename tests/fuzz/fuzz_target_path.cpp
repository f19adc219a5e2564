// The target path and its file-system form, on any folder and file name box text.
#include "core/target_path.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Decodes UTF-8 that must be well formed: shortest form, no surrogates, nothing past U+10FFFF.
bool decodeUtf8(const std::string& bytes, std::u32string& out) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + length > bytes.size()) return false;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out += c;
        i += length;
    }
    return true;
}

// The code points a UTF-16 text stands for, a lone surrogate standing for U+FFFD.
std::u32string codePoints(std::u16string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        out += c;
    }
    return out;
}

} // namespace

// The input is two UTF-16 texts, the folder and the name, split at the first unit 0x0001.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    const std::size_t split = units.find(u'\x01');
    const std::u16string folder = units.substr(0, split);
    const std::u16string name = split == units.npos ? std::u16string() : units.substr(split + 1);

    const std::u16string path = targetPath(folder, name);
    FUZZ_CHECK(path.starts_with(folder) && path.ends_with(name));
    const bool endsInSeparator = !folder.empty() && folder.back() == u'/';
    FUZZ_CHECK(path.size() == folder.size() + name.size() + (endsInSeparator ? 0 : 1));
    if (!endsInSeparator) FUZZ_CHECK(path[folder.size()] == u'/');

    const std::filesystem::path native = nativePath(path);
    std::u32string decoded;
    FUZZ_CHECK(decodeUtf8(native.native(), decoded));
    FUZZ_CHECK(decoded == codePoints(path));
    return 0;
}
