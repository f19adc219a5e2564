#pragma once

// Small file systems that a suite mounts for its tests (a full disk, a read-only folder). They are
// mounted only in a mount namespace of the suite's own, made private, so that no mount reaches the
// machine's namespace and none stays behind whatever becomes of the suite: the namespace ends with
// the process, a crash or a kill included. Linux only.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace small_disks {
// The namespace the suite started in, kept open to look into; -1 until the suite has its own.
inline int startingNamespace = -1;
inline QString refusal = QStringLiteral("the suite did not enter a mount namespace of its own");
} // namespace small_disks

// Moves the process into a mount namespace of its own whose mounts propagate nowhere. Call it from
// the suite's initMain(), before the application object starts any thread: unshare() moves only the
// calling thread and the threads it starts later.
inline void enterOwnMountNamespace() {
    using namespace small_disks;
    if (geteuid() != 0) {
        refusal = QStringLiteral("mounting a small file system needs root");
        return;
    }
    const int starting = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    // Without MS_PRIVATE, a mount below a shared "/" would propagate back to the machine's namespace.
    if (starting < 0 || unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        refusal = QStringLiteral("this system refused a mount namespace of the suite's own: ") +
                  QString::fromLocal8Bit(strerror(errno));
        if (starting >= 0) close(starting);
        return;
    }
    startingNamespace = starting;
}

// Whether something is mounted on folder as the namespace the suite started in sees it; false where
// that cannot be looked at.
inline bool mountedWhereTheSuiteStarted(const QString& folder) {
    if (small_disks::startingNamespace < 0) return false;
    const QByteArray needle = ' ' + QFile::encodeName(QDir::cleanPath(folder)) + ' ';
    std::vector<char> text(4 << 20);
    // A child joins the starting namespace and reads what is mounted there; only plain calls after
    // the fork, since other threads may hold locks.
    const pid_t child = fork();
    if (child == 0) {
        if (setns(small_disks::startingNamespace, CLONE_NEWNS) != 0) _exit(2);
        const int mounts = open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (mounts < 0) _exit(2);
        std::size_t size = 0;
        ssize_t got = 0;
        while (size < text.size() - 1 && (got = read(mounts, text.data() + size, text.size() - 1 - size)) > 0)
            size += std::size_t(got);
        _exit(memmem(text.data(), size, needle.constData(), std::size_t(needle.size())) ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// The small file systems of one test, each gone again (lazily, so a file still open somewhere cannot
// keep it) when the test ends.
class Mounts {
  public:
    ~Mounts() { unmountAll(); }
    // False, with the reason in skipReason, where this suite may not mount one.
    bool mountSmallDisk(const QString& folder, const char* options, QString& skipReason) {
        if (small_disks::startingNamespace < 0) {
            skipReason = small_disks::refusal;
            return false;
        }
        if (!QDir().mkpath(folder) ||
            mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) != 0) {
            skipReason = QStringLiteral("this system refused to mount a tmpfs: ") +
                         QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        mounted_ << folder;
        return true;
    }
    void unmountAll() {
        for (const QString& m : std::as_const(mounted_))
            umount2(QFile::encodeName(m).constData(), MNT_DETACH);
        mounted_.clear();
    }

  private:
    QStringList mounted_;
};
