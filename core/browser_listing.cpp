#include "core/browser_listing.h"

#include "core/folder_entries.h"

#include <algorithm>
#include <array>

namespace {

// The code point that starts at text[i], moving i past it. Bytes that do not form UTF-8 come out as
// lone surrogates, which UTF-8 itself never yields, so they can only match themselves.
char32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, value = lead & 0x1F, least = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F, least = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07, least = 0x10000;
    bool whole = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        whole = (next & 0xC0) == 0x80;
        value = (value << 6) | (next & 0x3F);
    }
    if (whole && value >= least && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
        i += length;
        return value;
    }
    ++i;
    return 0xDC00 + lead;
}

// Letter case of the scripts whose upper and lower forms pair one to one.
char32_t foldCase(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
        (c >= 0x410 && c <= 0x42F) || (c >= 0xFF21 && c <= 0xFF3A))
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c == 0x178) return 0xFF;
    // Latin Extended-A puts each upper letter just before its lower one: on even code points, but on
    // odd ones in two runs; U+0130, U+0131, U+0138, U+0149 and U+017F have no partner here.
    if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
        const bool oddRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (c % 2 == (oddRun ? 1u : 0u)) return c + 1;
    }
    return c;
}

std::u32string folded(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += foldCase(nextCodePoint(text, i));
    return out;
}

// Compares as the folded texts would, without building them.
bool lessWithoutCase(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const auto p = static_cast<unsigned char>(a[i]), q = static_cast<unsigned char>(b[j]);
        if (p < 0x80 && q < 0x80) {
            const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
            if (lower(p) != lower(q)) return lower(p) < lower(q);
            ++i, ++j;
            continue;
        }
        const char32_t x = foldCase(nextCodePoint(a, i));
        const char32_t y = foldCase(nextCodePoint(b, j));
        if (x != y) return x < y;
    }
    if (i < a.size() || j < b.size()) return j < b.size();
    return a < b;
}

// Greedy, going back only to the last `*`: each `*` gives up the earlier ones, so the work stays
// within name length times pattern length whatever the pattern.
bool matchesFolded(std::u32string_view name, std::u32string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starAt = std::u32string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        // The star first: a name may hold a "*" of its own, which must not use up the pattern's.
        if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n, ++p;
        } else if (starAt != std::u32string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

// A pattern folded once, to be matched against many names.
class FoldedPattern {
  public:
    explicit FoldedPattern(std::string_view pattern) : whole_(folded(pattern)) {
        if (whole_.ends_with(U".*")) stem_ = whole_.substr(0, whole_.size() - 2);
    }
    bool matches(std::string_view name) const {
        const std::u32string foldedName = folded(name);
        return matchesFolded(foldedName, whole_) || (stem_ && matchesFolded(foldedName, *stem_));
    }

  private:
    std::u32string whole_;
    // A pattern ending in ".*" also takes names without an extension.
    std::optional<std::u32string> stem_;
};

} // namespace

std::optional<std::pair<std::string, std::string>> refreshPatterns(std::string_view pattern) {
    static const std::array<std::pair<std::string_view, std::string_view>, 4> table{{
        {"*.txt", "*.*"},
        {"*.ini", "*.*"},
        {"*.asx", "*.*"},
        {"*.*", "*.txt"},
    }};
    for (const auto& [current, first] : table)
        if (pattern == current) return std::pair{std::string(first), std::string(current)};
    return std::nullopt;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    return FoldedPattern(pattern).matches(name);
}

void sortWithoutCase(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), lessWithoutCase);
}

namespace {

template <typename Keep>
std::optional<std::vector<std::string>> visibleEntries(const std::filesystem::path& folder, Keep keep) {
    auto entries = readFolderEntries(folder);
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (FolderEntry& entry : *entries)
        if (!entry.hidden && keep(entry)) names.push_back(std::move(entry.name));
    sortWithoutCase(names);
    return names;
}

} // namespace

std::optional<std::vector<std::string>> listFiles(const std::filesystem::path& folder,
                                                  std::string_view pattern) {
    const FoldedPattern folded(pattern);
    return visibleEntries(folder, [&](const FolderEntry& entry) {
        return entry.kind == FolderEntry::Kind::File && folded.matches(entry.name);
    });
}

std::optional<std::vector<std::string>> listSubfolders(const std::filesystem::path& folder) {
    return visibleEntries(folder,
                          [](const FolderEntry& entry) { return entry.kind == FolderEntry::Kind::Folder; });
}
