#pragma once

#include <optional>
#include <string>
#include <string_view>

// INI text in code page 932 bytes, read and written as the Windows private-profile functions do.
// Lines end in CR LF, LF or CR; a UTF-8 byte-order mark at the start is skipped. Section and key
// names match without regard to ASCII letter case and with the blanks around them ignored. Only
// the first section of a name is searched, and in it the first key of a name counts. A line that
// starts with ";" is a comment; there are no comments after a value.

// The value of key in section: the text after the key's "=", without the blanks around it and
// without one pair of quotes, double or single, that encloses all of it ('1500' reads as 1500; a
// lone quote and quotes inside the value stay). Empty when the section or key is missing, or when
// the key's line has no "=".
std::string profileValue(std::string_view file, std::string_view section, std::string_view key);

// The file with key set to value in section. An existing key gets the new value on its own line,
// under the name as the file spells it ("check=1" becomes "check=0"); a new key goes after the last
// line of its section that is not blank; a new section goes at the end of the file. Every other line
// stays as it was, byte for byte, and new lines end in CR LF.
// Nothing when the names or the value cannot be written as such: a line break or NUL anywhere, an
// empty name, a "]" in the section name, a "=" in the key or a key that would read as a section or
// a comment.
std::optional<std::string> withProfileValue(std::string_view file, std::string_view section,
                                            std::string_view key, std::string_view value);

// At most the first limit bytes of value, never ending in the first half of a double-byte character.
std::string_view firstBytes(std::string_view value, std::size_t limit);
