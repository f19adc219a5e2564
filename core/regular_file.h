#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What reading a file gave: its bytes, or why there are none.
struct RegularFileBytes {
    enum class Outcome { read, missing, refused };
    Outcome outcome = Outcome::refused;
    std::string bytes;
};

// The whole of a regular file of at most limit bytes. Missing when nothing is at the path or a folder
// on the way is missing. Refused for a folder, a device, a FIFO or a socket (which could block or
// never end), a file that cannot be opened, and a file larger than limit, also one that grows past
// it while it is read; such a file is refused before any of it is read.
RegularFileBytes readRegularFile(const std::filesystem::path& path, std::uintmax_t limit);
