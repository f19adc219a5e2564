// The safe writer on Windows; the POSIX form is safe_write_posix.cpp, the part both share
// safe_write.cpp.
#include "core/safe_write.h"

#include "core/temporary_file.h"
#include "core/win32_path.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <windows.h>

namespace {

// One WriteFile for each run, of at most a few megabytes. A writer that is told to stop does so
// within a few megabytes: a file removed while it is open leaves its folder only once it is closed
// where the file system cannot remove it at once.
bool writeAll(HANDLE file, const BytesToWrite& bytes, const TemporaryFile* temporary = nullptr) {
    for (std::string_view run : bytes.runs()) {
        while (!run.empty()) {
            if (temporary && temporary->cancelled()) return false;
            const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(run.size(), 4u << 20));
            DWORD written = 0;
            if (!WriteFile(file, run.data(), ask, &written, nullptr) || written == 0) return false;
            run.remove_prefix(written);
        }
    }
    return true;
}

// The file a symbolic link leads to, in the long form the system names it with; the path itself when
// it leads nowhere yet.
std::filesystem::path followLinks(const std::filesystem::path& path) {
    const Handle file = openToQuery(path);
    if (!file.valid()) return path;
    const std::wstring final = finalPathOf(file.get());
    if (final.empty()) return path;
    return final;
}

