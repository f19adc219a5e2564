#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One entry of a folder as the platform reports it.
struct FolderEntry {
    enum class Kind { File, Folder, Other };
    std::string name; // UTF-8
    Kind kind;        // what a link leads to; a broken link is Other
    bool hidden;      // a dot file here, the hidden or system attribute on Windows
};

// Every entry but "." and "..", read in one pass. Nothing when the folder cannot be read.
std::optional<std::vector<FolderEntry>> readFolderEntries(const std::filesystem::path& folder);
