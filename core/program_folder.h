#pragma once

#include <filesystem>

// The folder that holds the program file.
std::filesystem::path programFileFolder();
