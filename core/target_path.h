#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The current folder and the file name box joined by one separator, unless the folder already ends
// in one. The name is used as it is.
std::u16string targetPath(std::u16string_view folder, std::u16string_view name);

// The file system's form of a path held as text.
std::filesystem::path nativePath(std::u16string_view path);
