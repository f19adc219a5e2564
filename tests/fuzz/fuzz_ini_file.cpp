// The INI reader and writer on any file, section, key and value.
#include "core/ini_file.h"
#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A value as the reader gives it back: without the blanks around it and one pair of quotes, double
// or single, that encloses all of it.
std::string_view asRead(std::string_view value) {
    value = trimmed(value);
    const bool quoted =
        value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

// The input is "section \x01 key \x01 value \x01 file"; missing parts are empty.
std::string_view nextPart(std::string_view& rest) {
    const std::size_t end = rest.find('\x01');
    const std::string_view part = rest.substr(0, end);
    rest = end == rest.npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

bool isLineBreak(char c) {
    return c == '\r' || c == '\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view section = nextPart(rest);
    const std::string_view key = nextPart(rest);
    const std::string_view value = nextPart(rest);
    const std::string_view file = rest;

    const std::string before = profileValue(file, section, key);
    const std::string_view kept = firstBytes(before, 255);
    FUZZ_CHECK(kept.size() <= 255 && before.starts_with(kept));
    FUZZ_CHECK(kept.size() == before.size() || kept.size() >= 254);

    const std::optional<std::string> written = withProfileValue(file, section, key, value);
    if (!written) return 0;
    FUZZ_CHECK(profileValue(*written, section, key) == asRead(value));
    // Writing the same value again changes nothing.
    FUZZ_CHECK(withProfileValue(*written, section, key, value) == written);

    // Only one line of the old file may change, and none of its line breaks goes: what lies
    // between the common start and the common end of the two files holds no line break of the old.
    std::size_t head = 0;
    while (head < file.size() && head < written->size() && file[head] == (*written)[head])
        ++head;
    std::size_t tail = 0;
    while (tail < file.size() - head && tail < written->size() - head &&
           file[file.size() - 1 - tail] == (*written)[written->size() - 1 - tail])
        ++tail;
    for (std::size_t i = head; i < file.size() - tail; ++i)
        FUZZ_CHECK(!isLineBreak(file[i]));
    // The other keys of the section read as before.
    for (const std::string_view other : {"Check", "Time", "a", "A"}) {
        if (trimmed(key).size() == other.size()) continue;
        FUZZ_CHECK(profileValue(*written, section, other) == profileValue(file, section, other));
    }
    return 0;
}
