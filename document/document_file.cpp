#include "document/document_file.h"
#include "document/ansi_codepage.h"
#include "document/safe_write.h"
std::optional<std::u16string> readDocumentFile(const std::filesystem::path&) { return std::nullopt; }
std::string documentFileBytes(std::u16string_view text) { return encodeAnsi(text) + "\r\n"; }
bool writeDocumentFile(const std::filesystem::path& path, std::u16string_view text)
{
    return replaceFileSafely(path, documentFileBytes(text));
}
