#include "core/backup_place.h"

#include <string>
#include <system_error>

#ifdef _WIN32
#include "core/win32_path.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

std::filesystem::path BackupPlace::path() const {
    if (!folder_) return name_;
    const std::filesystem::path folder = folder_->path();
    return folder.empty() ? std::filesystem::path() : folder / name_;
}

#ifdef _WIN32

// Every sharing mode: the folder held here may still be renamed, moved or removed by anyone.
HeldFolder::HeldFolder(const std::filesystem::path& folder)
    : handle_(std::make_unique<Handle>(openToQuery(folder))) {}

HeldFolder::~HeldFolder() = default;

namespace {

std::uint64_t wide(DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | low;
}

std::optional<FileStamp> stampOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO times;
    if (!GetFileInformationByHandle(file, &info) ||
        !GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
        return std::nullopt;
    return FileStamp{info.dwVolumeSerialNumber, wide(info.nFileIndexHigh, info.nFileIndexLow),
                     wide(info.nFileSizeHigh, info.nFileSizeLow),
                     static_cast<std::int64_t>(
                         wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
                     times.ChangeTime.QuadPart};
}

bool sameFile(const std::optional<FileStamp>& a, const std::optional<FileStamp>& b) {
    return a && b && a->device == b->device && a->file == b->file;
}

} // namespace

std::filesystem::path HeldFolder::path() const {
    if (!handle_->valid()) return {};
    const std::wstring named = finalPathOf(handle_->get());
    if (named.empty()) return {};
    const std::wstring name = usualPathForm(named);
    // Not every system names a renamed folder anew (Wine gives the name it was opened by): a folder
    // that has that name now is another one, and gets nothing.
    if (!sameFile(stampOf(handle_->get()), stampOf(name))) return {};
    return name;
}

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    const Handle file = openToQuery(path);
    if (!file.valid()) return std::nullopt;
    return stampOf(file.get());
}

#else

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#ifdef O_PATH
// Enough to name the folder, and possible on a folder that may not be listed.
constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

} // namespace

HeldFolder::HeldFolder(const std::filesystem::path& folder) : fd_(::open(folder.c_str(), folderFlags)) {
    std::error_code error;
    opened_ = std::filesystem::absolute(folder, error);
}

HeldFolder::~HeldFolder() {
    if (fd_ >= 0) ::close(fd_);
}

std::filesystem::path HeldFolder::path() const {
    struct stat held;
    if (fd_ < 0 || ::fstat(fd_, &held) != 0) return {};
    // The kernel knows the folder's name now (a removed one's ends in " (deleted)" and names
    // nothing); without /proc, the name it was opened by still names it where it was not renamed.
    std::error_code error;
    std::filesystem::path now = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd_), error);
    if (error) now = opened_;
    struct stat named;
    if (::stat(now.c_str(), &named) != 0 || !sameFile(named, held)) return {};
    return now;
}

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    const auto nanoseconds = [](const struct timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size), nanoseconds(info.st_mtim),
                     nanoseconds(info.st_ctim)};
}

#endif
