#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The one reader of a settings value: the value of strKeyName in section strSecName of the INI
// file strIniPath, at most its first 255 bytes in the code page. Empty when the file, the section
// or the key is missing, and when the file cannot be read: a folder, a device, or a file far too
// big to be settings.
std::u16string GetIni(std::u16string_view strSecName, std::u16string_view strKeyName,
                      std::u16string_view strIniPath);

// The one writer: stores strData under strKeyName in section strSecName of strIniPath, creating the
// file if needed. Nonzero when the value was written, 0 when it could not be; a failed write leaves
// the file as it was, or no file at all.
std::int32_t SetIni(std::u16string_view strSecName, std::u16string_view strKeyName,
                    std::u16string_view strData, std::u16string_view strIniPath);
