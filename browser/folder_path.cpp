#include "browser/folder_path.h"

namespace {

// A root is the one folder without a last part; every other folder drops a trailing separator.
std::filesystem::path held(std::filesystem::path path) {
    path = path.lexically_normal();
#ifndef _WIN32
    // Linux takes "//" at the start for "/"; on Windows it begins a network path and stays.
    if (path.native().starts_with("//")) {
        const std::size_t rest = path.native().find_first_not_of('/');
        path = "/" + (rest == std::string::npos ? std::string() : path.native().substr(rest));
    }
#endif
    if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

} // namespace

std::filesystem::path fsPath(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string folderPath(std::string_view path) {
    if (path.empty()) return {};
    std::filesystem::path p = fsPath(path);
    if (!p.is_absolute()) {
        std::error_code error;
        p = std::filesystem::absolute(p, error);
        if (error) return {};
    }
    return pathText(held(p));
}

std::vector<std::string> folderChain(std::string_view folder) {
    const std::filesystem::path path = held(fsPath(folder));
    std::vector<std::string> chain;
    if (!path.has_root_path()) return chain;
    std::filesystem::path step = path.root_path();
    chain.push_back(pathText(step));
    for (const std::filesystem::path& part : path.relative_path()) {
        step /= part;
        chain.push_back(pathText(step));
    }
    return chain;
}

std::string folderName(std::string_view folder) {
    const std::filesystem::path path = held(fsPath(folder));
    return pathText(path.has_filename() ? path.filename() : path);
}

std::string subfolderPath(std::string_view folder, std::string_view name) {
    return pathText(held(fsPath(folder)) / fsPath(name));
}
