#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The refresh of the file list: the pattern to set first and the one to set back, or nothing for a
// pattern outside the table.
std::optional<std::pair<std::string, std::string>> refreshPatterns(std::string_view pattern);

// A file-name wildcard without regard to letter case: `*` any run of characters, `?` exactly one
// character (not one byte). A pattern ending in ".*" also takes names without an extension, so "*.*"
// is every file. Names and patterns are UTF-8; bytes that are not UTF-8 stand for themselves.
bool matchesPattern(std::string_view name, std::string_view pattern);

// Orders names without regard to letter case; names that differ only in case keep a fixed order.
void sortWithoutCase(std::vector<std::string>& names);

// The folder read once: the ordinary files (also through a link to one) that match the pattern, or
// the subfolders; without hidden or system entries, sorted without regard to case. Nothing when the
// folder cannot be read.
std::optional<std::vector<std::string>> listFiles(const std::filesystem::path& folder,
                                                  std::string_view pattern);
std::optional<std::vector<std::string>> listSubfolders(const std::filesystem::path& folder);
