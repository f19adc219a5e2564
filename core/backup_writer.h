#pragma once

#include "core/encoded_text.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

// The one thread besides the user-interface thread. It exists so that a tick never waits for the
// disk: the tick hands it a snapshot of the document, and the thread joins the pieces, writes them,
// flushes and renames. It touches the snapshot and the backup file only; the text box, the timer and
// the settings stay on the user-interface thread.
class BackupWriter {
  public:
    // How long the end of the program waits for a write in flight.
    static constexpr std::chrono::milliseconds exitWait{3000};

    BackupWriter();
    // Ends as stop(exitWait) does.
    ~BackupWriter();
    BackupWriter(const BackupWriter&) = delete;
    BackupWriter& operator=(const BackupWriter&) = delete;

    // Hands over the document as it is now, to replace path safely. A write in flight goes on; a
    // snapshot that still waits for it gives way to this newer one, so nothing queues up. A failed
    // write is dropped without a word.
    void write(std::filesystem::path path, FileForm form);
    // Waits at most limit until nothing is in flight and nothing waits; false when something still is.
    bool waitUntilIdle(std::chrono::milliseconds limit);
    // Lets the writes in flight and waiting end within limit. A write still running then is
    // abandoned: replaced safely, the earlier file stays whole until its rename, and nothing more is
    // started. No write is taken after this.
    void stop(std::chrono::milliseconds limit);

  private:
    struct State;
    static void run(std::shared_ptr<State> state);

    // Shared with the thread, which may outlive this object when it is abandoned.
    std::shared_ptr<State> state_;
    std::thread thread_;
};
