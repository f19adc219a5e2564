#include "core/safe_write.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <utility>

#ifdef _WIN32
#include "core/win32_path.h"

#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

void ReplaceCancel::cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (discard_) std::exchange(discard_, nullptr)();
}

bool ReplaceCancel::cancelled() const {
    const std::lock_guard lock(mutex_);
    return cancelled_;
}

// A replacement's side of its ReplaceCancel, if it has one. The temporary file, once made, is
// registered with it: a cancel removes it there and then, and the rename happens under the cancel's
// lock only while nothing has cancelled it. Without a ReplaceCancel the same steps simply run.
struct ReplaceCancelTurn {
    explicit ReplaceCancelTurn(ReplaceCancel* cancel) : cancel_(cancel) {}
    // Whatever ends the replacement early removes its temporary file.
    ~ReplaceCancelTurn() { discard(); }
    ReplaceCancelTurn(const ReplaceCancelTurn&) = delete;
    ReplaceCancelTurn& operator=(const ReplaceCancelTurn&) = delete;

    bool cancelled() const { return cancel_ && cancel_->cancelled(); }

    // Registers how to remove the temporary file just made; false, the file removed, when the
    // replacement was cancelled meanwhile.
    bool hold(std::function<void()> remove) {
        if (!cancel_) {
            discard_ = std::move(remove);
            return true;
        }
        const std::lock_guard lock(cancel_->mutex_);
        if (cancel_->cancelled_) {
            remove();
            return false;
        }
        cancel_->discard_ = std::move(remove);
        return true;
    }

    // Removes the temporary file, unless a cancel has already.
    void discard() {
        if (!cancel_) {
            if (discard_) std::exchange(discard_, nullptr)();
            return;
        }
        const std::lock_guard lock(cancel_->mutex_);
        if (cancel_->discard_) std::exchange(cancel_->discard_, nullptr)();
    }

    // The temporary file takes the target's place through rename, unless the replacement was
    // cancelled; a cancel waits until the rename is done. A failed rename removes the temporary file.
    bool takePlace(const std::function<bool()>& rename) {
        std::unique_lock<std::mutex> lock;
        std::function<void()>& registered = cancel_ ? cancel_->discard_ : discard_;
        if (cancel_) lock = std::unique_lock(cancel_->mutex_);
        if (!registered) return false;
        const bool done = rename();
        std::function<void()> discard = std::exchange(registered, nullptr);
        if (!done) discard();
        return done;
    }

  private:
    ReplaceCancel* cancel_;
    std::function<void()> discard_;
};

namespace {

// A short name of its own, so even a target whose name is as long as the file system allows gets
// a temporary file beside it. Saves and the backup writer's thread make names at once: each thread
// has its own engine.
std::string temporaryName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".nupeka-";
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

constexpr int temporaryAttempts = 100;

#ifdef _WIN32

class Handle {
  public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool close() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != 0;
    }

  private:
    HANDLE handle_;
};

