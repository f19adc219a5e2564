#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Lets another thread give up a replacement in flight. Thread-safe; one replacement at a time.
class ReplaceCancel {
  public:
    ReplaceCancel() = default;
    ReplaceCancel(const ReplaceCancel&) = delete;
    ReplaceCancel& operator=(const ReplaceCancel&) = delete;

    // Removes the temporary file of the replacement in flight right away, without waiting for its
    // thread, and keeps it from ever taking the target's place; a replacement not started yet fails.
    void cancel();
    bool cancelled() const;

  private:
    friend class TemporaryFile;

    mutable std::mutex mutex_;
    bool cancelled_ = false;
    // Removes the temporary file of the replacement in flight; empty when there is none.
    std::function<void()> discard_;
};

// What a replacement writes: one run of bytes, or many in order (the pieces of a document's file
// form), written as they are without being joined first. It views them: they live until the write
// is over.
class BytesToWrite {
  public:
    BytesToWrite(std::string_view bytes) : runs_{bytes}, size_(bytes.size()) {}
    BytesToWrite(const std::string& bytes) : BytesToWrite(std::string_view(bytes)) {}
    BytesToWrite(const char* bytes) : BytesToWrite(std::string_view(bytes)) {}
    explicit BytesToWrite(std::vector<std::string_view> runs);

    const std::vector<std::string_view>& runs() const { return runs_; }
    std::size_t size() const { return size_; }

  private:
    std::vector<std::string_view> runs_;
    std::size_t size_ = 0;
};

struct ReplaceOptions {
    // Where no temporary file can be made beside the target but the target may be written: write it
    // in place (a document) or fail (the backup, which must never be left half-written).
    bool mayWriteInPlace = true;
    // Once cancelled (before or during the replacement), the replacement's temporary file is
    // removed and it never takes the target's place; the earlier file stays as it was.
    ReplaceCancel* cancel = nullptr;
};

// Replaces the file at path with bytes so that a failure leaves the earlier file as it was.
// The bytes go to a temporary file in the same folder that then takes the target's place in one
// step; a symbolic link is followed to its file, and the file's permissions are kept. In a sticky
// folder that anyone may write, only a link of the user's own or of the folder's owner is followed:
// a save through another's link there fails and leaves the link and its file alone. The links are
// checked and the file written through the folders' handles, so a link swapped in meanwhile is never
// followed. A target without any write permission bit is read-only, also for an administrator.
// Where the folder allows no new file but the file may be written, the file is written in place
// when options allow it. A replacement that took the target's place removes from its folder the
// temporary files that killed replacements left there; one that a writer still holds (in this
// process or another) stays.
bool replaceFileSafely(const std::filesystem::path& path, const BytesToWrite& bytes,
                       const ReplaceOptions& options = {});
