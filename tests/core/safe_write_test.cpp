// POSIX only (fork, chown, mount namespaces, modes and FIFOs); Windows has safe_write_windows_test.cpp.
#include "core/safe_write.h"

#include "file_bytes.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

struct stat statOf(const fs::path& path) {
    struct stat info = {};
    lstat(path.c_str(), &info);
    return info;
}

// Runs step in a child process, so that what it changes (user, limits, mounts) ends with it.
int inChild(const std::function<int()>& step) {
    const pid_t pid = fork();
    if (pid == 0) _exit(step());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool becomeNobody() {
    return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

class SafeWrite : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.empty());
        // Other users may pass through, for the tests that save as one.
        fs::permissions(folder, fs::perms(0755));
    }

    TemporaryFolder temporary{"safe-write"};
    const fs::path folder = temporary.path();
};

TEST_F(SafeWrite, CreatesOrReplacesTheFileAndLeavesNothingElse) {
    const mode_t earlier = umask(022);
    const fs::path path = folder / "a.txt";
    EXPECT_TRUE(replaceFileSafely(path, "new"));
    EXPECT_EQ(readBytes(path), "new");
    EXPECT_EQ(statOf(path).st_mode & 07777, 0644u);
    EXPECT_TRUE(replaceFileSafely(path, "\x82\xa0\r\n\0x"s));
    EXPECT_EQ(readBytes(path), "\x82\xa0\r\n\0x"s);
    EXPECT_TRUE(replaceFileSafely(path, ""));
    EXPECT_EQ(readBytes(path), "");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"a.txt"});
    umask(earlier);
}

// Bytes in runs, more of them than one system call takes and some empty, land in order.
TEST_F(SafeWrite, WritesBytesGivenInRunsInOrder) {
    const BytesInRuns bytes = manyRunsOfBytes();
    const fs::path path = folder / "runs.txt";
    EXPECT_TRUE(replaceFileSafely(path, "earlier"));
    EXPECT_TRUE(replaceFileSafely(path, BytesToWrite(bytes.runs())));
    EXPECT_EQ(readBytes(path), bytes.whole);
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"runs.txt"});
}

// A save on the user-interface thread while the backup writer replaces another file of the same
// folder: the two threads share the safe writer and nothing of it unguarded (ThreadSanitizer
// watches this under scripts/sanitize.sh thread), and each file ends whole.
TEST_F(SafeWrite, TwoThreadsReplaceTwoFilesOfOneFolderAtOnce) {
    constexpr int rounds = 300;
    std::atomic<int> started{0};
    const auto replaceOften = [&](const fs::path& path, char letter, int& saved) {
        ++started;
        while (started < 2)
            std::this_thread::yield();
        for (int round = 1; round <= rounds; ++round)
            saved += replaceFileSafely(path, std::string(round, letter)) ? 1 : 0;
    };
    int memoSaved = 0;
    int backupSaved = 0;
    std::thread save(replaceOften, folder / "memo.txt", 'm', std::ref(memoSaved));
    std::thread backup(replaceOften, folder / "BackUp.txt", 'b', std::ref(backupSaved));
    save.join();
    backup.join();
    EXPECT_EQ(memoSaved, rounds);
    EXPECT_EQ(backupSaved, rounds);
    EXPECT_EQ(readBytes(folder / "memo.txt"), std::string(rounds, 'm'));
    EXPECT_EQ(readBytes(folder / "BackUp.txt"), std::string(rounds, 'b'));
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"BackUp.txt", "memo.txt"}));
}

TEST_F(SafeWrite, KeepsTheFilesModeAndOwner) {
    for (const mode_t mode : {0600u, 0640u, 0604u, 0777u}) {
        SCOPED_TRACE(mode);
        const fs::path path = folder / "a.txt";
        writeBytes(path, "old");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        const bool root = geteuid() == 0;
        if (root) {
            ASSERT_EQ(chown(path.c_str(), nobody, nobody), 0);
        }
        EXPECT_TRUE(replaceFileSafely(path, "new"));
        EXPECT_EQ(readBytes(path), "new");
        EXPECT_EQ(statOf(path).st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(statOf(path).st_uid, nobody);
            EXPECT_EQ(statOf(path).st_gid, nobody);
        }
        fs::remove(path);
    }
}

