#pragma once

#include <string>
#include <string_view>

// The system's ANSI code page (932 here). Decoding never fails: bytes that are not valid in the code
// page come back as characters that encodeAnsi turns into the same bytes again.
std::u16string decodeAnsi(std::string_view bytes);
// Characters the code page cannot hold become "?", never a look-alike.
std::string encodeAnsi(std::u16string_view text);
