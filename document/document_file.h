#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Reads a document file: every line followed by CR LF. A line ends at CR LF or at a CR alone; an LF
// alone stays inside its line. Regular files only; nothing when the file cannot be read.
std::optional<std::u16string> readDocumentFile(const std::filesystem::path& path);

// The bytes of a document file: the text in the code page, then one CR LF.
std::string documentFileBytes(std::u16string_view text);

// Writes documentFileBytes(text) over path safely; false when it could not.
bool writeDocumentFile(const std::filesystem::path& path, std::u16string_view text);
