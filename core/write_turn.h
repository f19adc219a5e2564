#pragma once

#include <filesystem>

// Writers of one file take turns: while one holds the turn for a file, another that asks for the same
// file waits until it is given back. The backup's writer thread and the user's save of the same file
// never replace it at the same time.
class WriteTurn {
  public:
    explicit WriteTurn(const std::filesystem::path& path);
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

  private:
    std::filesystem::path file_;
};
