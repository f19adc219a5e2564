#pragma once

#include <filesystem>
#include <string_view>

// Replaces the file at path with bytes so that a failure leaves the earlier file as it was.
bool replaceFileSafely(const std::filesystem::path& path, std::string_view bytes);
