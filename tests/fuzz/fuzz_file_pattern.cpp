// The case-blind file-name wildcard and the case-blind order of the file list.
#include "core/browser_listing.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Plain dynamic programming over ASCII, to hold the matcher's greedy walk against.
bool matchesAscii(std::string_view name, std::string_view pattern) {
    std::vector<char> row(name.size() + 1, 0), next(name.size() + 1);
    row[0] = 1;
    for (char p : pattern) {
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t n = 0; n <= name.size(); ++n) {
            if (p == '*')
                next[n] = row[n] || (n > 0 && next[n - 1]);
            else if (n > 0)
                next[n] = row[n - 1] && (p == '?' || lower(p) == lower(name[n - 1]));
        }
        row.swap(next);
    }
    return row[name.size()];
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string swappedCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c ^= 0x20;
    return out;
}

bool hasWildcard(std::string_view text) {
    return text.find_first_of("*?") != text.npos;
}

} // namespace

// The input is "name \0 pattern", then more names for the order, each after a "\0".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    for (std::size_t begin = 0;;) {
        const std::size_t end = input.find('\0', begin);
        parts.emplace_back(input.substr(begin, end - begin));
        if (end == input.npos) break;
        begin = end + 1;
    }
    const std::string& name = parts[0];
    const std::string pattern = parts.size() > 1 ? parts[1] : std::string("*.*");

    const bool matched = matchesPattern(name, pattern);
    FUZZ_CHECK(matched == matchesPattern(swappedCase(name), pattern));
    FUZZ_CHECK(matched == matchesPattern(name, swappedCase(pattern)));
    FUZZ_CHECK(matchesPattern(name, "*") && matchesPattern(name, "*.*"));
    if (matched) FUZZ_CHECK(matchesPattern(name, "*" + pattern));
    if (!hasWildcard(name)) FUZZ_CHECK(matchesPattern(name, name) && matchesPattern(name, swappedCase(name)));
    if (isAscii(name) && isAscii(pattern)) {
        bool expected = matchesAscii(name, pattern);
        if (pattern.ends_with(".*"))
            expected = expected || matchesAscii(name, pattern.substr(0, pattern.size() - 2));
        FUZZ_CHECK(matched == expected);
    }

    // The order is total: sorting sorted names keeps them, in any starting order.
    std::vector<std::string> names(parts.begin(), parts.end());
    sortWithoutCase(names);
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    sortWithoutCase(reversed);
    FUZZ_CHECK(reversed == names);
    std::vector<std::string> same(parts.begin(), parts.end());
    std::sort(same.begin(), same.end());
    std::vector<std::string> sortedNames = names;
    std::sort(sortedNames.begin(), sortedNames.end());
    FUZZ_CHECK(same == sortedNames);
    return 0;
}
