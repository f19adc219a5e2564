#include "core/safe_write.h"

#include "core/temporary_file.h"

#include <mutex>
#include <random>
#include <string>
#include <utility>

BytesToWrite::BytesToWrite(std::vector<std::string_view> runs) : runs_(std::move(runs)) {
    for (const std::string_view run : runs_)
        size_ += run.size();
}

void ReplaceCancel::cancel() {
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    if (discard_) std::exchange(discard_, nullptr)();
}

bool ReplaceCancel::cancelled() const {
    const std::lock_guard lock(mutex_);
    return cancelled_;
}

// Saves and the backup writer's thread make names at once: each thread has its own engine.
std::string temporaryName() {
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string name(temporaryPrefix);
    for (std::size_t i = 0; i < temporaryLetters; ++i)
        name += temporaryNameLetters[random() % temporaryNameLetters.size()];
    return name;
}

bool TemporaryFile::hold(std::function<void()> remove) {
    const std::lock_guard lock(cancel_.mutex_);
    if (cancel_.cancelled_) {
        remove();
        return false;
    }
    cancel_.discard_ = std::move(remove);
    return true;
}

void TemporaryFile::discard() {
    const std::lock_guard lock(cancel_.mutex_);
    if (cancel_.discard_) std::exchange(cancel_.discard_, nullptr)();
}

bool TemporaryFile::takePlace(const std::function<bool()>& rename) {
    const std::lock_guard lock(cancel_.mutex_);
    if (!cancel_.discard_) return false;
    const bool done = rename();
    std::function<void()> discard = std::exchange(cancel_.discard_, nullptr);
    if (!done) discard();
    return done;
}
