// The backup while someone types: the user-interface thread's share of a tick after an edit, the
// bookkeeping of one typed character, and the longest stall per second of a scripted typing run
// with the backup ticking. Beside them, select-all and copy of a whole document, time and memory.

#include "bench/documents_and_windows.h"
#include "bench/qt_support.h"
#include "bench/registry.h"
#include "control.h"
#include "core/backup_writer.h"
#include "ui/backup_tick.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/form1.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace bench {

namespace {

double seconds(std::int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e9;
}

std::filesystem::path backupOf(Form1& form) {
    return std::filesystem::path(form.currentDirectory().toStdU16String()) / u"BackUp.txt";
}

// A cursor in the middle of the document, where typing is the slowest for a piece table.
QTextCursor middleOf(QPlainTextEdit& edit) {
    QTextCursor cursor(edit.document()->findBlockByNumber(edit.document()->blockCount() / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    return cursor;
}

// One character typed in the middle of the document, on the user-interface thread.
// The document in a bare QPlainTextEdit, or in the main window's text box, shown.
QPlainTextEdit& editHolding(int megabytes, bool bare) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    if (bare) {
        QPlainTextEdit& edit = shared.bareEdit();
        edit.setPlainText(shared.document(megabytes).qtext);
        return edit;
    }
    shared.showInWindow(megabytes);
    return *control<DocumentBox>(shared.window(), "txtDisplayBox");
}

void keystrokeFigure(benchmark::State& state, int megabytes, bool bare) {
    QPlainTextEdit* edit = &editHolding(megabytes, bare);
    // Asked for its file form once, as the first backup tick does: from then on every edit keeps it
    // up to date, and that is the bookkeeping measured.
    if (!bare) static_cast<DocumentBox*>(edit)->fileForm();
    settle();
    for (auto _ : state) {
        QTextCursor cursor = middleOf(*edit);
        const std::int64_t start = monotonicNs();
        cursor.insertText(u"x"_s);
        const std::int64_t end = monotonicNs();
        cursor.deletePreviousChar();
        state.SetIterationTime(seconds(end - start));
    }
    if (bare) {
        edit->setPlainText(QString());
        settle();
    }
}

// Select-all and copy of the whole document up to the selection painted, in the main window's box
// or in a bare QPlainTextEdit. Select-all alone makes the same copy where the window system has a
// selection clipboard. What it adds to the resident size is measured in a fresh process (probes.cpp).
void selectAllFigure(benchmark::State& state, int megabytes, bool bare) {
    QPlainTextEdit* edit = &editHolding(megabytes, bare);
    auto unselect = [edit] {
        QApplication::clipboard()->clear();
        edit->setTextCursor(QTextCursor(edit->document()));
        waitForPaint(*edit->viewport());
        settle();
    };
    unselect();
    for (auto _ : state) {
        const std::int64_t start = monotonicNs();
        edit->selectAll();
        edit->copy();
        waitForPaint(*edit->viewport());
        state.SetIterationTime(seconds(monotonicNs() - start));
        if (QApplication::clipboard()->text().isEmpty()) state.SkipWithError("the copy left no text");
        unselect();
    }
    if (bare) {
        edit->setPlainText(QString());
        settle();
    }
}

// The tick as the user-interface thread runs it after one typed character, or with nothing typed
// since the last: both settings read, the timer set, the document's pieces handed to the writer. The
// write itself is waited for untimed.
void tickShareFigure(benchmark::State& state, int megabytes, bool edited) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    Form1& form = shared.window();
    shared.showInWindow(megabytes);
    BackupWriter writer;
    DocumentBox& box = *control<DocumentBox>(form, "txtDisplayBox");
    const std::filesystem::path backup = backupOf(form);
    // The tick before the measured ones, after which the box keeps its file form.
    runBackupTick(*control<BackupTimer>(form, "Timer1"), form.settingsFilePath(), backup, box, writer);
    writer.waitUntilIdle(60s);
    for (auto _ : state) {
        if (edited) {
            QTextCursor cursor = middleOf(box);
            cursor.insertText(u"x"_s);
            cursor.deletePreviousChar();
        }
        const std::int64_t start = monotonicNs();
        runBackupTick(*control<BackupTimer>(form, "Timer1"), form.settingsFilePath(), backup, box, writer);
        state.SetIterationTime(seconds(monotonicNs() - start));
        if (!writer.waitUntilIdle(60s)) {
            state.SkipWithError("the writer did not end");
            break;
        }
    }
}

// Ten seconds' worth of typing at one key every 40 ms near the top of the text box, the backup
// ticking every second as Timer1 would. A timer every 5 ms sees how long the thread was away; the
// figure is the longest stall of any one second.
void typingFigure(benchmark::State& state, int megabytes, bool backupOn) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    Form1& form = shared.window();
    shared.showInWindow(megabytes);
    DocumentBox& box = *control<DocumentBox>(form, "txtDisplayBox");
    box.setFocus();
    box.setSelStart(0);
    BackupWriter writer;
    const std::filesystem::path backup = backupOf(form);
    // As after the editor's first tick: the box keeps its file form.
    box.fileForm();
    constexpr int runMs = 6000;
    for (auto _ : state) {
        std::vector<double> worstOfSecond(runMs / 1000 + 1, 0.0);
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            const qint64 now = clock.nsecsElapsed();
            const double stall = static_cast<double>(now - last) / 1e6 - 5.0;
            auto& worst = worstOfSecond[std::min<std::size_t>(now / 1'000'000'000, worstOfSecond.size() - 1)];
            worst = std::max(worst, stall);
            last = now;
        });
        int typed = 0;
        QTimer keys;
        keys.setTimerType(Qt::PreciseTimer);
        QObject::connect(&keys, &QTimer::timeout, &keys, [&] {
            const QChar c = QChar(u'a' + typed++ % 26);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&box, &press);
            QCoreApplication::sendEvent(&box, &release);
        });
        QTimer ticks;
        QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
            runBackupTick(*control<BackupTimer>(form, "Timer1"), form.settingsFilePath(), backup, box,
                          writer);
        });
        probe.start(5);
        keys.start(40);
        if (backupOn) ticks.start(1000);
        QEventLoop loop;
        QTimer::singleShot(runMs, &loop, &QEventLoop::quit);
        loop.exec();
        probe.stop();
        keys.stop();
        ticks.stop();
        writer.waitUntilIdle(60s);
        // The first second holds the start of the timers; the seconds after it are the typing.
        state.SetIterationTime(*std::max_element(worstOfSecond.begin() + 1, worstOfSecond.end() - 1) / 1e3);
        state.counters["keys"] = typed;
    }
    // Back to the document as it was, for the benchmarks after this one.
    shared.clearWindow();
}