TEST_F(SafeWrite, FollowsSymbolicLinksToTheirFileAndKeepsTheLinks) {
    const fs::path other = folder / "other";
    fs::create_directory(other);
    writeBytes(folder / "real.txt", "old");
    writeBytes(other / "far.txt", "old");
    fs::create_symlink("real.txt", folder / "link.txt");
    fs::create_symlink("link.txt", folder / "chain.txt");
    fs::create_symlink(other / "far.txt", folder / "far-link.txt");
    fs::create_symlink("other/made.txt", folder / "dangling.txt");
    const std::vector<std::string> before = entriesOf(folder);
    const struct {
        const char* link;
        fs::path file;
    } cases[] = {
        {"link.txt", folder / "real.txt"},
        {"chain.txt", folder / "real.txt"},
        {"far-link.txt", other / "far.txt"},
        {"dangling.txt", other / "made.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::string text = "through "s + c.link;
        EXPECT_TRUE(replaceFileSafely(folder / c.link, text));
        EXPECT_TRUE(fs::is_symlink(folder / c.link));
        EXPECT_EQ(readBytes(c.file), text);
    }
    EXPECT_EQ(entriesOf(folder), before);
    EXPECT_EQ(entriesOf(other), (std::vector<std::string>{"far.txt", "made.txt"}));
}

// The kernel's protected-symlinks rule: in a sticky folder that anyone may write, a link is followed
// only when it is the user's own or the folder owner's. Anyone could have planted another one there.
TEST_F(SafeWrite, FollowsAnotherUsersLinkOnlyOutsideSharedFolders) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make links and folders that belong to another user";
    constexpr uid_t stranger = nobody - 1;
    const struct {
        const char* name;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", 01777, 0, nobody, false},
        {"another user's link in a shared folder of a third", 01777, nobody, stranger, false},
        {"own link in another user's shared folder", 01777, nobody, 0, true},
        {"the folder owner's link in a shared folder", 01777, nobody, nobody, true},
        {"another user's link in an ordinary folder", 0755, 0, nobody, true},
        {"another user's link in a world-writable folder without the sticky bit", 0777, 0, nobody, true},
        {"another user's link in a sticky folder only its owner writes", 01755, 0, nobody, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path place = folder / ("place-" + std::to_string(n));
        const fs::path target = folder / ("target-" + std::to_string(n++) + ".txt");
        fs::create_directory(place);
        ASSERT_EQ(chown(place.c_str(), c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod(place.c_str(), c.folderMode), 0);
        writeBytes(target, "precious");
        fs::create_symlink(target, place / "BackUp.txt");
        ASSERT_EQ(lchown((place / "BackUp.txt").c_str(), c.linkOwner, c.linkOwner), 0);

        EXPECT_EQ(replaceFileSafely(place / "BackUp.txt", "memo"), c.followed);
        EXPECT_EQ(readBytes(target), c.followed ? "memo" : "precious");
        EXPECT_EQ(fs::read_symlink(place / "BackUp.txt"), target);
        EXPECT_EQ(statOf(place / "BackUp.txt").st_uid, c.linkOwner);
        EXPECT_EQ(entriesOf(place), std::vector<std::string>{"BackUp.txt"});
    }

    // Every link of a chain is held to the rule, wherever the chain starts.
    const fs::path shared = folder / "place-0";
    fs::create_symlink(folder / "target-0.txt", shared / "planted.txt");
    ASSERT_EQ(lchown((shared / "planted.txt").c_str(), nobody, nobody), 0);
    fs::create_symlink(shared / "planted.txt", folder / "own.txt");
    fs::create_symlink("planted.txt", shared / "own-in-shared.txt");
    for (const fs::path& start : {folder / "own.txt", shared / "own-in-shared.txt"}) {
        SCOPED_TRACE(start);
        EXPECT_FALSE(replaceFileSafely(start, "memo"));
        EXPECT_EQ(readBytes(folder / "target-0.txt"), "precious");
    }
    EXPECT_EQ(entriesOf(shared),
              (std::vector<std::string>{"BackUp.txt", "own-in-shared.txt", "planted.txt"}));
}

// The race the rule above would lose if it were checked by name and then written by name: another
// user's link is swapped in, again and again, for what the name held when it was checked (a
// regular file, or the user's own link that may be followed), while saves and backups replace it.
TEST_F(SafeWrite, NeverWritesThroughALinkSwappedInWhileItSaves) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make links that belong to another user";
    const fs::path shared = folder / "shared";
    const fs::path stage = folder / "stage";
    const fs::path own = folder / "own";
    for (const fs::path& made : {shared, stage, own})
        fs::create_directory(made);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const fs::path victim = folder / "victim.txt";
    writeBytes(victim, "precious");
    const ino_t victimInode = statOf(victim).st_ino;
    const fs::path path = shared / "BackUp.txt";

    // The name holds, in turn, a regular file (what a save leaves), the user's own link, which may
    // be followed, and the planted link, each handed over in one step; the own and the planted link
    // change places many times in a row. A save replaces what it finds, so a link gone is made anew.
    const fs::path ownLink = stage / "own";
    const fs::path planted = stage / "planted";
    const auto exchange = [&](const fs::path& with) {
        renameat2(AT_FDCWD, with.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE);
    };
    const auto makeLink = [](const fs::path& to, const fs::path& link, uid_t owner) {
        const struct stat info = statOf(link);
        if (S_ISLNK(info.st_mode) && info.st_uid == owner) return;
        unlink(link.c_str());
        symlink(to.c_str(), link.c_str());
        lchown(link.c_str(), owner, owner);
    };
    writeBytes(path, "regular");
    std::atomic<bool> saving{true};
    std::thread swapper([&] {
        while (saving) {
            makeLink(own / "file.txt", ownLink, 0);
            makeLink(victim, planted, nobody);
            exchange(ownLink);
            for (int flip = 0; flip < 20; ++flip)
                exchange(planted);
            exchange(ownLink);
        }
    });
    for (int round = 0; round < 2000; ++round) {
        ReplaceOptions backup;
        backup.mayWriteInPlace = false;
        replaceFileSafely(path, "memo", round % 2 == 0 ? backup : ReplaceOptions{});
    }
    saving = false;
    swapper.join();

    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_EQ(statOf(victim).st_ino, victimInode);
    EXPECT_EQ(entriesOf(shared), std::vector<std::string>{"BackUp.txt"});
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"own", "shared", "stage", "victim.txt"}));
}

