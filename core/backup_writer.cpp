#include "core/backup_writer.h"

#include "core/write_turn.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

struct BackupWriter::Job {
    BackupPlace place;
    FileForm form;
    // Replacements of the file that land after this are newer than the snapshot.
    WriteTurn::Moment handedOver;
};

namespace {

// What the last write left: its pieces, held weakly so that a text long gone is not kept alive for
// the comparison, and the file as the write left it.
struct Written {
    std::vector<std::weak_ptr<const FileForm::Piece>> pieces;
    FileStamp stamp;
};

bool samePieces(const std::vector<std::weak_ptr<const FileForm::Piece>>& written, const FileForm& form) {
    const auto& pieces = form.pieces();
    return written.size() == pieces.size() &&
           std::equal(written.begin(), written.end(), pieces.begin(),
                      [](const auto& was, const auto& is) { return was.lock() == is; });
}

} // namespace

struct BackupWriter::State {
    explicit State(Replace replace) : replace(std::move(replace)) {}

    // Set before the thread starts and never changed.
    const Replace replace;
    // Cancelled once, when a stop gives up on the write in flight; every write after that fails
    // before it begins. Thread-safe of its own.
    ReplaceCancel abandon;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Job> waiting;
    bool writing = false;
    bool stopping = false;
    std::optional<Written> last;
};

// Failures are silent: the next tick tries again.
void BackupWriter::writeOut(State& state, const Job& job) {
    try {
        std::optional<Written> last;
        {
            const std::lock_guard lock(state.mutex);
            last = std::exchange(state.last, std::nullopt);
        }
        const std::filesystem::path path = job.place.path();
        // The folder is gone: there is nowhere to write.
        if (path.empty()) return;
        const WriteTurn turn(path);
        if (state.abandon.cancelled()) return;
        // A save landed here after the snapshot was taken: its text is the newer one.
        if (turn.landedSince(job.handedOver)) return;
        if (last && samePieces(last->pieces, job.form) && stampOf(path) == last->stamp) {
            const std::lock_guard lock(state.mutex);
            state.last = std::move(last);
            return;
        }
        const ReplaceOptions options{.mayWriteInPlace = false, .cancel = &state.abandon};
        // The pieces as they are, with no joined copy of them.
        if (!state.replace(path, BytesToWrite(job.form.runs()), options)) return;
        if (const std::optional<FileStamp> stamp = stampOf(path)) {
            Written written{{job.form.pieces().begin(), job.form.pieces().end()}, *stamp};
            const std::lock_guard lock(state.mutex);
            state.last = std::move(written);
        }
    } catch (const std::exception&) {
        // No memory for the list of runs, or no name for the file: this backup is skipped.
    }
}

BackupWriter::BackupWriter(Replace replace) : state_(std::make_shared<State>(std::move(replace))) {}

BackupWriter::~BackupWriter() {
    stop(exitWait);
}

void BackupWriter::run(std::shared_ptr<State> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->waiting || state->stopping; });
        if (!state->waiting || state->abandon.cancelled()) return;
        std::optional<Job> job = std::move(state->waiting);
        state->waiting.reset();
        state->writing = true;
        lock.unlock();
        writeOut(*state, *job);
        // The pieces go before the next wait, so a snapshot never outlives its write.
        job.reset();
        lock.lock();
        state->writing = false;
        state->changed.notify_all();
    }
}

void BackupWriter::write(BackupPlace place, FileForm form) {
    {
        const std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->waiting = Job{std::move(place), std::move(form), WriteTurn::now()};
    }
    state_->changed.notify_all();
    if (thread_.joinable()) return;
    try {
        thread_ = std::thread(run, state_);
    } catch (const std::system_error&) {
        // No thread to be had: this one write is made here and now, on the thread that asked.
        std::optional<Job> job;
        {
            const std::lock_guard lock(state_->mutex);
            job = std::move(state_->waiting);
            state_->waiting.reset();
        }
        if (job) writeOut(*state_, *job);
    }
}

bool BackupWriter::waitUntilIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [&] { return !state_->writing && !state_->waiting; });
}

void BackupWriter::stop(std::chrono::milliseconds limit) {
    // An abandoned write may still be running: waiting for it again would only cost the time again.
    if (stopped_) return;
    stopped_ = true;
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
    const bool done =
        state_->changed.wait_for(lock, limit, [&] { return !state_->writing && !state_->waiting; });
    if (!done) state_->waiting.reset();
    lock.unlock();
    // Outside the lock, since a cancel may wait for a rename that has begun.
    if (!done) state_->abandon.cancel();
    if (!thread_.joinable()) return;
    if (done)
        thread_.join();
    else
        thread_.detach();
}
