#pragma once

// A large memo: Japanese lines with CR LF, each version of it a different length, so that a file
// cut short or mixed from two versions can never pass for either.

#include <cstddef>
#include <string>

inline std::u16string largeMemo(char16_t mark, std::size_t lines) {
    std::u16string text;
    text.reserve(lines * 40);
    for (std::size_t i = 0; i < lines; ++i) {
        text += u"メモの行 ";
        text += mark;
        text += u" ｶﾀｶﾅ and ASCII ";
        text += std::u16string(i % 17, mark);
        text += u"\r\n";
    }
    return text;
}