// A writer that is told to stop does so within a few megabytes: a file removed while it is open
// leaves its folder only once it is closed where the file system cannot remove it at once.
bool writeAll(HANDLE file, std::string_view bytes, const ReplaceCancelTurn* turn = nullptr) {
    while (!bytes.empty()) {
        if (turn && turn->cancelled()) return false;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 4u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), ask, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

// The file a symbolic link leads to, in the long form the system names it with; the path itself when
// it leads nowhere yet.
std::filesystem::path followLinks(const std::filesystem::path& path) {
    Handle file(CreateFileW(win32Path(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.valid()) return path;
    const std::wstring final = finalPathOf(file.get());
    if (final.empty()) return path;
    return final;
}

bool writeInPlace(const std::filesystem::path& target, std::string_view bytes) {
    Handle file(CreateFileW(win32Path(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid() && GetFileType(file.get()) == FILE_TYPE_DISK && writeAll(file.get(), bytes) &&
           SetEndOfFile(file.get()) && FlushFileBuffers(file.get()) && file.close();
}

// The attributes that say how a file shows in the folder. The temporary file is hidden while it
// is written, so a save cut short leaves nothing in the file list; the file it becomes shows as the
// file it replaces did.
constexpr DWORD shownAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

void showAs(const std::wstring& file, DWORD attributes) {
    const DWORD now = GetFileAttributesW(file.c_str());
    if (now == INVALID_FILE_ATTRIBUTES || ((now ^ attributes) & shownAttributes) == 0) return;
    const DWORD shown = (now & ~shownAttributes) | (attributes & shownAttributes);
    SetFileAttributesW(file.c_str(), shown != 0 ? shown : FILE_ATTRIBUTE_NORMAL);
}

// Removes a file that another thread may still be writing: its name goes at once where the file
// system can do that (NTFS since Windows 10), and where it cannot, once the last handle is closed.
void removeNow(const std::wstring& file) {
    Handle handle(CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.valid()) return;
    // FileDispositionInfoEx, which MinGW's headers name only for a later _WIN32_WINNT than ours.
    constexpr auto dispositionEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    if (SetFileInformationByHandle(handle.get(), dispositionEx, &now, sizeof now)) return;
    FILE_DISPOSITION_INFO once{TRUE};
    SetFileInformationByHandle(handle.get(), FileDispositionInfo, &once, sizeof once);
}

} // namespace

bool replaceFileSafely(const std::filesystem::path& path, std::string_view bytes,
                       const ReplaceOptions& options) {
    if (path.empty() || path.native().find(L'\0') != std::wstring::npos) return false;
    if (options.cancel && options.cancel->cancelled()) return false;
    const std::filesystem::path target = followLinks(path);
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == L"." || name == L"..") return false;
    const std::wstring targetName = win32Path(target);
    WIN32_FILE_ATTRIBUTE_DATA old;
    const bool exists = GetFileAttributesExW(targetName.c_str(), GetFileExInfoStandard, &old) != 0;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    if (exists &&
        (old.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)))
        return false;

    const std::filesystem::path folder = target.parent_path();
    std::wstring temporary;
    ReplaceCancelTurn turn(options.cancel);
    HANDLE created = INVALID_HANDLE_VALUE;
    DWORD createError = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < temporaryAttempts && createError == ERROR_FILE_EXISTS; ++attempt) {
        temporary = win32Path(folder / temporaryName());
        // Shared for deletion, so that a cancel on another thread can remove it while it is written.
        created = CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
        createError = created != INVALID_HANDLE_VALUE ? ERROR_SUCCESS : GetLastError();
    }
    Handle file(created);
    // Nothing was begun, so a cancel still stops an in-place write; once it runs, it runs.
    if (!file.valid())
        return exists && createError == ERROR_ACCESS_DENIED && options.mayWriteInPlace && !turn.cancelled() &&
               writeInPlace(target, bytes);
    if (!turn.hold([temporary] { removeNow(temporary); })) return false;

    bool written = writeAll(file.get(), bytes, &turn);
    // The saved file keeps the replaced one's creation time, where the file system keeps one.
    if (written && exists) SetFileTime(file.get(), &old.ftCreationTime, nullptr, nullptr);
    written = written && FlushFileBuffers(file.get());
    written = file.close() && written;
    if (!written) {
        turn.discard();
        return false;
    }
    // Shown as the file it replaces, or as any new file, just before it takes that file's place: one
    // rename, so that the earlier file or the new one is there at every moment.
    return turn.takePlace([&] {
        showAs(temporary, exists ? old.dwFileAttributes : FILE_ATTRIBUTE_ARCHIVE);
        const DWORD replace = exists ? MOVEFILE_REPLACE_EXISTING : 0;
        return MoveFileExW(temporary.c_str(), targetName.c_str(), replace | MOVEFILE_WRITE_THROUGH) != 0;
    });
}

#else

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (valid()) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd) {
        if (valid()) ::close(fd_);
        fd_ = fd;
    }
    // Some file systems report a failed write only here.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

// A short write is followed by another, which reports why (a full disk: ENOSPC).
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), 1u << 30));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The kernel's protected-symlinks rule, which it applies to a plain open() but not to links we
// resolve ourselves: in a sticky folder that anyone may write (/tmp, a shared work folder), anyone
// may have planted a link, so only ours or the folder owner's is followed there. The folder is the
// one the link was read from, asked through its own handle.
bool mayFollow(int folder, const struct stat& link) {
    struct stat info;
    if (::fstat(folder, &info) != 0) return false;
    const bool shared = (info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

// A path cut at its last separator into the folder ("." when it names none) and the name.
struct PathParts {
    std::string folder;
    std::string name;
};

PathParts split(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool isFileName(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

// The file a replacement writes: a name in a folder held open, and what is there now.
struct Target {
    FileDescriptor folder{-1};
    std::string name;
    bool exists = false;
    struct stat info = {};
};

// Walks the chain of symbolic links that starts at path to the file it leads to, which need not
// exist yet; false when a link of the chain may not be followed. Each step is taken from the handle
// of the folder the step before was found in, and a link is checked and read through a handle of
// its own, so the link checked is the link followed and the folder checked is the folder written
// to, whatever is renamed meanwhile. The folders named in a path or a link are found by the kernel.
bool findTarget(const std::string& path, Target& target) {
    PathParts parts = split(path);
    target.folder.reset(::open(parts.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    // As many links as the kernel follows in one path.
    for (int hops = 0; hops <= 40; ++hops) {
        if (!isFileName(parts.name) || !target.folder.valid()) return false;
        target.name = parts.name;
        const FileDescriptor entry(
            ::openat(target.folder.get(), parts.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry.valid()) return errno == ENOENT;
        if (::fstat(entry.get(), &target.info) != 0) return false;
        target.exists = true;
        if (!S_ISLNK(target.info.st_mode)) return true;
        if (!mayFollow(target.folder.get(), target.info)) return false;
        std::string link(PATH_MAX, '\0');
        const ssize_t size = ::readlinkat(entry.get(), "", link.data(), link.size());
        if (size <= 0 || static_cast<std::size_t>(size) >= link.size()) return false;
        link.resize(static_cast<std::size_t>(size));
        target.exists = false;
        parts = split(link);
        // A link's relative target starts from the folder the link is in.
        target.folder.reset(
            ::openat(target.folder.get(), parts.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return false;
}

bool mayReplace(int folder, const char* name, const struct stat& old) {
    // Without any write bit the file is read-only, for root too.
    return S_ISREG(old.st_mode) && (old.st_mode & 0222) != 0 &&
           ::faccessat(folder, name, W_OK, AT_EACCESS) == 0;
}

// Someone else's file, written through its group or other permission, becomes ours; it keeps its
// group where we may give it that.
bool keepOwner(int fd, const struct stat& old) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// The new file takes the old one's place, so it takes its owner (where it may) and mode too. The
// owner goes first, since a change of owner clears the set-user-ID bit.
bool keepOwnerAndMode(int fd, const struct stat& old) {
    keepOwner(fd, old);
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

int createTemporary(int folder, mode_t mode, std::string& name) {
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt) {
        name = temporaryName();
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// A failed claim of room may have left the file longer than it was.
bool restoreSize(int fd, off_t size) {
    return ::ftruncate(fd, size) == 0;
}

bool writeInPlace(int folder, const char* name, const struct stat& old, std::string_view bytes) {
    FileDescriptor file(::openat(folder, name, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    struct stat now;
    if (!file.valid() || ::fstat(file.get(), &now) != 0 || now.st_dev != old.st_dev ||
        now.st_ino != old.st_ino)
        return false;
    // Claims the room first, so a full disk stops the save before any of the old text is overwritten.
    if (static_cast<std::uintmax_t>(now.st_size) < bytes.size() &&
        ::fallocate(file.get(), 0, 0, static_cast<off_t>(bytes.size())) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        restoreSize(file.get(), now.st_size);
        return false;
    }
    return writeAll(file.get(), bytes) && ::ftruncate(file.get(), static_cast<off_t>(bytes.size())) == 0 &&
           ::fsync(file.get()) == 0 && file.close();
}

} // namespace

bool replaceFileSafely(const std::filesystem::path& path, std::string_view bytes,
                       const ReplaceOptions& options) {
    // A NUL would end the name early and save over some other file.
    if (path.empty() || path.native().find('\0') != std::string::npos) return false;
    if (options.cancel && options.cancel->cancelled()) return false;
    Target target;
    if (!findTarget(path.native(), target)) return false;
    const int folder = target.folder.get();
    const char* const name = target.name.c_str();
    const bool exists = target.exists;
    if (exists && !mayReplace(folder, name, target.info)) return false;

    std::string temporary;
    // Declared after the folder and the name it removes, so that it ends before them.
    ReplaceCancelTurn turn(options.cancel);
    // Private while it is written when it replaces a file; a new file gets the usual mode.
    FileDescriptor file(createTemporary(folder, exists ? 0600 : 0666, temporary));
    if (!file.valid()) {
        const bool closedFolder = errno == EACCES || errno == EPERM;
        // Nothing was begun, so a cancel still stops an in-place write; once it runs, it runs.
        return exists && closedFolder && options.mayWriteInPlace && !turn.cancelled() &&
               writeInPlace(folder, name, target.info, bytes);
    }
    if (!turn.hold([folder, &temporary] { ::unlinkat(folder, temporary.c_str(), 0); })) return false;

    bool written = writeAll(file.get(), bytes) && (!exists || keepOwnerAndMode(file.get(), target.info)) &&
                   ::fsync(file.get()) == 0;
    written = file.close() && written;
    if (!written) {
        turn.discard();
        return false;
    }
    if (!turn.takePlace([&] { return ::renameat(folder, temporary.c_str(), folder, name) == 0; }))
        return false;
    // Makes the rename itself last; the new file is in place whatever this reports. The folder was
    // opened to be walked, not read.
    const FileDescriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.valid()) ::fsync(readable.get());
    return true;
}

#endif
