#include "bench/probes.h"

#include "core/document_file.h"

#include "bench/documents_and_windows.h"
#include "bench/qt_support.h"
#include "bench/registry.h"
#include "control.h"
#include "qt_files.h"
#include "ui/application.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/document_commands.h"
#include "ui/folder_list.h"
#include "ui/form1.h"
#include "ui/japanese_ui.h"
#include "ui/secondary_window.h"
#include "ui/twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// A line of /proc/self/status in KiB, -1 where there is none.
long statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    const std::string prefix(key);
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
    return -1;
}

// The start-up of app/main.cpp, step for step (keep the two alike), up to the first paint of the main
// window.
int mainWindowProbe(int argc, char* argv[]) {
    QApplication app(argc, argv);
    prepareApplication(app);
    Form1 window;
    window.load();
    centreOnScreen(window);
    showAndWaitForPaint(window);
    std::printf("painted %lld\n", static_cast<long long>(monotonicNs()));
    return 0;
}

// The least a Qt Widgets program does to show a window of the main window's client size with one
// QPlainTextEdit where the text box is, in the font the editor installs: the same bare text box that
// the load, save and typing floors use, which starts the font system and draws like any window with
// text.
int bareWindowProbe(int argc, char* argv[]) {
    QApplication app(argc, argv);
    installJapaneseUiFont();
    QWidget window;
    window.setFixedSize(twipsSize(5880, 6735));
    QPlainTextEdit edit(&window);
    placeTwips(edit, 240, 3720, 5415, 2535);
    centreOnScreen(window);
    showAndWaitForPaint(window);
    std::printf("painted %lld\n", static_cast<long long>(monotonicNs()));
    return 0;
}

// A window of the same size with one line of Japanese text and nothing else, for comparison.
int captionedWindowProbe(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(twipsSize(5880, 6735));
    QLabel caption(u"ファイル名："_s, &window);
    caption.move(16, 44);
    showAndWaitForPaint(window);
    std::printf("painted %lld\n", static_cast<long long>(monotonicNs()));
    return 0;
}

// A fresh editor that loads one document, as the user would, then reports its resident memory.
int residentProbe(int argc, char* argv[], const ProbeOptions& options) {
    QApplication app(argc, argv);
    installJapaneseUiFont();
    const std::filesystem::path program = options.scratch / "rss-program";
    std::filesystem::create_directories(program);
    writeSettings(qtPath(program), "[Data]\r\nCheck=1\r\nTime=0\r\n");
    Form1 window(Form1::Places{qtPath(program), qtPath(options.scratch), {{"/", ""}}});
    window.load();
    showAndWaitForPaint(window);
    const std::string name = documentFileName(options.megabytes);
    if (!std::filesystem::is_regular_file(options.documents / name) ||
        !control<FolderList>(window, "Dir1")->setPath(qtPath(options.documents)))
        return 1;
    control<QLineEdit>(window, "txtFileName")->setText(QString::fromStdString(name));
    loadCommand(window);
    waitForPaint(*control<DocumentBox>(window, "txtDisplayBox")->viewport());
    settle();
    if (control<DocumentBox>(window, "txtDisplayBox")->document()->characterCount() < 2) return 1;
    std::printf("rss %ld\n", statusKiB("VmRSS:"));
    return 0;
}

