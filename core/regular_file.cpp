#include "core/regular_file.h"

#include <algorithm>

#ifdef _WIN32
#include "core/win32_path.h"

#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using Outcome = RegularFileBytes::Outcome;

// Grows bytes until the file's end; fails past the size limit, since the file may grow while it is
// read or report no size at all.
template <class ReadSome>
bool readToEnd(std::string& bytes, std::size_t expected, std::size_t limit, ReadSome readSome) {
    // One byte more than the file holds, so the end shows without growing the buffer.
    bytes.resize(std::min(expected, limit) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used > limit) return false;
            bytes.resize(std::min(used * 2 + 4096, limit + 1));
        }
        const long got = readSome(bytes.data() + used, bytes.size() - used);
        if (got < 0) return false;
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    if (used > limit) return false;
    bytes.resize(used);
    return true;
}

} // namespace

#ifdef _WIN32

RegularFileBytes readRegularFile(const std::filesystem::path& path, std::uintmax_t limit) {
    RegularFileBytes result;
    const std::wstring& name = path.native();
    if (name.empty() || name.find(L'\0') != std::wstring::npos) return result;
    // Closed however the read ends, a failed allocation included.
    const Handle opened(CreateFileW(win32Path(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    const HANDLE file = opened.get();
    if (!opened.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) result.outcome = Outcome::missing;
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size;
    // Consoles, pipes and devices are no regular files.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileSizeEx(file, &size) &&
        size.QuadPart >= 0 && static_cast<std::uintmax_t>(size.QuadPart) <= limit) {
        const bool read =
            readToEnd(result.bytes, static_cast<std::size_t>(size.QuadPart), static_cast<std::size_t>(limit),
                      [&](char* to, std::size_t room) {
                          DWORD got = 0;
                          const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
                          return ReadFile(file, to, ask, &got, nullptr) ? static_cast<long>(got) : -1L;
                      });
        if (read) result.outcome = Outcome::read;
    }
    if (result.outcome != Outcome::read) result.bytes = std::string();
    return result;
}

#else

RegularFileBytes readRegularFile(const std::filesystem::path& path, std::uintmax_t limit) {
    RegularFileBytes result;
    const std::string& name = path.native();
    // open() would stop at a NUL and read some other file.
    if (name.empty() || name.find('\0') != std::string::npos) return result;
    // Non-blocking, so opening a FIFO without a writer returns at once and fstat can refuse it.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) result.outcome = Outcome::missing;
        return result;
    }
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0 &&
        static_cast<std::uintmax_t>(info.st_size) <= limit) {
        const bool read = readToEnd(result.bytes, static_cast<std::size_t>(info.st_size),
                                    static_cast<std::size_t>(limit), [&](char* to, std::size_t room) {
                                        for (;;) {
                                            const ssize_t got =
                                                ::read(fd, to, std::min<std::size_t>(room, 1u << 30));
                                            if (got >= 0 || errno != EINTR) return static_cast<long>(got);
                                        }
                                    });
        if (read) result.outcome = Outcome::read;
    }
    ::close(fd);
    if (result.outcome != Outcome::read) result.bytes = std::string();
    return result;
}

#endif
