#include "document/safe_write.h"
bool replaceFileSafely(const std::filesystem::path&, std::string_view) { return false; }
