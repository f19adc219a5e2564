#pragma once

#include <cstdint>
#include <filesystem>

// Writers of one file take turns: while one holds the turn for a file, another that asks for the same
// file waits until it is given back. The backup's writer thread and the user's save of the same file
// never replace it at the same time. Any thread may take a turn.
//
// A turn also tells a writer whether another replacement of its file has landed since a moment it
// noted: the backup, which writes a snapshot some time after it was taken, never lays an older text
// over a save that landed meanwhile.
class WriteTurn {
  public:
    // A point in the order of landed replacements, of every file.
    using Moment = std::uint64_t;

    explicit WriteTurn(const std::filesystem::path& path);
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    // The moment now: what a later landedSince() compares with.
    static Moment now();
    // Says that the replacement made in this turn took the file's place.
    void landed() const;
    // Whether a replacement of this file has landed after the moment noted.
    bool landedSince(Moment noted) const;

  private:
    std::filesystem::path file_;
};
