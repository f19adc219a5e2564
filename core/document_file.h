#pragma once

#include "core/file_encoding.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A larger file is refused rather than read, so a huge file cannot exhaust the editor's memory.
inline constexpr std::uintmax_t maxDocumentFileBytes = std::uintmax_t{256} << 20;

// A document as a file gives it: its text, every line followed by CR LF, and the encoding the file
// is in, which a save writes it in again.
struct DocumentFile {
    std::u16string text;
    FileEncoding encoding = FileEncoding::codePage932;
};

// Reads a document file in the encoding detectFileEncoding finds. A line ends at CR LF or at a CR
// alone; an LF alone stays inside its line; the same in every encoding, applied to its characters.
// Regular files only; nothing when the file cannot be read.
std::optional<DocumentFile> readDocument(const std::filesystem::path& path);
// readDocument's text.
std::optional<std::u16string> readDocumentFile(const std::filesystem::path& path);

// What a file of these bytes reads as (readDocument without the file).
DocumentFile documentFile(std::string_view bytes);
// The document text of these bytes: in the encoding given, after its byte-order mark, or in the one
// detectFileEncoding finds.
std::u16string documentFileText(std::string_view bytes, FileEncoding encoding);
std::u16string documentFileText(std::string_view bytes);

// The text in the encoding, without a byte-order mark or the closing line end; true when a
// character was written as "?" (code page 932 alone cannot hold them all).
bool appendInEncoding(std::string& out, std::u16string_view text, FileEncoding encoding);
// The bytes of a document file: the byte-order mark where the encoding has one, the text, then one
// CR LF.
std::string documentFileBytes(std::u16string_view text, FileEncoding encoding = FileEncoding::codePage932);

class FileForm;

// Saves a document's file form over path, as the save command does: in the file's write turn, so a
// backup of the same file being written ends first; replaced safely (replaceFileSafely); and, once
// in place, marked as landed, so that no backup taken before it is written over it. False when it
// could not.
bool saveDocument(const std::filesystem::path& path, const FileForm& form);

// saveDocument for the file form of text: documentFileBytes(text, encoding).
bool writeDocumentFile(const std::filesystem::path& path, std::u16string_view text,
                       FileEncoding encoding = FileEncoding::codePage932);
