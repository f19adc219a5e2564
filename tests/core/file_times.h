#pragma once

// A file written in place behind its modification time's back, as `touch -r` after an edit leaves
// it: the size and the modification time are what they were, and only the change time tells.

#include <filesystem>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// Writes bytes over the start of the file and gives it back its access and modification times,
// to the nanosecond; false where any of it failed.
inline bool overwriteKeepingTimes(const std::filesystem::path& path, std::string_view bytes) {
#ifdef _WIN32
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME accessed{}, written{};
    DWORD done = 0;
    const bool ok = GetFileTime(file, nullptr, &accessed, &written) &&
                    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                    done == bytes.size() && FlushFileBuffers(file) &&
                    SetFileTime(file, nullptr, &accessed, &written);
    return CloseHandle(file) && ok;
#else
    struct stat before = {};
    if (::stat(path.c_str(), &before) != 0) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    if (::close(fd) != 0 || !written) return false;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    struct stat after = {};
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 && ::stat(path.c_str(), &after) == 0 &&
           after.st_size == before.st_size && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
#endif
}
