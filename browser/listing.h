#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// The refresh of the file list: the pattern to set first and the one to set back, or nothing for a
// pattern outside the table.
std::optional<std::pair<std::string, std::string>> refreshPatterns(std::string_view pattern);
