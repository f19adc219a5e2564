#pragma once

// Whole files in and out of a test's folder, byte for byte, in plain C++.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a regular file, or "<none>" where there is none to read. Read in one piece, since
// a suite may read a file of megabytes many times over.
inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return "<none>";
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void writeBytes(const std::filesystem::path& path, std::string_view data) {
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

// The names in a folder, hidden ones too, sorted.
inline std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes in runs, more of them than one system call takes and some empty, and what they make whole.
struct BytesInRuns {
    std::vector<std::string> parts;
    std::string whole;
    std::vector<std::string_view> runs() const { return {parts.begin(), parts.end()}; }
};
inline BytesInRuns manyRunsOfBytes() {
    BytesInRuns bytes;
    for (int i = 0; i < 3000; ++i)
        bytes.parts.push_back(i % 7 == 0 ? std::string()
                                         : std::to_string(i) + std::string(i % 50, 'x') + "\r\n");
    bytes.parts.push_back(std::string(3u << 20, 'y'));
    for (const std::string& part : bytes.parts)
        bytes.whole += part;
    return bytes;
}
