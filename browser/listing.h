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

// What the lists show of one folder: the ordinary files (also through a link to one) and the
// subfolders, without hidden or system entries, each sorted without regard to case.
struct FolderListing {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// Reads the folder once. Nothing when it cannot be read.
std::optional<FolderListing> listFolder(const std::filesystem::path& folder);

// The files that match the pattern, in the order given.
std::vector<std::string> matchingFiles(const std::vector<std::string>& files, std::string_view pattern);