// A fresh process that holds the 50 MB document, in the editor's text box loaded as the user would
// or in a bare QPlainTextEdit, selects all of it and copies it, then reports what that added to its
// resident size: held with the copy on the clipboard, and at its peak. A fresh process, so that no
// pages an earlier benchmark freed are there to be used again.
int selectAllProbe(int argc, char* argv[], const ProbeOptions& options, bool bare) {
    QApplication app(argc, argv);
    installJapaneseUiFont();
    const std::string name = documentFileName(options.megabytes);
    if (!std::filesystem::is_regular_file(options.documents / name)) return 1;
    std::unique_ptr<Form1> window;
    std::unique_ptr<QWidget> bareWindow;
    QPlainTextEdit* edit = nullptr;
    if (bare) {
        std::ifstream file(options.documents / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const std::u16string text = documentFileText(bytes, FileEncoding::codePage932);
        bareWindow = std::make_unique<QWidget>();
        bareWindow->setFixedSize(twipsSize(5880, 6735));
        edit = new QPlainTextEdit(bareWindow.get());
        placeTwips(*edit, 240, 3720, 5415, 2535);
        edit->setPlainText(QString::fromStdU16String(text));
        showAndWaitForPaint(*bareWindow);
    } else {
        const std::filesystem::path program = options.scratch / "select-all-program";
        std::filesystem::create_directories(program);
        writeSettings(qtPath(program), "[Data]\r\nCheck=0\r\nTime=0\r\n");
        window =
            std::make_unique<Form1>(Form1::Places{qtPath(program), qtPath(options.scratch), {{"/", ""}}});
        window->load();
        showAndWaitForPaint(*window);
        if (!control<FolderList>(*window, "Dir1")->setPath(qtPath(options.documents))) return 1;
        control<QLineEdit>(*window, "txtFileName")->setText(QString::fromStdString(name));
        loadCommand(*window);
        edit = control<DocumentBox>(*window, "txtDisplayBox");
    }
    waitForPaint(*edit->viewport());
    settle();
    if (edit->document()->characterCount() < 2) return 1;
    const long before = statusKiB("VmRSS:");
    // From here on the peak resident size is counted afresh.
    std::ofstream("/proc/self/clear_refs") << "5";
    edit->selectAll();
    edit->copy();
    waitForPaint(*edit->viewport());
    settle();
    const long after = statusKiB("VmRSS:");
    const long highest = statusKiB("VmHWM:");
    if (before < 0 || after < 0 || highest < 0) return 1;
    std::printf("held %ld peak %ld\n", after - before, highest - before);
    return 0;
}

// Starts this program again as a probe and gives back what it printed, with the clock read just
// before the start.
bool spawnProbe(const std::string& self, const std::vector<std::string>& arguments,
                const std::filesystem::path& cwd, std::int64_t& startedAt, std::string& printed) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> all{self};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    startedAt = monotonicNs();
    const int spawned = ::posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return false;
    }
    printed.clear();
    char buffer[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long long readingOf(const std::string& printed, const std::string& key) {
    std::istringstream in(printed);
    for (std::string word; in >> word;) {
        long long value = 0;
        if (word == key && in >> value) return value;
    }
    return -1;
}

// The three start-ups, measured round by round and in turn within a round, so that a machine whose
// pace drifts over the run moves a figure and its floors alike: measured one block after another,
// their ratio followed the drift. The first benchmark to ask runs every round; each repetition of
// each of the three then takes its own next time.
class StartupRounds {
  public:
    static constexpr int rounds = 21;
    static constexpr const char* kinds[] = {"bare-window", "captioned-window", "main-window"};

    static StartupRounds& get(const std::string& self) {
        static StartupRounds measured(self);
        return measured;
    }

    // The next time of `kind`'s start to first paint in seconds, or nothing where a start failed.
    std::optional<double> next(const std::string& kind) {
        std::vector<double>& times = times_[kind];
        std::size_t& taken = taken_[kind];
        if (failed_ || taken >= times.size()) return std::nullopt;
        return times[taken++];
    }

  private:
    explicit StartupRounds(const std::string& self) {
        const std::filesystem::path cwd = DocumentsAndWindows::get().scratchFolder() / "startup";
        std::filesystem::create_directories(cwd);
        constexpr int count = static_cast<int>(std::size(kinds));
        for (int round = 0; round < rounds && !failed_; ++round)
            for (int i = 0; i < count && !failed_; ++i) {
                // Each kind goes first in a third of the rounds.
                const std::string kind = kinds[(round + i) % count];
                std::int64_t startedAt = 0;
                std::string printed;
                const bool ran = spawnProbe(self, {"--probe=" + kind}, cwd, startedAt, printed);
                const long long painted = readingOf(printed, "painted");
                failed_ = !ran || painted < startedAt;
                times_[kind].push_back(static_cast<double>(painted - startedAt) / 1e9);
            }
    }

    bool failed_ = false;
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, std::size_t> taken_;
};

void startupBenchmark(benchmark::State& state, const std::string& self, const std::string& kind) {
    StartupRounds& rounds = StartupRounds::get(self);
    for (auto _ : state) {
        const std::optional<double> seconds = rounds.next(kind);
        if (!seconds) {
            state.SkipWithError("the start-up probe failed or printed no paint");
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

void residentBenchmark(benchmark::State& state, const std::string& self, int megabytes) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const std::filesystem::path scratch = shared.scratchFolder() / "rss";
    std::filesystem::create_directories(scratch);
    const std::vector<std::string> arguments{
        "--probe=rss", "--documents=" + shared.documentsFolder().string(), "--scratch=" + scratch.string(),
        "--megabytes=" + std::to_string(megabytes)};
    for (auto _ : state) {
        std::int64_t startedAt = 0;
        std::string printed;
        const bool ran = spawnProbe(self, arguments, scratch, startedAt, printed);
        const long long kib = readingOf(printed, "rss");
        if (!ran || kib <= 0) {
            state.SkipWithError("the memory probe failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(monotonicNs() - startedAt) / 1e9);
        state.counters["rss_mib"] = static_cast<double>(kib) / 1024.0;
        state.counters["file_mib"] = static_cast<double>(std::filesystem::file_size(
                                         shared.documentsFolder() / documentFileName(megabytes))) /
                                     (1024.0 * 1024.0);
    }
}

void selectAllMemoryBenchmark(benchmark::State& state, const std::string& self, bool bare) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const std::filesystem::path scratch = shared.scratchFolder() / "select-all";
    std::filesystem::create_directories(scratch);
    const std::vector<std::string> arguments{std::string("--probe=") +
                                                 (bare ? "select-all-bare" : "select-all-box"),
                                             "--documents=" + shared.documentsFolder().string(),
                                             "--scratch=" + scratch.string(), "--megabytes=50"};
    for (auto _ : state) {
        std::int64_t startedAt = 0;
        std::string printed;
        const bool ran = spawnProbe(self, arguments, scratch, startedAt, printed);
        const long long held = readingOf(printed, "held");
        const long long peak = readingOf(printed, "peak");
        if (!ran || held < 0 || peak < 0) {
            state.SkipWithError("the select-all memory probe failed");
            break;
        }
        state.SetIterationTime(static_cast<double>(monotonicNs() - startedAt) / 1e9);
        state.counters["held_mib"] = static_cast<double>(held) / 1024.0;
        state.counters["peak_mib"] = static_cast<double>(peak) / 1024.0;
    }
}

} // namespace

int runProbe(int argc, char* argv[], const ProbeOptions& options) {
    // A probe that hangs (a message box nobody answers) ends instead of holding up the whole run.
    ::alarm(120);
    if (options.kind == "main-window") return mainWindowProbe(argc, argv);
    if (options.kind == "bare-window") return bareWindowProbe(argc, argv);
    if (options.kind == "captioned-window") return captionedWindowProbe(argc, argv);
    if (options.kind == "rss") return residentProbe(argc, argv, options);
    if (options.kind == "select-all-box") return selectAllProbe(argc, argv, options, false);
    if (options.kind == "select-all-bare") return selectAllProbe(argc, argv, options, true);
    std::cerr << "unknown probe " << options.kind << '\n';
    return 2;
}

void registerProbes(const std::string& self) {
    for (const auto& [name, kind] : {std::pair{"floor/startup/0", "bare-window"},
                                     std::pair{"floor/startup-captioned/0", "captioned-window"},
                                     std::pair{"figure/startup/0", "main-window"}})
        // A start takes some 15 ms: many of them keep the scatter, and with it the margin, small.
        benchmark::RegisterBenchmark(name, startupBenchmark, self, std::string(kind))
            ->Iterations(1)
            ->Repetitions(StartupRounds::rounds)
            ->ReportAggregatesOnly(true)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (const bool bare : {false, true})
        benchmark::RegisterBenchmark(
            benchmarkName(bare ? "floor" : "figure", "select-all-memory", 50).c_str(),
            selectAllMemoryBenchmark, self, bare)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    for (const int megabytes : {10, 50})
        benchmark::RegisterBenchmark(benchmarkName("figure", "rss", megabytes).c_str(), residentBenchmark,
                                     self, megabytes)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}

} // namespace bench
