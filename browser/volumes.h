#pragma once

#include <string>
#include <vector>

// A drive: on Linux a mounted volume holding a real file system. Its root ends in the separator.
struct Volume {
    std::string root;
    std::string label;
};

std::vector<Volume> listVolumes();
