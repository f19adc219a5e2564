// The safe writer on POSIX systems; the Windows form is safe_write_windows.cpp, the part both
// share safe_write.cpp.
#include "core/safe_write.h"

#include "core/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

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
    void release() { fd_ = -1; }

  private:
    int fd_;
};

// The runs as they are, up to IOV_MAX of them in one writev. A short write is followed by another
// from where it ended, which reports why (a full disk: ENOSPC).
bool writeAll(int fd, const BytesToWrite& bytes) {
    constexpr std::size_t mostInOne = 1u << 30;
    std::vector<iovec> runs;
    runs.reserve(bytes.runs().size());
    for (std::string_view run : bytes.runs())
        for (; !run.empty(); run.remove_prefix(std::min(run.size(), mostInOne)))
            runs.push_back({const_cast<char*>(run.data()), std::min(run.size(), mostInOne)});
    for (std::size_t next = 0; next < runs.size();) {
        const int count = static_cast<int>(std::min<std::size_t>(runs.size() - next, IOV_MAX));
        ssize_t written = ::writev(fd, runs.data() + next, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        for (; next < runs.size() && static_cast<std::size_t>(written) >= runs[next].iov_len; ++next)
            written -= static_cast<ssize_t>(runs[next].iov_len);
        if (written > 0) {
            runs[next].iov_base = static_cast<char*>(runs[next].iov_base) + written;
            runs[next].iov_len -= static_cast<std::size_t>(written);
        }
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

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds its temporary file locked from just after it is made until it has taken the
// target's place or is gone, so that whoever clears away what killed writers left (below) can tell
// a file still being written, by this process or another, from one whose writer is dead: a dead
// writer's lock went with it. The lock belongs to the open file, not to the process, so it holds
// against the other threads of this process too.
enum class Claim { held, unheld, lost };

// Locks the temporary file just made as fd, named name; lost when someone clearing leftovers took it
// first, and unheld where the file system has no locks (where nobody clears leftovers either).
Claim claimTemporary(int folder, const std::string& name, int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Claim::lost : Claim::unheld;
    // Taken meanwhile, and removed, by one that found it unlocked in the moment it was made.
    struct stat made, named;
    if (::fstat(fd, &made) != 0 || ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !sameFile(made, named))
        return Claim::lost;
    return Claim::held;
}

// Makes and claims a temporary file in folder; lock keeps it locked after the file's own descriptor
// is closed. On failure, errno tells why no file could be made.
int createTemporary(int folder, mode_t mode, std::string& name, FileDescriptor& lock) {
    for (int attempt = 0; attempt < temporaryAttempts; ++attempt) {
        name = temporaryName();
        FileDescriptor fd(
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return -1;
        }
        const Claim claim = claimTemporary(folder, name, fd.get());
        // The one that took it removes it.
        if (claim == Claim::lost) continue;
        if (claim == Claim::held) {
            lock.reset(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
            if (!lock.valid()) {
                const int error = errno;
                ::unlinkat(folder, name.c_str(), 0);
                errno = error;
                return -1;
            }
        }
        const int made = fd.get();
        fd.release();
        return made;
    }
    return -1;
}

// Removes the temporary file name in folder where no writer holds it: its writer was killed. The
// name is looked at again once the file is locked, since a writer that ended meanwhile renamed it
// away or removed it, and a file of that name now may be another writer's.
void removeIfLeftOver(int folder, const std::string& name) {
    const FileDescriptor file(
        ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened, named;
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return;
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(opened, named)) return;
    ::unlinkat(folder, name.c_str(), 0);
}

// What killed writes left in folder: hidden temporary files that nobody will rename or remove.
void removeLeftovers(int folder) {
    try {
        std::vector<std::string> names;
        {
            const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (listed < 0) return;
            const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listed), ::closedir);
            if (!entries) {
                ::close(listed);
                return;
            }
            while (const dirent* entry = ::readdir(entries.get()))
                if (isTemporaryName(std::string_view(entry->d_name))) names.emplace_back(entry->d_name);
        }
        for (const std::string& name : names)
            removeIfLeftOver(folder, name);
    } catch (const std::exception&) {
        // No memory for the names: they stay until the next write.
    }
}

// A failed claim of room may have left the file longer than it was.
bool restoreSize(int fd, off_t size) {
    return ::ftruncate(fd, size) == 0;
}

bool writeInPlace(int folder, const char* name, const struct stat& old, const BytesToWrite& bytes) {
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

bool replaceFileSafely(const std::filesystem::path& path, const BytesToWrite& bytes,
                       const ReplaceOptions& options) {
    // A NUL would end the name early and save over some other file.
    if (path.empty() || path.native().find('\0') != std::string::npos) return false;
    // The replacement's own cancel where the caller gave none: one way through either way.
    ReplaceCancel unshared;
    ReplaceCancel& cancel = options.cancel ? *options.cancel : unshared;
    if (cancel.cancelled()) return false;
    Target target;
    if (!findTarget(path.native(), target)) return false;
    const int folder = target.folder.get();
    const char* const name = target.name.c_str();
    const bool exists = target.exists;
    if (exists && !mayReplace(folder, name, target.info)) return false;

    std::string temporary;
    // Holds the temporary file's lock until it has taken the target's place or is removed.
    FileDescriptor lock(-1);
    // Declared after the folder and the name it removes, so that it ends before them.
    TemporaryFile temporaryFile(cancel);
    // Private while it is written when it replaces a file; a new file gets the usual mode.
    FileDescriptor file(createTemporary(folder, exists ? 0600 : 0666, temporary, lock));
    if (!file.valid()) {
        const bool closedFolder = errno == EACCES || errno == EPERM;
        // Nothing was begun, so a cancel still stops an in-place write; once it runs, it runs.
        return exists && closedFolder && options.mayWriteInPlace && !temporaryFile.cancelled() &&
               writeInPlace(folder, name, target.info, bytes);
    }
    if (!temporaryFile.hold([folder, &temporary] { ::unlinkat(folder, temporary.c_str(), 0); })) return false;

    bool written = writeAll(file.get(), bytes) && (!exists || keepOwnerAndMode(file.get(), target.info)) &&
                   ::fsync(file.get()) == 0;
    written = file.close() && written;
    if (!written) {
        temporaryFile.discard();
        return false;
    }
    if (!temporaryFile.takePlace([&] { return ::renameat(folder, temporary.c_str(), folder, name) == 0; }))
        return false;
    lock.reset(-1);
    // Makes the rename itself last; the new file is in place whatever this reports. The folder was
    // opened to be walked, not read.
    const FileDescriptor readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable.valid()) ::fsync(readable.get());
    removeLeftovers(folder);
    return true;
}
