#include "core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// The decimal form of a number, split into its parts; the digits are checked, not yet converted.
struct DecimalParts {
    bool negative = false;
    std::u16string_view integer;
    std::u16string_view fraction;
    bool exponentNegative = false;
    std::u16string_view exponent;
};

bool splitDecimal(std::u16string_view text, DecimalParts& parts) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    std::size_t i = begin;
    auto digitsFrom = [&](std::size_t from) {
        while (i < end && isDigit(text[i]))
            ++i;
        return text.substr(from, i - from);
    };
    if (i < end && (text[i] == u'+' || text[i] == u'-')) parts.negative = text[i++] == u'-';
    parts.integer = digitsFrom(i);
    if (i < end && text[i] == u'.') {
        ++i;
        parts.fraction = digitsFrom(i);
    }
    if (parts.integer.empty() && parts.fraction.empty()) return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) parts.exponentNegative = text[i++] == u'-';
        parts.exponent = digitsFrom(i);
        if (parts.exponent.empty()) return false;
    }
    return i == end;
}

// The power of ten of the first significant digit; only asked of a number that is not zero.
long long leadingPowerOfTen(const DecimalParts& parts) {
    constexpr long long saturated = 1'000'000'000;
    long long exponent = 0;
    for (char16_t c : parts.exponent)
        exponent = std::min(saturated, exponent * 10 + (c - u'0'));
    if (parts.exponentNegative) exponent = -exponent;
    std::size_t zeros = parts.integer.find_first_not_of(u'0');
    if (zeros != std::u16string_view::npos)
        return exponent + static_cast<long long>(parts.integer.size() - zeros) - 1;
    zeros = parts.fraction.find_first_not_of(u'0');
    return exponent - static_cast<long long>(zeros) - 1;
}

double roundHalfToEven(double x) {
    const double floor = std::floor(x);
    const double rest = x - floor;
    if (rest > 0.5) return floor + 1;
    if (rest < 0.5) return floor;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <class T> NumberReading<T> readInteger(std::u16string_view text) {
    const NumberReading<double> number = readDouble(text);
    if (!number.ok()) return {0, number.error};
    const double rounded = roundHalfToEven(number.value);
    if (rounded < std::numeric_limits<T>::min() || rounded > std::numeric_limits<T>::max())
        return {0, NumberError::OutOfRange};
    return {static_cast<T>(rounded)};
}

} // namespace

NumberReading<double> readDouble(std::u16string_view text) {
    DecimalParts parts;
    if (!splitDecimal(text, parts)) return {0, NumberError::NotANumber};

    // from_chars reads the C form whatever the process locale is; the text is plain ASCII here.
    std::string ascii;
    ascii.reserve(text.size() + 2);
    if (parts.negative) ascii += '-';
    ascii.append(parts.integer.begin(), parts.integer.end());
    if (parts.integer.empty()) ascii += '0';
    if (!parts.fraction.empty()) {
        ascii += '.';
        ascii.append(parts.fraction.begin(), parts.fraction.end());
    }
    if (!parts.exponent.empty()) {
        ascii += parts.exponentNegative ? "e-" : "e";
        ascii.append(parts.exponent.begin(), parts.exponent.end());
    }

    double value = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small to hold is as good as zero; only too large is out of range.
        if (leadingPowerOfTen(parts) < 0) return {parts.negative ? -0.0 : 0.0};
        return {0, NumberError::OutOfRange};
    }
    if (error != std::errc() || end != ascii.data() + ascii.size()) return {0, NumberError::NotANumber};
    return {value};
}

NumberReading<std::int32_t> readInt32(std::u16string_view text) {
    return readInteger<std::int32_t>(text);
}

NumberReading<std::int16_t> readInt16(std::u16string_view text) {
    return readInteger<std::int16_t>(text);
}

std::u16string halfWidthDigits(std::u16string_view typed) {
    std::u16string text(typed);
    for (char16_t& c : text) {
        if (c >= u'\uFF10' && c <= u'\uFF19')
            c = static_cast<char16_t>(u'0' + (c - u'\uFF10'));
        else if (c == u'\uFF0D' || c == u'\u2212')
            c = u'-';
    }
    return text;
}
