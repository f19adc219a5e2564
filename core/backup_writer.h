#pragma once

#include "core/backup_place.h"
#include "core/file_form.h"
#include "core/safe_write.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

// The one thread besides the user-interface thread. It exists so that a tick never waits for the
// disk: the tick hands it a snapshot of the document, and the thread joins the pieces, writes them,
// flushes and renames. It touches the snapshot and the backup file only; the text box, the timer and
// the settings stay on the user-interface thread. The backup file is never written in place: where
// no temporary file can be made beside it, nothing is written.
//
// Threads: write, waitUntilIdle, stop and the destructor are called from one thread, the one that
// made the writer (the user-interface thread); run is the writer thread's alone. The two share the
// State, every field of it under its mutex, and the snapshots, whose pieces nobody changes.
class BackupWriter {
  public:
    // How long the end of the program waits for a write in flight.
    static constexpr std::chrono::milliseconds exitWait{3000};

    // What replaces the file: replaceFileSafely, or in a test one that holds a write in flight. It
    // runs on the writer thread.
    using Replace =
        std::function<bool(const std::filesystem::path&, const BytesToWrite&, const ReplaceOptions&)>;

    explicit BackupWriter(Replace replace = replaceFileSafely);
    // Ends as stop(exitWait) does.
    ~BackupWriter();
    BackupWriter(const BackupWriter&) = delete;
    BackupWriter& operator=(const BackupWriter&) = delete;

    // Hands over the document as it is now, to replace the file at place safely; the place is named
    // when the write begins. A write in flight goes on; a snapshot that still waits for it gives way
    // to this newer one, so nothing queues up. A failed write is dropped without a word.
    //
    // Nothing is written when the file is still exactly what the last write left (the same file,
    // size, modification and change time) and the snapshot holds the same pieces as that write's; a
    // file removed, replaced or changed meanwhile, also behind its modification time's back, is
    // written again. Nor is a snapshot written over a
    // replacement of the file that landed (WriteTurn::landed) after it was handed over.
    void write(BackupPlace place, FileForm form);
    // Waits at most limit until nothing is in flight and nothing waits; false when something still is.
    bool waitUntilIdle(std::chrono::milliseconds limit);
    // Lets the writes in flight and waiting end within limit. A write still running then is
    // cancelled: its temporary file goes at once, it never takes the file's place, the earlier file
    // stays whole, and nothing more is started. No write is taken after this, and a second stop
    // returns at once.
    void stop(std::chrono::milliseconds limit);

  private:
    struct Job;
    struct State;
    static void run(std::shared_ptr<State> state);
    static void writeOut(State& state, const Job& job);

    // Shared with the thread, which may outlive this object when it is abandoned.
    std::shared_ptr<State> state_;
    std::thread thread_;
    bool stopped_ = false;
};
