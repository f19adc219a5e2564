#pragma once

// The part of the safe writer (core/safe_write.h) that both platforms' forms share: the temporary
// file of a replacement, its name, and who may remove it.

#include "core/safe_write.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

inline constexpr std::string_view temporaryPrefix = ".nupeka-";
inline constexpr std::size_t temporaryLetters = 6;
inline constexpr std::string_view temporaryNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// How many names a replacement tries before it gives up making its temporary file.
inline constexpr int temporaryAttempts = 100;

// A short name of its own, so even a target whose name is as long as the file system allows gets a
// temporary file beside it: temporaryPrefix and temporaryLetters letters or digits at random.
std::string temporaryName();

// Whether a name is one that temporaryName makes.
template <class Char> bool isTemporaryName(std::basic_string_view<Char> name) {
    if (name.size() != temporaryPrefix.size() + temporaryLetters) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const Char c = name[i];
        const bool fits = i < temporaryPrefix.size()
                              ? c == static_cast<Char>(temporaryPrefix[i])
                              : static_cast<std::make_unsigned_t<Char>>(c) < 128 &&
                                    temporaryNameLetters.find(static_cast<char>(c)) != std::string_view::npos;
        if (!fits) return false;
    }
    return true;
}

// The temporary file of one replacement, and its removal: by the replacement itself when it ends
// early, or at once by a cancel from another thread (ReplaceCancel). Once made, the file is
// registered with the cancel; it takes the target's place only while nothing has cancelled it, and a
// cancel waits until that rename is done.
class TemporaryFile {
  public:
    explicit TemporaryFile(ReplaceCancel& cancel) : cancel_(cancel) {}
    // Whatever ends the replacement early removes its temporary file.
    ~TemporaryFile() { discard(); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool cancelled() const { return cancel_.cancelled(); }
    // Registers how to remove the temporary file just made; false, the file removed, when the
    // replacement was cancelled meanwhile.
    bool hold(std::function<void()> remove);
    // Removes the temporary file, unless a cancel has already.
    void discard();
    // The temporary file takes the target's place through rename, unless the replacement was
    // cancelled. A failed rename removes the temporary file.
    bool takePlace(const std::function<bool()>& rename);

  private:
    ReplaceCancel& cancel_;
};