benchmark::internal::Benchmark* once(benchmark::internal::Benchmark* b) {
    return b->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseManualTime();
}

} // namespace

void registerTypingFigures() {
    for (const int megabytes : {1, 10, 50})
        repeated(benchmark::RegisterBenchmark(benchmarkName("figure", "tick-share", megabytes).c_str(),
                                              tickShareFigure, megabytes, true),
                 megabytes)
            ->UseManualTime();
    for (const int megabytes : {10, 50})
        repeated(
            benchmark::RegisterBenchmark(benchmarkName("figure", "tick-share-unchanged", megabytes).c_str(),
                                         tickShareFigure, megabytes, false),
            megabytes)
            ->UseManualTime();
    repeated(benchmark::RegisterBenchmark(benchmarkName("figure", "keystroke", 50).c_str(), keystrokeFigure,
                                          50, false),
             10)
        ->UseManualTime();
    repeated(benchmark::RegisterBenchmark(benchmarkName("floor", "keystroke", 50).c_str(), keystrokeFigure,
                                          50, true),
             10)
        ->UseManualTime();
    repeated(benchmark::RegisterBenchmark(benchmarkName("figure", "select-all", 50).c_str(), selectAllFigure,
                                          50, false),
             50)
        ->UseManualTime();
    repeated(benchmark::RegisterBenchmark(benchmarkName("floor", "select-all", 50).c_str(), selectAllFigure,
                                          50, true),
             50)
        ->UseManualTime();
    for (const int megabytes : {10, 50}) {
        once(benchmark::RegisterBenchmark(benchmarkName("figure", "typing-stall", megabytes).c_str(),
                                          typingFigure, megabytes, true));
        once(benchmark::RegisterBenchmark(benchmarkName("floor", "typing-stall", megabytes).c_str(),
                                          typingFigure, megabytes, false));
    }
}

} // namespace bench