TEST_F(SafeWrite, FailsAndLeavesTheEarlierFileAsItWas) {
    const fs::path old = folder / "old.txt";
    writeBytes(old, "old text");
    fs::create_directory(folder / "sub");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0644), 0);
    writeBytes(folder / "read-only.txt", "old text");
    ASSERT_EQ(chmod((folder / "read-only.txt").c_str(), 0444), 0);
    fs::create_symlink("read-only.txt", folder / "read-only-link.txt");
    fs::create_symlink("loop-b", folder / "loop-a");
    fs::create_symlink("loop-a", folder / "loop-b");
    const std::vector<std::string> before = entriesOf(folder);
    const struct {
        const char* name;
        fs::path path;
    } cases[] = {
        // No write bit at all: read-only for the editor, for root too.
        {"read-only target", folder / "read-only.txt"},
        {"link to a read-only target", folder / "read-only-link.txt"},
        {"folder target", folder / "sub"},
        {"path ending in the separator", folder / "sub" / ""},
        {"missing folder", folder / "missing" / "a.txt"},
        {"name longer than the file system allows", folder / std::string(300, 'a')},
        {"FIFO target", folder / "fifo"},
        {"NUL inside the name", fs::path(old.string() + "\0.bak"s)},
        {"symbolic link loop", folder / "loop-a"},
        {"empty path", fs::path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(replaceFileSafely(c.path, "new text"));
        EXPECT_EQ(readBytes(old), "old text");
        EXPECT_EQ(readBytes(folder / "read-only.txt"), "old text");
        EXPECT_EQ(statOf(folder / "read-only.txt").st_mode & 07777, 0444u);
        EXPECT_EQ(entriesOf(folder), before);
        EXPECT_TRUE(fs::is_empty(folder / "sub"));
    }
}

