// The text-to-number rules: the double, 32-bit and 16-bit readings of one text agree.
#include "core/number_text.h"
#include "fuzz_check.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// Each byte is one UTF-16 unit; a byte of 0xF0 or above takes the next byte with it to make a unit
// beyond Latin-1, so full-width digits and other look-alikes come up too.
std::u16string unitsOf(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] >= 0xF0 && i + 1 < size) {
            text += static_cast<char16_t>((data[i] & 0x0F) << 12 | data[i + 1] << 4 | 0x0F);
            ++i;
        } else {
            text += static_cast<char16_t>(data[i]);
        }
    }
    return text;
}

double halfToEven(double x) {
    const double down = std::floor(x);
    if (x - down != 0.5) return std::round(x);
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The C library's reading of the same text, where the text has the plain decimal form.
bool plainDecimal(const std::u16string& text, std::string& ascii) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    for (std::size_t i = begin; i < end; ++i) {
        const char16_t c = text[i];
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E'))
            return false;
        ascii += static_cast<char>(c);
    }
    return !ascii.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = unitsOf(data, size);
    const NumberReading<double> real = readDouble(text);
    const NumberReading<std::int32_t> int32 = readInt32(text);
    const NumberReading<std::int16_t> int16 = readInt16(text);

    if (real.ok()) FUZZ_CHECK(std::isfinite(real.value));
    if (real.error == NumberError::NotANumber) {
        FUZZ_CHECK(int32.error == NumberError::NotANumber && int16.error == NumberError::NotANumber);
    }
    if (real.error == NumberError::OutOfRange) {
        FUZZ_CHECK(int32.error == NumberError::OutOfRange && int16.error == NumberError::OutOfRange);
    }
    if (int32.ok()) {
        FUZZ_CHECK(real.ok() && static_cast<double>(int32.value) == halfToEven(real.value));
    } else if (real.ok()) {
        FUZZ_CHECK(int32.error == NumberError::OutOfRange);
        const double r = halfToEven(real.value);
        FUZZ_CHECK(r < std::numeric_limits<std::int32_t>::min() ||
                   r > std::numeric_limits<std::int32_t>::max());
    }
    if (int16.ok()) {
        FUZZ_CHECK(int32.ok() && int32.value == int16.value);
    } else if (int32.ok()) {
        FUZZ_CHECK(int16.error == NumberError::OutOfRange &&
                   (int32.value < std::numeric_limits<std::int16_t>::min() ||
                    int32.value > std::numeric_limits<std::int16_t>::max()));
    }

    // Where the C library can read the same text whole, both readings agree on the value; a
    // number the C library takes as too large is out of range here too.
    std::string ascii;
    if (plainDecimal(text, ascii)) {
        char* end = nullptr;
        errno = 0;
        const double library = std::strtod(ascii.c_str(), &end);
        const bool whole = end == ascii.c_str() + ascii.size();
        if (real.ok())
            FUZZ_CHECK(whole && (library == real.value || (errno == ERANGE && std::fabs(library) < 1e-300)));
        if (whole && errno == ERANGE && std::isinf(library))
            FUZZ_CHECK(real.error == NumberError::OutOfRange);
        if (whole && std::isfinite(library) && !(errno == ERANGE))
            FUZZ_CHECK(real.ok() && real.value == library);
    }
    return 0;
}
