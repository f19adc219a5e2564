#include "core/find_text.h"

#include <algorithm>
#include <vector>

std::size_t findFirst(std::u16string_view document, std::u16string_view needle) {
    if (document.empty() || needle.size() > document.size()) return 0;
    if (needle.empty()) return 1;

    // Knuth-Morris-Pratt: one pass over the document whatever the needle, so a long needle made of
    // near-matches ("aaaa…b" in a run of "a") cannot turn a large document into a stall.
    std::vector<std::size_t> border(needle.size(), 0);
    for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
        while (k > 0 && needle[i] != needle[k])
            k = border[k - 1];
        if (needle[i] == needle[k]) ++k;
        border[i] = k;
    }

    const char16_t first = needle.front();
    std::size_t matched = 0;
    for (std::size_t i = 0; i < document.size(); ++i) {
        if (matched == 0) {
            // Between partial matches, skip straight to the next candidate start.
            auto next = std::find(document.begin() + i, document.end(), first);
            if (next == document.end()) return 0;
            i = static_cast<std::size_t>(next - document.begin());
        }
        while (matched > 0 && document[i] != needle[matched])
            matched = border[matched - 1];
        if (document[i] == needle[matched]) ++matched;
        if (matched == needle.size()) return i + 2 - needle.size();
    }
    return 0;
}
