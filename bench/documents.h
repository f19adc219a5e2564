#pragma once

// What the document generator and the benchmarks agree on.

#include <string_view>

namespace bench {

// The generated documents: document_<megabytes>mb.txt, each just under that many MiB.
inline constexpr int documentSizesMb[] = {1, 10, 50};

// The last line of every document holds this word, and nothing before it does.
inline constexpr std::u16string_view wordAtEnd = u"終端検索語";
// Never in a document: the generator writes no Latin capitals in full width. It starts with a common
// hiragana, so the search meets many false starts.
inline constexpr std::u16string_view missingWord = u"のＺ";

} // namespace bench