TEST_F(SafeWrite, NonRootUserIsHeldToThePermissionsAndWritesInPlaceWhereTheFolderIsClosed) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
    // The folder takes no new file, but the file may be written.
    const fs::path closed = folder / "closed";
    fs::create_directory(closed);
    writeBytes(closed / "mine.txt", "old text");
    ASSERT_EQ(chown((closed / "mine.txt").c_str(), nobody, nobody), 0);
    fs::permissions(closed, fs::perms(0555));
    const ino_t inode = statOf(closed / "mine.txt").st_ino;
    // The folder takes new files, but this file is not the user's to write.
    const fs::path open = folder / "open";
    fs::create_directory(open);
    fs::permissions(open, fs::perms(0777));
    writeBytes(open / "theirs.txt", "old text");

    const auto saveAsNobody = [](const fs::path& path, const std::string& bytes) {
        return inChild([&] { return !becomeNobody() ? 2 : replaceFileSafely(path, bytes) ? 1 : 0; });
    };
    EXPECT_EQ(saveAsNobody(closed / "mine.txt", "new"), 1);
    EXPECT_EQ(readBytes(closed / "mine.txt"), "new");
    EXPECT_EQ(statOf(closed / "mine.txt").st_ino, inode);
    EXPECT_EQ(saveAsNobody(closed / "new.txt", "new"), 0);
    EXPECT_EQ(entriesOf(closed), std::vector<std::string>{"mine.txt"});

    EXPECT_EQ(saveAsNobody(open / "theirs.txt", "new"), 0);
    EXPECT_EQ(readBytes(open / "theirs.txt"), "old text");
    EXPECT_EQ(entriesOf(open), std::vector<std::string>{"theirs.txt"});
}

// What the backup asks for: where no temporary file can be made, it writes nothing, since a file
// written in place is half old, half new when the program is killed midway.
TEST_F(SafeWrite, WithoutInPlaceWritingNothingIsWrittenWhereTheFolderTakesNoNewFile) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to close a folder to another user or make it immutable";
    ReplaceOptions noInPlace;
    noInPlace.mayWriteInPlace = false;
    const auto unchanged = [](const fs::path& path, ino_t inode) {
        return readBytes(path) == "old text" && statOf(path).st_ino == inode &&
               entriesOf(path.parent_path()) == std::vector<std::string>{path.filename().string()};
    };

    // A folder the user may not write, with a file the user may.
    const fs::path closed = folder / "closed";
    fs::create_directory(closed);
    writeBytes(closed / "BackUp.txt", "old text");
    ASSERT_EQ(chown((closed / "BackUp.txt").c_str(), nobody, nobody), 0);
    fs::permissions(closed, fs::perms(0555));
    const ino_t closedInode = statOf(closed / "BackUp.txt").st_ino;
    EXPECT_EQ(inChild([&] {
                  return !becomeNobody() ? 2 : replaceFileSafely(closed / "BackUp.txt", "new", noInPlace);
              }),
              0);
    EXPECT_TRUE(unchanged(closed / "BackUp.txt", closedInode));
    // A document there is written in place.
    EXPECT_EQ(inChild([&] { return !becomeNobody() ? 2 : replaceFileSafely(closed / "BackUp.txt", "new"); }),
              1);

    // An immutable folder, where not even root adds a file, on file systems that have the flag.
    const fs::path immutable = folder / "immutable";
    fs::create_directory(immutable);
    writeBytes(immutable / "BackUp.txt", "old text");
    const ino_t immutableInode = statOf(immutable / "BackUp.txt").st_ino;
    const int handle = open(immutable.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(handle, 0);
    int flags = 0;
    if (ioctl(handle, FS_IOC_GETFLAGS, &flags) != 0 ||
        (flags |= FS_IMMUTABLE_FL, ioctl(handle, FS_IOC_SETFLAGS, &flags)) != 0) {
        close(handle);
        GTEST_SKIP() << "the file system or the process cannot make a folder immutable";
    }
    EXPECT_FALSE(replaceFileSafely(immutable / "BackUp.txt", "new", noInPlace));
    EXPECT_TRUE(unchanged(immutable / "BackUp.txt", immutableInode));
    EXPECT_TRUE(replaceFileSafely(immutable / "BackUp.txt", "new"));
    EXPECT_EQ(readBytes(immutable / "BackUp.txt"), "new");
    flags &= ~FS_IMMUTABLE_FL;
    EXPECT_EQ(ioctl(handle, FS_IOC_SETFLAGS, &flags), 0);
    close(handle);
}

