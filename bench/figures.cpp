// The figures: the editor's own commands on the generated documents, in the real main window.

#include "bench/documents.h"
#include "bench/documents_and_windows.h"
#include "bench/qt_support.h"
#include "bench/registry.h"
#include "box_answer.h"
#include "control.h"
#include "core/backup_writer.h"
#include "core/document_file.h"
#include "ui/backup_tick.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/document_commands.h"
#include "ui/folder_list.h"
#include "ui/form1.h"
#include "ui/search_dialog.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

double seconds(std::int64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e9;
}

std::string fileContent(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An edit that leaves the text as it was, so the box has to hand out its text afresh while every
// run still writes the same document.
void editBackAndForth(DocumentBox& box) {
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(u"x"_s);
    cursor.deletePreviousChar();
}

bool pointAt(Form1& form, const std::filesystem::path& folder, const std::string& name) {
    if (!control<FolderList>(form, "Dir1")->setPath(qtPath(folder))) return false;
    control<QLineEdit>(form, "txtFileName")->setText(QString::fromStdString(name));
    settle();
    return true;
}

// What a save or a tick writes after the document's bytes: the closing CR LF in its encoding.
std::string closingLineEnd(FileEncoding encoding) {
    return documentFileBytes(u"", encoding).substr(byteOrderMark(encoding).size());
}

// Read, decode, fill the text box and paint it: the whole load command from an empty box.
void loadFigure(benchmark::State& state, int megabytes, FileEncoding encoding) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes, encoding);
    Form1& form = shared.window();
    if (!pointAt(form, shared.documentsFolder(), documentFileName(megabytes, encoding))) {
        state.SkipWithError("the folder list cannot show the documents folder");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        shared.clearWindow();
        state.ResumeTiming();
        loadCommand(form);
        waitForPaint(*control<DocumentBox>(form, "txtDisplayBox")->viewport());
    }
    shared.markInWindow(megabytes, encoding);
    if (control<DocumentBox>(form, "txtDisplayBox")->documentText() != document.text ||
        control<DocumentBox>(form, "txtDisplayBox")->fileFormMirror().encoding() != encoding)
        state.SkipWithError("the load gave another text");
}

// From the answer to the overwrite question to the end of the command: the look for characters
// code page 932 cannot hold, text out of the box, encoded, written safely.
void saveFigure(benchmark::State& state, int megabytes, FileEncoding encoding) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes, encoding);
    Form1& form = shared.window();
    shared.showInWindow(megabytes, encoding);
    const std::filesystem::path folder = shared.scratchFolder() / "save";
    std::filesystem::create_directories(folder);
    if (!pointAt(form, folder, "saved.txt")) {
        state.SkipWithError("the folder list cannot show the save folder");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        editBackAndForth(*control<DocumentBox>(form, "txtDisplayBox"));
        settle();
        state.ResumeTiming();
        std::int64_t answered = 0;
        BoxAnswer yes(QMessageBox::YesRole);
        yes.whileOpen([&answered] { answered = monotonicNs(); });
        saveCommand(form, u"エラーが発生しました"_s);
        const std::int64_t end = monotonicNs();
        if (yes.count() != 1) {
            state.SkipWithError("the save did not end after its question");
            break;
        }
        state.SetIterationTime(seconds(end - answered));
    }
    if (fileContent(folder / "saved.txt") != document.bytes + closingLineEnd(encoding))
        state.SkipWithError("the save wrote other bytes");
}

// The save's look for a character code page 932 cannot hold, over a whole document that has none.
void unheldFigure(benchmark::State& state, int megabytes) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    Form1& form = shared.window();
    shared.showInWindow(megabytes);
    // Kept up to date from the first backup tick on; where it is not yet, the look encodes the text
    // once, which the save's write that follows then takes as it is.
    control<DocumentBox>(form, "txtDisplayBox")->fileForm();
    for (auto _ : state) {
        const std::optional<UnheldCharacter> found =
            FileFormMirror::ForSave(control<DocumentBox>(form, "txtDisplayBox")->fileFormMirror())
                .ready()
                .unheld;
        benchmark::DoNotOptimize(found);
        if (found) {
            state.SkipWithError("the document holds a character code page 932 cannot hold");
            break;
        }
    }
}

// One Timer event: both settings read, the timer set, the document written to BackUp.txt, up to the
// end of the write on the writer's thread.
void tickFigure(benchmark::State& state, int megabytes, bool edited,
                FileEncoding encoding = FileEncoding::codePage932) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes, encoding);
    Form1& form = shared.window();
    shared.showInWindow(megabytes, encoding);
    const std::filesystem::path backup = form.currentDirectory().toStdString() + "/BackUp.txt";
    BackupWriter writer;
    auto tick = [&] {
        runBackupTick(*control<BackupTimer>(form, "Timer1"), form.settingsFilePath(), backup,
                      *control<DocumentBox>(form, "txtDisplayBox"), writer);
        return writer.waitUntilIdle(std::chrono::seconds(60));
    };
    // The tick before the measured ones, which has seen the document as it now is.
    tick();
    for (auto _ : state) {
        if (edited) {
            state.PauseTiming();
            editBackAndForth(*control<DocumentBox>(form, "txtDisplayBox"));
            settle();
            state.ResumeTiming();
        }
        if (!tick()) {
            state.SkipWithError("the writer did not end");
            break;
        }
    }
    if (!control<BackupTimer>(form, "Timer1")->isEnabled() ||
        control<BackupTimer>(form, "Timer1")->interval() != 0)
        state.SkipWithError("the tick did not read the settings");
    if (fileContent(backup) != document.bytes + closingLineEnd(encoding))
        state.SkipWithError("the tick wrote other bytes");
}

