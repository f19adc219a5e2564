#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Folder paths as the lists hold them: UTF-8 text, absolute, without "." or ".." parts, a root with
// its trailing separator and every other folder without one.

// The held form of a path; a relative one is taken from the process's current directory. Empty for
// an empty path.
std::string folderPath(std::string_view path);
// The folders from the root down to the folder itself, in held form.
std::vector<std::string> folderChain(std::string_view folder);
// The last part of a folder's path; a root is its own name.
std::string folderName(std::string_view folder);
std::string subfolderPath(std::string_view folder, std::string_view name);

std::filesystem::path fsPath(std::string_view text);
std::string pathText(const std::filesystem::path& path);
