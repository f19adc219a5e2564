#include "core/folder_path.h"

#include <algorithm>

namespace {

// A path split into its root (empty for a relative path) and the folders below it.
struct RootAndRest {
    std::filesystem::path root;
    std::filesystem::path rest;
};

#ifdef _WIN32

bool isSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// A network path's root is "\\server\share\". MinGW's std::filesystem gives such a path no root
// name, and would make "\server" of it.
RootAndRest split(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    const bool twoSeparators =
        text.size() > 2 && isSeparator(text[0]) && isSeparator(text[1]) && !isSeparator(text[2]);
    const std::size_t serverEnd = twoSeparators ? text.find_first_of(L"\\/", 2) : std::wstring::npos;
    const std::size_t share =
        serverEnd == std::wstring::npos ? std::wstring::npos : text.find_first_not_of(L"\\/", serverEnd);
    if (share == std::wstring::npos) return {path.root_path(), path.relative_path()};
    const std::size_t shareEnd = std::min(text.find_first_of(L"\\/", share), text.size());
    return {L"\\\\" + text.substr(2, serverEnd - 2) + L"\\" + text.substr(share, shareEnd - share) + L"\\",
            text.substr(std::min(shareEnd + 1, text.size()))};
}

#else

RootAndRest split(const std::filesystem::path& path) {
    return {path.root_path(), path.relative_path()};
}

#endif

// Only Windows has roots that std::filesystem does not see.
bool isNetworkPath(const std::filesystem::path& path) {
    return split(path).root != path.root_path();
}

// A root is the one folder without a last part; every other folder drops a trailing separator.
std::filesystem::path held(std::filesystem::path path) {
    if (isNetworkPath(path)) {
        const RootAndRest parts = split(path);
        // ".." goes no higher than the share.
        const std::filesystem::path rest =
            (std::filesystem::path(u8"/") / parts.rest).lexically_normal().relative_path();
        path = parts.root / rest;
    } else {
        path = path.lexically_normal();
    }
#ifndef _WIN32
    // Linux takes "//" at the start for "/"; on Windows it begins a network path and stays.
    if (path.native().starts_with("//")) {
        const std::size_t rest = path.native().find_first_not_of('/');
        std::string single = "/";
        if (rest != std::string::npos) single.append(path.native(), rest);
        path = single;
    }
#endif
    if (!path.has_filename() && !split(path).rest.empty()) path = path.parent_path();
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
    if (!p.is_absolute() && !isNetworkPath(p)) {
        std::error_code error;
        p = std::filesystem::absolute(p, error);
        if (error) return {};
    }
    return pathText(held(p));
}

std::vector<std::string> folderChain(std::string_view folder) {
    const std::filesystem::path path = held(fsPath(folder));
    const RootAndRest parts = split(path);
    std::vector<std::string> chain;
    if (parts.root.empty()) return chain;
    std::filesystem::path step = parts.root;
    chain.push_back(pathText(step));
    for (const std::filesystem::path& part : parts.rest) {
        step /= part;
        chain.push_back(pathText(step));
    }
    return chain;
}

std::string folderName(std::string_view folder) {
    const std::filesystem::path path = held(fsPath(folder));
    return pathText(split(path).rest.empty() ? path : path.filename());
}

std::string subfolderPath(std::string_view folder, std::string_view name) {
    return pathText(held(fsPath(folder)) / fsPath(name));
}
