#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Reading a settings text as a number: blanks, an optional sign, digits with an optional decimal
// point and fraction, an optional exponent, blanks. The decimal point is always ".", whatever the
// locale of the process. Blanks are spaces and tabs.

enum class NumberError { None, NotANumber, OutOfRange };

template <class T> struct NumberReading {
    T value{};
    NumberError error = NumberError::None;

    bool ok() const { return error == NumberError::None; }
};

NumberReading<double> readDouble(std::u16string_view text);
// A fraction is rounded to the nearest integer, an exact half to the even one (2.5 gives 2).
NumberReading<std::int32_t> readInt32(std::u16string_view text);
NumberReading<std::int16_t> readInt16(std::u16string_view text);

// A number as typed with an input method on: its full-width digits (U+FF10 to U+FF19) and minus
// signs (U+FF0D, U+2212) in their ASCII forms, every other character as it is.
std::u16string halfWidthDigits(std::u16string_view typed);
