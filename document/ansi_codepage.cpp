#include "document/ansi_codepage.h"
std::u16string decodeAnsi(std::string_view bytes) { return std::u16string(bytes.begin(), bytes.end()); }
std::string encodeAnsi(std::u16string_view text) { return std::string(text.begin(), text.end()); }
