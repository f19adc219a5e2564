#pragma once

#include <QString>

#include <string_view>

// The UTF-16 units of a QString as the core takes them, without a copy. Valid while text lives
// unchanged.
inline std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}
