#pragma once

// Measurements that need a process of their own: start-up, and the memory a load leaves behind.
// The benchmark program starts itself again with --probe=<kind>; the child prints one reading.

#include <filesystem>
#include <string>

namespace bench {

struct ProbeOptions {
    std::string kind; // "bare-window", "main-window" or "rss"
    std::filesystem::path documents;
    std::filesystem::path scratch;
    int megabytes = 0;
};

// Runs in the child; returns its exit status.
int runProbe(int argc, char* argv[], const ProbeOptions& options);

} // namespace bench
