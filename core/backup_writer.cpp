#include "core/backup_writer.h"

#include "core/safe_write.h"
#include "core/write_turn.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>

namespace {

struct Job {
    std::filesystem::path path;
    FileForm form;
};

} // namespace

struct BackupWriter::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Job> waiting;
    bool writing = false;
    bool stopping = false;
    std::atomic<bool> abandoned{false};
};

namespace {

// Failures are silent: the next tick tries again.
void writeOut(const Job& job, const std::atomic<bool>& abandoned) {
    try {
        const WriteTurn turn(job.path);
        if (abandoned) return;
        replaceFileSafely(job.path, job.form.bytes());
    } catch (const std::exception&) {
        // No memory for the joined bytes, or no name for the file: this backup is skipped.
    }
}

} // namespace

BackupWriter::BackupWriter() : state_(std::make_shared<State>()) {}

BackupWriter::~BackupWriter() {
    stop(exitWait);
}

void BackupWriter::run(std::shared_ptr<State> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->waiting || state->stopping; });
        if (!state->waiting || state->abandoned) return;
        std::optional<Job> job = std::move(state->waiting);
        state->waiting.reset();
        state->writing = true;
        lock.unlock();
        writeOut(*job, state->abandoned);
        // The pieces go before the next wait, so a snapshot never outlives its write.
        job.reset();
        lock.lock();
        state->writing = false;
        state->changed.notify_all();
    }
}

void BackupWriter::write(std::filesystem::path path, FileForm form) {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->waiting = Job{std::move(path), std::move(form)};
    }
    state_->changed.notify_all();
    if (thread_.joinable()) return;
    try {
        thread_ = std::thread(run, state_);
    } catch (const std::system_error&) {
        // No thread to be had: this one write is made here and now, as before there was a thread.
        std::optional<Job> job;
        {
            const std::lock_guard lock(state_->mutex);
            job = std::move(state_->waiting);
            state_->waiting.reset();
        }
        if (job) writeOut(*job, state_->abandoned);
    }
}

bool BackupWriter::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [&] { return !state_->writing && !state_->waiting; });
}

void BackupWriter::stop(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
    const bool done =
        state_->changed.wait_for(lock, limit, [&] { return !state_->writing && !state_->waiting; });
    if (!done) {
        state_->abandoned = true;
        state_->waiting.reset();
    }
    lock.unlock();
    if (!thread_.joinable()) return;
    if (done)
        thread_.join();
    else
        thread_.detach();
}
