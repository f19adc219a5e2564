#include "core/folder_entries.h"

#ifdef _WIN32

#include "core/win32_path.h"

#include <windows.h>

namespace {

std::string utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace

std::optional<std::vector<FolderEntry>> readFolderEntries(const std::filesystem::path& folder) {
    // An empty path would ask for "*", the current directory; it names no folder, as on Linux.
    if (folder.empty()) return std::nullopt;
    const std::wstring query = win32Path(folder / L"*");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW(query.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? std::optional(std::vector<FolderEntry>{})
                                                      : std::nullopt;
    std::vector<FolderEntry> entries;
    do {
        const std::wstring_view name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const DWORD attributes = data.dwFileAttributes;
        const auto kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FolderEntry::Kind::Folder
                          : (attributes & FILE_ATTRIBUTE_DEVICE)  ? FolderEntry::Kind::Other
                                                                  : FolderEntry::Kind::File;
        const bool hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
        entries.push_back({utf8(data.cFileName), kind, hidden});
    } while (FindNextFileW(find, &data));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(find);
    if (!complete) return std::nullopt;
    return entries;
}

#else

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

std::optional<std::vector<FolderEntry>> readFolderEntries(const std::filesystem::path& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::vector<FolderEntry> entries;
    bool complete = true;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            complete = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        auto kind = FolderEntry::Kind::Other;
        if (entry->d_type == DT_REG) {
            kind = FolderEntry::Kind::File;
        } else if (entry->d_type == DT_DIR) {
            kind = FolderEntry::Kind::Folder;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // Only links, and file systems that do not tell the type, cost a look at the target.
            struct stat target;
            if (fstatat(dirfd(dir), entry->d_name, &target, 0) == 0)
                kind = S_ISREG(target.st_mode)   ? FolderEntry::Kind::File
                       : S_ISDIR(target.st_mode) ? FolderEntry::Kind::Folder
                                                 : FolderEntry::Kind::Other;
        }
        entries.push_back({std::string(name), kind, name.front() == '.'});
    }
    closedir(dir);
    if (!complete) return std::nullopt;
    return entries;
}

#endif
