#include "core/ini_file.h"

#include "core/ansi_codepage.h"

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Starts a double-byte character, whose second byte may look like an ASCII letter or "]".
bool isLeadByte(char c) {
    return isAnsiLeadByte(static_cast<unsigned char>(c));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (isLeadByte(a[i])) {
            if (a[i] != b[i] || (i + 1 < a.size() && a[i + 1] != b[i + 1])) return false;
            ++i;
        } else if (upperAscii(a[i]) != upperAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The first c that is a character of its own, not the second byte of a double-byte one.
std::size_t findCharacter(std::string_view text, char c) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == c) return i;
        if (isLeadByte(text[i])) ++i;
    }
    return std::string_view::npos;
}

// A lead byte at the very end would take the byte written after it as its second half.
bool endsInHalfCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isLeadByte(text[i]) && ++i == text.size()) return true;
    }
    return false;
}

struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0; // where the line break starts
    std::size_t end = 0;        // after the line break

    bool terminated() const { return end != contentEnd; }
};

// CR LF, LF and CR alone all end a line.
bool nextLine(std::string_view file, std::size_t& pos, Line& line) {
    if (pos >= file.size()) return false;
    line.begin = pos;
    std::size_t i = file.find_first_of("\r\n", pos);
    if (i == std::string_view::npos) {
        line.contentEnd = line.end = file.size();
    } else {
        line.contentEnd = i;
        line.end = (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') ? i + 2 : i + 1;
    }
    pos = line.end;
    return true;
}

std::size_t contentStart(std::string_view file) {
    return file.starts_with(byteOrderMark) ? byteOrderMark.size() : 0;
}

enum class LineKind { Blank, Section, Comment, Key };

struct ParsedLine {
    LineKind kind = LineKind::Blank;
    std::string_view name;
    std::string_view value;
};

// One pair of double or single quotes that encloses the whole value goes; any other quote stays.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

ParsedLine parseLine(std::string_view content) {
    std::string_view text = trimBlanks(content);
    if (text.empty()) return {};
    if (text.front() == '[') {
        std::string_view inside = text.substr(1);
        return {LineKind::Section, trimBlanks(inside.substr(0, findCharacter(inside, ']'))), {}};
    }
    if (text.front() == ';') return {LineKind::Comment, {}, {}};
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return {LineKind::Key, text, {}};
    return {LineKind::Key, trimBlanks(text.substr(0, equals)),
            withoutQuotes(trimBlanks(text.substr(equals + 1)))};
}

bool holdsLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

bool writableSection(std::string_view section) {
    return !section.empty() && !holdsLineBreakOrNul(section) && findCharacter(section, ']') == section.npos &&
           !endsInHalfCharacter(section);
}

bool writableKey(std::string_view key) {
    return !key.empty() && !holdsLineBreakOrNul(key) && key.find('=') == key.npos && key.front() != '[' &&
           key.front() != ';';
}

// Where a key stands in the file, as one scan finds it.
struct Place {
    bool sectionFound = false;
    // The key's line and what it holds, when the section has the key.
    bool keyFound = false;
    Line keyLine;
    ParsedLine key;
    // The section's last line that is not blank: its own line when it holds nothing else.
    Line lastFilled;
};

// Only the first section of the name counts, and in it the first key of the name.
Place findKey(std::string_view file, std::string_view section, std::string_view key) {
    Place place;
    std::size_t pos = contentStart(file);
    Line line;
    while (nextLine(file, pos, line)) {
        const ParsedLine parsed = parseLine(file.substr(line.begin, line.contentEnd - line.begin));
        if (parsed.kind == LineKind::Section) {
            if (place.sectionFound) break;
            place.sectionFound = sameName(parsed.name, section);
            place.lastFilled = line;
        } else if (place.sectionFound && parsed.kind == LineKind::Key && sameName(parsed.name, key)) {
            place.keyFound = true;
            place.keyLine = line;
            place.key = parsed;
            break;
        } else if (place.sectionFound && parsed.kind != LineKind::Blank) {
            place.lastFilled = line;
        }
    }
    return place;
}

} // namespace

std::string_view firstBytes(std::string_view value, std::size_t limit) {
    std::size_t i = 0;
    while (i < value.size()) {
        const std::size_t length = isLeadByte(value[i]) && i + 1 < value.size() ? 2 : 1;
        if (i + length > limit) break;
        i += length;
    }
    return value.substr(0, i);
}

std::string profileValue(std::string_view file, std::string_view section, std::string_view key) {
    const Place place = findKey(file, trimBlanks(section), trimBlanks(key));
    return place.keyFound ? std::string(place.key.value) : std::string();
}

std::optional<std::string> withProfileValue(std::string_view file, std::string_view section,
                                            std::string_view key, std::string_view value) {
    section = trimBlanks(section);
    key = trimBlanks(key);
    if (!writableSection(section) || !writableKey(key) || holdsLineBreakOrNul(value)) return std::nullopt;
    const Place place = findKey(file, section, key);

    std::string out;
    if (place.keyFound) {
        // The key keeps the spelling the file gives it; only its line changes.
        const std::string_view name = place.key.name;
        out.reserve(file.size() + name.size() + value.size() + 1);
        out.append(file.substr(0, place.keyLine.begin)).append(name).append("=").append(value);
        out.append(file.substr(place.keyLine.contentEnd));
        return out;
    }
    out.reserve(file.size() + section.size() + key.size() + value.size() + 8);
    if (!place.sectionFound) {
        out.append(file);
        if (file.size() > contentStart(file) && file.back() != '\r' && file.back() != '\n')
            out.append("\r\n");
        out.append("[").append(section).append("]\r\n").append(key).append("=").append(value).append("\r\n");
        return out;
    }
    out.append(file.substr(0, place.lastFilled.end));
    if (!place.lastFilled.terminated()) out.append("\r\n");
    out.append(key).append("=").append(value).append("\r\n").append(file.substr(place.lastFilled.end));
    return out;
}
