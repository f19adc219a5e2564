#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#ifdef _WIN32
class Handle;
#endif

// A folder held open rather than by its name: renamed or moved, it is still the same folder, and a
// new folder that takes its old name is another one.
class HeldFolder {
  public:
    explicit HeldFolder(const std::filesystem::path& folder);
    ~HeldFolder();
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder's path as it is named now; empty when it has none any more (removed) or could not be
    // opened. Any thread may ask.
    std::filesystem::path path() const;

  private:
#ifdef _WIN32
    std::unique_ptr<Handle> handle_;
#else
    int fd_;
    std::filesystem::path opened_;
#endif
};

// Where the backup goes, named afresh at each write: a file in a held folder, or a path as the
// system resolves it then (a relative one against the current directory of that moment).
class BackupPlace {
  public:
    BackupPlace(std::filesystem::path path) : name_(std::move(path)) {}
    BackupPlace(std::shared_ptr<const HeldFolder> folder, std::filesystem::path name)
        : folder_(std::move(folder)), name_(std::move(name)) {}

    // The file's path now; empty when its folder has no name any more.
    std::filesystem::path path() const;

  private:
    std::shared_ptr<const HeldFolder> folder_;
    std::filesystem::path name_;
};

// What a file is at one moment: which file it is, its size, when it was last modified and when it
// last changed in any way. A file replaced, removed and made again, truncated or written to since
// shows another stamp, also one whose modification time was put back afterwards: nobody can set the
// change time.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file path leads to, links followed; nothing when there is none.
std::optional<FileStamp> stampOf(const std::filesystem::path& path);