// Search from the dialog's button: the missing word up to its message, the word at the end up to the
// text box painted with it selected.
void searchFigure(benchmark::State& state, int megabytes, bool atEnd) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes);
    Form1& form = shared.window();
    shared.showInWindow(megabytes);
    DocumentBox& box = *control<DocumentBox>(form, "txtDisplayBox");
    trigger(form, "Search_Search");
    Form4* dialog = form.searchDialog();
    if (!dialog) {
        state.SkipWithError("the search command opened no dialog");
        return;
    }
    waitForPaint(*dialog);
    const std::u16string_view word = atEnd ? wordAtEnd : missingWord;
    control<QLineEdit>(*dialog, "Text1")->setText(QString::fromUtf16(word.data(), qsizetype(word.size())));
    QPushButton* search = control<QPushButton>(*dialog, "search");
    const qsizetype expectedStart = static_cast<qsizetype>(document.text.size() - word.size() - 2);

    for (auto _ : state) {
        state.PauseTiming();
        box.setSelStart(0);
        waitForPaint(*box.viewport());
        settle();
        state.ResumeTiming();
        if (atEnd) {
            const std::int64_t start = monotonicNs();
            search->click();
            waitForPaint(*box.viewport());
            state.SetIterationTime(seconds(monotonicNs() - start));
            if (box.selStart() != expectedStart || box.selLength() != qsizetype(word.size())) {
                state.SkipWithError("the search selected something else");
                break;
            }
        } else {
            std::int64_t shown = 0;
            BoxAnswer ok(QMessageBox::AcceptRole);
            ok.whileOpen([&shown] { shown = monotonicNs(); });
            const std::int64_t start = monotonicNs();
            search->click();
            if (ok.count() != 1) {
                state.SkipWithError("the missing word gave no message");
                break;
            }
            state.SetIterationTime(seconds(shown - start));
        }
    }
    dialog->close();
    settle();
}

} // namespace

void registerFigures() {
    const struct {
        const char* what;
        void (*run)(benchmark::State&, int);
        std::initializer_list<int> megabytes;
        // Timed by the benchmark itself, for a span inside the command.
        bool manualTime;
    } figures[] = {
        {"load",
         [](benchmark::State& state, int m) { loadFigure(state, m, FileEncoding::codePage932); },
         {10, 50},
         false},
        {"load-utf8",
         [](benchmark::State& state, int m) { loadFigure(state, m, FileEncoding::utf8); },
         {50},
         false},
        {"load-utf16",
         [](benchmark::State& state, int m) { loadFigure(state, m, FileEncoding::utf16LeWithBom); },
         {50},
         false},
        {"save",
         [](benchmark::State& state, int m) { saveFigure(state, m, FileEncoding::codePage932); },
         {10, 50},
         true},
        {"save-utf8",
         [](benchmark::State& state, int m) { saveFigure(state, m, FileEncoding::utf8); },
         {50},
         true},
        {"save-utf16",
         [](benchmark::State& state, int m) { saveFigure(state, m, FileEncoding::utf16LeWithBom); },
         {50},
         true},
        {"unheld-scan", unheldFigure, {10, 50}, false},
        {"tick-edited",
         [](benchmark::State& state, int megabytes) { tickFigure(state, megabytes, true); },
         {1, 10},
         false},
        {"tick-edited-utf8",
         [](benchmark::State& state, int megabytes) {
             tickFigure(state, megabytes, true, FileEncoding::utf8);
         },
         {10},
         false},
        {"tick-edited-utf16",
         [](benchmark::State& state, int megabytes) {
             tickFigure(state, megabytes, true, FileEncoding::utf16LeWithBom);
         },
         {10},
         false},
        {"tick-unchanged",
         [](benchmark::State& state, int megabytes) { tickFigure(state, megabytes, false); },
         {10, 50},
         false},
        {"tick-unchanged-utf8",
         [](benchmark::State& state, int megabytes) {
             tickFigure(state, megabytes, false, FileEncoding::utf8);
         },
         {50},
         false},
        {"tick-unchanged-utf16",
         [](benchmark::State& state, int megabytes) {
             tickFigure(state, megabytes, false, FileEncoding::utf16LeWithBom);
         },
         {50},
         false},
        {"search-missing",
         [](benchmark::State& state, int megabytes) { searchFigure(state, megabytes, false); },
         {10, 50},
         true},
        {"search-at-end",
         [](benchmark::State& state, int megabytes) { searchFigure(state, megabytes, true); },
         {10, 50},
         true},
    };
    for (const auto& figure : figures) {
        for (const int megabytes : figure.megabytes) {
            auto* b =
                repeated(benchmark::RegisterBenchmark(benchmarkName("figure", figure.what, megabytes).c_str(),
                                                      figure.run, megabytes),
                         megabytes);
            if (figure.manualTime)
                b->UseManualTime();
            else
                b->UseRealTime();
        }
    }
}

} // namespace bench