// The size of the temporary file in folder; -1 while there is none.
off_t temporaryFileSize(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with(".nupeka-")) {
            struct stat info = {};
            return lstat(entry.path().c_str(), &info) == 0 ? info.st_size : 0;
        }
    }
    return -1;
}

// The backup's thread may be held inside the write of a large temporary file when the program ends;
// the cancel, from another thread, removes that file itself, right then, and the write never lands.
TEST_F(SafeWrite, ACancelledReplacementLeavesTheEarlierFileAndNoTemporaryFile) {
    const fs::path path = folder / "BackUp.txt";
    writeBytes(path, "old text");
    {
        ReplaceCancel cancel;
        cancel.cancel();
        ReplaceOptions options;
        options.cancel = &cancel;
        EXPECT_FALSE(replaceFileSafely(path, "new text", options));
        EXPECT_TRUE(cancel.cancelled());
        EXPECT_EQ(readBytes(path), "old text");
        EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
    }

    const std::string large(64 << 20, 'x');
    bool caughtInFlight = false;
    // A machine fast enough to write it all before the temporary file is seen gets another try.
    for (int attempt = 0; attempt < 10 && !caughtInFlight; ++attempt) {
        SCOPED_TRACE(attempt);
        writeBytes(path, "old text");
        ReplaceCancel cancel;
        ReplaceOptions options;
        options.cancel = &cancel;
        std::atomic<bool> done{false};
        bool replaced = false;
        std::thread writer([&] {
            replaced = replaceFileSafely(path, large, options);
            done = true;
        });
        // Once the temporary file has bytes, the writer is inside its write or its flush.
        while (!done && temporaryFileSize(folder) <= 0)
            std::this_thread::yield();
        if (!done) {
            caughtInFlight = true;
            cancel.cancel();
            EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
        }
        writer.join();
        if (caughtInFlight) {
            EXPECT_FALSE(replaced);
            EXPECT_EQ(readBytes(path), "old text");
            EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"BackUp.txt"});
        }
    }
    EXPECT_TRUE(caughtInFlight);
}

