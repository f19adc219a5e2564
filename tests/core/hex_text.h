#pragma once

// Bytes and UTF-16 units as hex text, so that a failed comparison shows exactly which byte differs.

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// "81 5F" -> the two bytes 0x81 0x5F.
[[maybe_unused]] std::string bytes(const char* hex) {
    std::string out;
    unsigned value = 0;
    int offset = 0;
    while (std::sscanf(hex, " %2x%n", &value, &offset) == 1) {
        out += static_cast<char>(value);
        hex += offset;
    }
    return out;
}

[[maybe_unused]] std::string hex(std::string_view data) {
    std::string out;
    char part[4];
    for (unsigned char c : data) {
        std::snprintf(part, sizeof part, out.empty() ? "%02X" : " %02X", c);
        out += part;
    }
    return out;
}

[[maybe_unused]] std::string units(std::u16string_view text) {
    std::string out;
    char part[8];
    for (char16_t c : text) {
        std::snprintf(part, sizeof part, out.empty() ? "%04X" : " %04X", static_cast<unsigned>(c));
        out += part;
    }
    return out;
}

} // namespace