bool writeInPlace(const std::filesystem::path& target, const BytesToWrite& bytes) {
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

// Removes the file open as handle (with DELETE access): its name goes at once where the file system
// can do that (NTFS since Windows 10), and where it cannot, once the last handle is closed.
void removeThrough(HANDLE handle) {
    // FileDispositionInfoEx, which MinGW's headers name only for a later _WIN32_WINNT than ours.
    constexpr auto dispositionEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    FILE_DISPOSITION_INFO_EX now{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    if (SetFileInformationByHandle(handle, dispositionEx, &now, sizeof now)) return;
    FILE_DISPOSITION_INFO once{TRUE};
    SetFileInformationByHandle(handle, FileDispositionInfo, &once, sizeof once);
}

// Removes a file that another thread may still be writing.
void removeNow(const std::wstring& file) {
    Handle handle(CreateFileW(file.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (handle.valid()) removeThrough(handle.get());
}

// A writer holds its temporary file locked from just after it is made until it has taken the
// target's place or is gone, so that whoever clears away what killed writers left (below) can tell
// a file still being written, by this process or another, from one whose writer is dead: a dead
// writer's handles, and their locks, went with it. The lock is one byte far beyond any text, so it
// never stands in the way of the write itself, and it belongs to a handle, so it holds against the
// other threads of this process too.
bool lockTemporary(HANDLE handle) {
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION one, other;
    return GetFileInformationByHandle(a, &one) && GetFileInformationByHandle(b, &other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

enum class Claim { held, unheld, lost };

// Locks the temporary file just made as written, through a handle of its own (lock), which may stay
// open after the file is closed and while it is renamed; lost when someone clearing leftovers took it
// first, and unheld where the file system takes no locks (where nobody clears leftovers either).
Claim claimTemporary(const std::wstring& temporary, HANDLE written, Handle& lock) {
    lock = Handle(CreateFileW(temporary.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!lock.valid() || !sameFile(lock.get(), written)) return Claim::lost;
    if (!lockTemporary(lock.get()))
        return GetLastError() == ERROR_LOCK_VIOLATION ? Claim::lost : Claim::unheld;
    // Taken meanwhile, and removed, by one that found it unlocked in the moment it was made.
    const Handle named(CreateFileW(temporary.c_str(), 0,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return named.valid() && sameFile(named.get(), written) ? Claim::held : Claim::lost;
}

// Removes the temporary file where no writer holds it: its writer was killed. It is removed through
// the handle that locked it, so it is the file that was found unheld, whatever the name holds by then.
void removeIfLeftOver(const std::wstring& file) {
    const Handle handle(CreateFileW(file.c_str(), GENERIC_READ | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        !lockTemporary(handle.get()))
        return;
    removeThrough(handle.get());
}

// What killed writes left in folder: hidden temporary files that nobody will rename or remove.
void removeLeftovers(const std::filesystem::path& folder) {
    try {
        std::vector<std::wstring> files;
        {
            WIN32_FIND_DATAW found;
            const HANDLE first = FindFirstFileExW(win32Path(folder / L".nupeka-*").c_str(), FindExInfoBasic,
                                                  &found, FindExSearchNameMatch, nullptr, 0);
            if (first == INVALID_HANDLE_VALUE) return;
            const std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> search(first, FindClose);
            do {
                if (isTemporaryName(std::wstring_view(found.cFileName)))
                    files.push_back(win32Path(folder / found.cFileName));
            } while (FindNextFileW(search.get(), &found));
        }
        for (const std::wstring& file : files)
            removeIfLeftOver(file);
    } catch (const std::exception&) {
        // No memory for the names: they stay until the next write.
    }
}

} // namespace

bool replaceFileSafely(const std::filesystem::path& path, const BytesToWrite& bytes,
                       const ReplaceOptions& options) {
    if (path.empty() || path.native().find(L'\0') != std::wstring::npos) return false;
    // The replacement's own cancel where the caller gave none: one way through either way.
    ReplaceCancel unshared;
    ReplaceCancel& cancel = options.cancel ? *options.cancel : unshared;
    if (cancel.cancelled()) return false;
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
    // Holds the temporary file's lock until it has taken the target's place or is removed.
    Handle lock(INVALID_HANDLE_VALUE);
    TemporaryFile temporaryFile(cancel);
    Handle file(INVALID_HANDLE_VALUE);
    DWORD createError = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < temporaryAttempts && createError == ERROR_FILE_EXISTS; ++attempt) {
        temporary = win32Path(folder / temporaryName());
        // Shared for deletion, so that a cancel on another thread can remove it while it is written,
        // and for reading, so that its lock can be taken through a handle of its own.
        file = Handle(CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr));
        createError = file.valid() ? ERROR_SUCCESS : GetLastError();
        // The one that took it removes it.
        if (file.valid() && claimTemporary(temporary, file.get(), lock) == Claim::lost) {
            file = Handle(INVALID_HANDLE_VALUE);
            lock = Handle(INVALID_HANDLE_VALUE);
            createError = ERROR_FILE_EXISTS;
        }
    }
    // Nothing was begun, so a cancel still stops an in-place write; once it runs, it runs.
    if (!file.valid())
        return exists && createError == ERROR_ACCESS_DENIED && options.mayWriteInPlace &&
               !temporaryFile.cancelled() && writeInPlace(target, bytes);
    if (!temporaryFile.hold([temporary] { removeNow(temporary); })) return false;

    bool written = writeAll(file.get(), bytes, &temporaryFile);
    // The saved file keeps the replaced one's creation time, where the file system keeps one.
    if (written && exists) SetFileTime(file.get(), &old.ftCreationTime, nullptr, nullptr);
    written = written && FlushFileBuffers(file.get());
    written = file.close() && written;
    if (!written) {
        temporaryFile.discard();
        return false;
    }
    // Shown as the file it replaces, or as any new file, just before it takes that file's place: one
    // rename, so that the earlier file or the new one is there at every moment.
    if (!temporaryFile.takePlace([&] {
            showAs(temporary, exists ? old.dwFileAttributes : FILE_ATTRIBUTE_ARCHIVE);
            const DWORD replace = exists ? MOVEFILE_REPLACE_EXISTING : 0;
            return MoveFileExW(temporary.c_str(), targetName.c_str(), replace | MOVEFILE_WRITE_THROUGH) != 0;
        }))
        return false;
    lock = Handle(INVALID_HANDLE_VALUE);
    removeLeftovers(folder);
    return true;
}
