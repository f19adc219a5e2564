#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A larger file is refused rather than read, so a huge file cannot exhaust the editor's memory.
inline constexpr std::uintmax_t maxDocumentFileBytes = std::uintmax_t{256} << 20;

// Reads a document file: every line followed by CR LF. A line ends at CR LF or at a CR alone; an LF
// alone stays inside its line. Regular files only; nothing when the file cannot be read.
std::optional<std::u16string> readDocumentFile(const std::filesystem::path& path);

// The document text that a file of these bytes reads as (readDocumentFile without the file).
std::u16string documentFileText(std::string_view bytes);

// The bytes of a document file: the text in the code page, then one CR LF.
std::string documentFileBytes(std::u16string_view text);

class FileForm;

// Saves a document's file form over path, as the save command does: in the file's write turn, so a
// backup of the same file being written ends first; replaced safely (replaceFileSafely); and, once
// in place, marked as landed, so that no backup taken before it is written over it. False when it
// could not.
bool saveDocument(const std::filesystem::path& path, const FileForm& form);

// saveDocument for the file form of text: documentFileBytes(text).
bool writeDocumentFile(const std::filesystem::path& path, std::u16string_view text);
