#pragma once

// What the document generator and the benchmarks agree on.

#include "core/file_encoding.h"

#include <string>
#include <string_view>

namespace bench {

// The generated documents: document_<megabytes>mb.txt, each just under that many MiB, in code page
// 932; beside them the same texts as UTF-8 without a mark (document_<megabytes>mb_utf8.txt) and as
// UTF-16LE with one (document_<megabytes>mb_utf16.txt), which are larger.
inline constexpr int documentSizesMb[] = {1, 10, 50};
// One larger document, in code page 932 only, for the window's silence during a load and a save.
inline constexpr int largestDocumentMb = 100;
inline constexpr FileEncoding documentEncodings[] = {FileEncoding::codePage932, FileEncoding::utf8,
                                                     FileEncoding::utf16LeWithBom};

// The file name make_documents gives a document.
inline std::string documentFileName(int megabytes, FileEncoding encoding = FileEncoding::codePage932) {
    const char* suffix = encoding == FileEncoding::utf8             ? "_utf8"
                         : encoding == FileEncoding::utf16LeWithBom ? "_utf16"
                                                                    : "";
    return "document_" + std::to_string(megabytes) + "mb" + suffix + ".txt";
}

// The last line of every document holds this word, and nothing before it does.
inline constexpr std::u16string_view wordAtEnd = u"終端検索語";
// Never in a document: the generator writes no Latin capitals in full width. It starts with a common
// hiragana, so the search meets many false starts.
inline constexpr std::u16string_view missingWord = u"のＺ";

} // namespace bench
