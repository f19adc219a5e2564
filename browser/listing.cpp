#include "browser/listing.h"
std::optional<std::pair<std::string, std::string>> refreshPatterns(std::string_view) { return std::nullopt; }
