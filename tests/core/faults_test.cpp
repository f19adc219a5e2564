// Faults from outside: the writer killed while it saves. POSIX only (fork, kill); the Windows
// form of this test is in safe_write_windows_test.cpp.
#include "core/document_file.h"

#include "file_bytes.h"
#include "large_memo.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class KilledWhileSaving : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder.empty()); }

    // Saves text over path in a child process and kills it delay after it starts; a negative
    // delay lets it finish. Returns how long the child lived.
    Clock::duration saveInChild(const fs::path& path, const std::u16string& text, Clock::duration delay) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            const char go = 'g';
            if (write(ready[1], &go, 1) != 1) _exit(3);
            _exit(writeDocumentFile(path, text) ? 0 : 1);
        }
        close(ready[1]);
        char go = 0;
        EXPECT_EQ(read(ready[0], &go, 1), 1);
        close(ready[0]);
        const Clock::time_point start = Clock::now();
        if (delay >= Clock::duration::zero()) {
            while (Clock::now() - start < delay) {
            }
            kill(pid, SIGKILL);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (delay < Clock::duration::zero()) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        return Clock::now() - start;
    }

    TemporaryFolder temporary{"killed-save"};
    const fs::path folder = temporary.path();
};

// A writer that empties the file first and then writes would be caught here with the file empty or
// cut short: the target must always be one whole version.
TEST_F(KilledWhileSaving, LeavesTheOldOrTheNewFileWhole) {
    const fs::path path = folder / "memo.txt";
    const std::u16string texts[2] = {largeMemo(u'あ', 200'000), largeMemo(u'z', 230'000)};
    const std::string files[2] = {documentFileBytes(texts[0]), documentFileBytes(texts[1])};
    ASSERT_GT(files[0].size(), 4u << 20);
    ASSERT_NE(files[0].size(), files[1].size());

    // How long a whole save takes here, so the kills land all over it.
    ASSERT_TRUE(writeDocumentFile(path, texts[0]));
    Clock::duration whole = saveInChild(path, texts[1], Clock::duration(-1));
    whole = std::max(whole, saveInChild(path, texts[0], Clock::duration(-1)));
    ASSERT_EQ(readBytes(path), files[0]);
    std::fprintf(
        stderr, "a whole save takes %lld ms\n",
        static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(whole).count()));

    std::mt19937 random(2024);
    std::uniform_int_distribution<long long> moment(
        0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count() * 6 / 5);
    int current = 0;
    int keptOld = 0, tookNew = 0;
    constexpr int rounds = 120;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        const int next = 1 - current;
        saveInChild(path, texts[next], std::chrono::microseconds(moment(random)));
        const std::string now = readBytes(path);
        ASSERT_TRUE(now == files[current] || now == files[next])
            << "a file of " << now.size() << " bytes, neither " << files[current].size() << " nor "
            << files[next].size();
        if (now == files[next]) {
            ++tookNew;
            current = next;
        } else {
            ++keptOld;
        }
        // A killed writer cannot remove its temporary file; it lies hidden beside the target.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name == "memo.txt") continue;
            EXPECT_TRUE(name.starts_with(".nupeka-")) << name;
            fs::remove(entry.path());
        }
    }
    std::fprintf(stderr, "%d kills kept the old file, %d came after the new one was in place\n", keptOld,
                 tookNew);
    // Kills before the file was replaced and after it: both ends of the save were reached.
    EXPECT_GT(keptOld, 0);
    EXPECT_GT(tookNew, 0);
}

} // namespace
