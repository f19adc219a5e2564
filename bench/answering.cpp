// Whether the window keeps answering: the longest time its event loop does not turn during a load
// and a save, the first save of a loaded document, and what the process writes while nothing
// changes with the backup on.

#include "bench/documents_and_windows.h"
#include "bench/qt_support.h"
#include "bench/registry.h"
#include "box_answer.h"
#include "control.h"
#include "ui/document_box.h"
#include "ui/document_commands.h"
#include "ui/folder_list.h"
#include "ui/form1.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <string>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

double seconds(std::int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e9;
}

// The longest stretch in which this thread's event loop did not turn: a timer every millisecond
// sees each turn, as a window manager's ping sees the window answer.
class SilenceWatch {
  public:
    SilenceWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { note(); });
    }
    void start() {
        last_ = monotonicNs();
        longest_ = 0;
        timer_.start(1);
    }
    std::int64_t stop() {
        note();
        timer_.stop();
        return longest_;
    }

  private:
    void note() {
        const std::int64_t now = monotonicNs();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    std::int64_t last_ = 0;
    std::int64_t longest_ = 0;
};

void pointAt(Form1& form, const std::filesystem::path& folder, const std::string& name) {
    if (!control<FolderList>(form, "Dir1")->setPath(qtPath(folder)))
        throw std::runtime_error("the folder list cannot show " + folder.string());
    control<QLineEdit>(form, "txtFileName")->setText(QString::fromStdString(name));
    settle();
}

std::string fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// With the backup on, the box keeps its file form from the first tick on, and a load makes it too.
void asAfterTheFirstTick(Form1& form, bool backupOn) {
    if (backupOn) control<DocumentBox>(form, "txtDisplayBox")->fileForm();
}

// The load command from an empty box up to the box painted, in a window of its own.
void loadSilenceFigure(benchmark::State& state, int megabytes, bool backupOn) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes);
    std::unique_ptr<Form1> form = shared.freshWindow("silence", backupOn);
    asAfterTheFirstTick(*form, backupOn);
    pointAt(*form, shared.documentsFolder(), documentFileName(megabytes));
    SilenceWatch watch;
    for (auto _ : state) {
        control<DocumentBox>(*form, "txtDisplayBox")->setDocumentText({});
        waitForPaint(*control<DocumentBox>(*form, "txtDisplayBox")->viewport());
        settle();
        watch.start();
        loadCommand(*form);
        waitForPaint(*control<DocumentBox>(*form, "txtDisplayBox")->viewport());
        state.SetIterationTime(seconds(watch.stop()));
    }
    if (control<DocumentBox>(*form, "txtDisplayBox")->documentText() != document.text)
        state.SkipWithError("the load gave another text");
}

// The save command, question answered, in a window of its own whose box holds the document as a
// load leaves it; with the backup off the save is the first that needs the file form. first times
// the command from the answer to its end instead of the silence.
void saveFigure(benchmark::State& state, int megabytes, bool backupOn, bool first) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes);
    const std::filesystem::path folder = shared.scratchFolder() / "first-save";
    std::filesystem::create_directories(folder);
    SilenceWatch watch;
    for (auto _ : state) {
        std::unique_ptr<Form1> form = shared.freshWindow("save", backupOn);
        asAfterTheFirstTick(*form, backupOn);
        control<DocumentBox>(*form, "txtDisplayBox")->setDocumentText(document.text);
        pointAt(*form, folder, "saved.txt");
        waitForPaint(*control<DocumentBox>(*form, "txtDisplayBox")->viewport());
        settle();
        std::int64_t answered = 0;
        BoxAnswer yes(QMessageBox::YesRole);
        yes.whileOpen([&answered] { answered = monotonicNs(); });
        watch.start();
        saveCommand(*form, u"エラーが発生しました"_s);
        const std::int64_t end = monotonicNs();
        const std::int64_t silence = watch.stop();
        if (yes.count() != 1) {
            state.SkipWithError("the save did not end after its question");
            break;
        }
        state.SetIterationTime(seconds(first ? end - answered : silence));
    }
    if (fileContent(folder / "saved.txt") != document.bytes + "\r\n")
        state.SkipWithError("the save wrote other bytes");
}

long long writtenBytes() {
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        long long value = 0;
        if (!(io >> value)) break;
        if (key == "wchar:") return value;
    }
    return -1;
}

// The backup on at 1000 ms and nothing typed: once the first tick has written the loaded document,
// what the whole process writes per second over three seconds of ticks.
void idleWritesFigure(benchmark::State& state, int megabytes) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes);
    std::unique_ptr<Form1> form = shared.freshWindow("idle", true);
    control<DocumentBox>(*form, "txtDisplayBox")->setDocumentText(document.text);
    auto turnFor = [](int milliseconds) {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    };
    const std::filesystem::path backup =
        std::filesystem::path(form->currentDirectory().toStdU16String()) / u"BackUp.txt";
    for (auto _ : state) {
        turnFor(2500);
        if (fileContent(backup) != document.bytes + "\r\n") {
            state.SkipWithError("the first tick did not back the document up");
            break;
        }
        const long long before = writtenBytes();
        const std::int64_t start = monotonicNs();
        turnFor(3000);
        const std::int64_t took = monotonicNs() - start;
        const long long after = writtenBytes();
        if (before < 0 || after < before) {
            state.SkipWithError("no /proc/self/io");
            break;
        }
        state.SetIterationTime(seconds(took));
        state.counters["bytes_per_s"] = static_cast<double>(after - before) / seconds(took);
    }
}

benchmark::internal::Benchmark* once(benchmark::internal::Benchmark* b) {
    return b->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

} // namespace

void registerAnsweringFigures() {
    for (const int megabytes : {10, 50, largestDocumentMb}) {
        for (const bool on : {false, true}) {
            const std::string suffix = on ? "-backup-on" : "-backup-off";
            repeated(benchmark::RegisterBenchmark(
                         benchmarkName("figure", ("silence-load" + suffix).c_str(), megabytes).c_str(),
                         loadSilenceFigure, megabytes, on),
                     megabytes)
                ->UseManualTime();
            repeated(benchmark::RegisterBenchmark(
                         benchmarkName("figure", ("silence-save" + suffix).c_str(), megabytes).c_str(),
                         saveFigure, megabytes, on, false),
                     megabytes)
                ->UseManualTime();
        }
        if (megabytes <= 50)
            once(benchmark::RegisterBenchmark(benchmarkName("figure", "idle-writes", megabytes).c_str(),
                                              idleWritesFigure, megabytes));
    }
    repeated(benchmark::RegisterBenchmark(benchmarkName("figure", "save-first", 50).c_str(), saveFigure, 50,
                                          false, true),
             50)
        ->UseManualTime();
}

} // namespace bench