// Another copy of the program replacing path with bytes: a child process, returned once its
// temporary file holds bytes, with that file's path; 0 when its write ended before it was seen.
pid_t replaceInChild(const fs::path& path, const std::string& bytes, fs::path& temporary) {
    const pid_t pid = fork();
    if (pid == 0) _exit(replaceFileSafely(path, bytes) ? 0 : 1);
    for (;;) {
        for (const auto& entry : fs::directory_iterator(path.parent_path())) {
            struct stat info = {};
            if (entry.path().filename().string().starts_with(".nupeka-") &&
                lstat(entry.path().c_str(), &info) == 0 && info.st_size > 0) {
                temporary = entry.path();
                return pid;
            }
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
        std::this_thread::yield();
    }
}

// A writer killed in the middle leaves its temporary file; the next replacement in that folder
// removes it, and one made as a kill leaves one, and nothing else that only looks like one.
TEST_F(SafeWrite, AReplacementRemovesWhatKilledWritesLeftInItsFolder) {
    const fs::path memo = folder / "memo.txt";
    fs::path left;
    for (std::size_t size = std::size_t{16} << 20; left.empty() && size <= (std::size_t{1} << 30);
         size *= 2) {
        fs::path temporary;
        const pid_t pid = replaceInChild(memo, std::string(size, 'k'), temporary);
        if (pid == 0) continue;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // Unless it was renamed in the moment before the kill.
        if (fs::exists(temporary)) left = temporary;
    }
    ASSERT_FALSE(left.empty()) << "no write was killed while its temporary file was there";
    writeBytes(folder / ".nupeka-Left01", "made as a killed write leaves one");
    std::vector<std::string> stay = {".nupeka-Left0",  ".nupeka-Left012", "nupeka-Left01",
                                     ".nupeka-Lef_01", ".Nupeka-Left01",  "linked.txt"};
    for (const std::string& name : stay)
        writeBytes(folder / name, name);
    fs::create_directory(folder / ".nupeka-Folder");
    fs::create_symlink("linked.txt", folder / ".nupeka-LinkTo");
    stay.insert(stay.end(), {".nupeka-Folder", ".nupeka-LinkTo", "BackUp.txt"});
    if (fs::exists(memo)) stay.push_back("memo.txt");
    std::sort(stay.begin(), stay.end());

    ASSERT_TRUE(replaceFileSafely(folder / "BackUp.txt", "backup"));
    EXPECT_EQ(entriesOf(folder), stay);
    EXPECT_EQ(readBytes(folder / "linked.txt"), "linked.txt");
}

// Two copies of the program writing into one folder at once: the one that clears leftovers away
// leaves the other's temporary file alone, and the other's write lands.
TEST_F(SafeWrite, AnotherWritersTemporaryFileIsNoLeftover) {
    const fs::path memo = folder / "memo.txt";
    bool caught = false;
    for (std::size_t size = std::size_t{16} << 20; !caught && size <= (std::size_t{1} << 30); size *= 2) {
        SCOPED_TRACE(size);
        const std::string bytes(size, 'w');
        fs::path temporary;
        const pid_t pid = replaceInChild(memo, bytes, temporary);
        if (pid == 0) continue;
        EXPECT_TRUE(replaceFileSafely(folder / "BackUp.txt", "backup"));
        caught = fs::exists(temporary);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other copy's write failed";
        EXPECT_EQ(fs::file_size(memo), size);
    }
    EXPECT_TRUE(caught) << "the other copy's write never lasted past this one";
    EXPECT_EQ(entriesOf(folder), (std::vector<std::string>{"BackUp.txt", "memo.txt"}));
}

// A small file system of its own, in a mount namespace that ends with the child.
TEST_F(SafeWrite, FullDiskFailsAndLeavesTheEarlierFileAsItWas) {
    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    const int status = inChild([&] {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0)
            return 77;
        const std::string small(8 << 10, 'a');
        const std::string large(96 << 10, 'b');
        // Through a temporary file.
        const fs::path path = disk / "memo.txt";
        if (!replaceFileSafely(path, small)) return 10;
        if (replaceFileSafely(path, large)) return 11;
        if (readBytes(path) != small || entriesOf(disk) != std::vector<std::string>{"memo.txt"}) return 12;
        // In place, where the folder takes no new file.
        const fs::path closed = disk / "closed";
        fs::create_directory(closed);
        writeBytes(closed / "mine.txt", "");
        if (chown((closed / "mine.txt").c_str(), nobody, nobody) != 0 || chmod(closed.c_str(), 0555) != 0 ||
            !becomeNobody())
            return 20;
        if (!replaceFileSafely(closed / "mine.txt", small)) return 21;
        if (replaceFileSafely(closed / "mine.txt", large)) return 22;
        if (readBytes(closed / "mine.txt") != small ||
            entriesOf(closed) != std::vector<std::string>{"mine.txt"})
            return 23;
        return 0;
    });
    if (status == 77) GTEST_SKIP() << "needs a mount namespace to mount a small file system";
    EXPECT_EQ(status, 0);
}

} // namespace
