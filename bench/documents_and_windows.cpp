#include "bench/documents_and_windows.h"

#include "bench/qt_support.h"
#include "control.h"
#include "core/document_file.h"
#include "file_bytes.h"
#include "qt_files.h"
#include "ui/backup_timer.h"
#include "ui/document_box.h"
#include "ui/form1.h"
#include "ui/secondary_window.h"

#include <QPlainTextEdit>

#include <optional>
#include <stdexcept>

namespace bench {

namespace {

std::filesystem::path documentsFolder_;
std::filesystem::path scratchFolder_;

// Writes the program folder's "option.ini".
void writeSettingsOrThrow(const std::filesystem::path& program, const QByteArray& bytes) {
    if (!writeSettings(qtPath(program), bytes))
        throw std::runtime_error("cannot write the settings file in " + program.string());
}

} // namespace

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

void DocumentsAndWindows::configure(std::filesystem::path documents, std::filesystem::path scratch) {
    documentsFolder_ = std::move(documents);
    scratchFolder_ = std::move(scratch);
}

DocumentsAndWindows& DocumentsAndWindows::get() {
    static DocumentsAndWindows* shared = [] {
        auto* s = new DocumentsAndWindows;
        s->documents_ = documentsFolder_;
        s->scratch_ = scratchFolder_;
        std::filesystem::create_directories(s->scratch_);
        return s;
    }();
    return *shared;
}

const Document& DocumentsAndWindows::document(int megabytes, FileEncoding encoding) {
    std::unique_ptr<Document>& slot = loaded_[{megabytes, encoding}];
    if (!slot) {
        auto document = std::make_unique<Document>();
        document->megabytes = megabytes;
        document->encoding = encoding;
        document->path = documents_ / documentFileName(megabytes, encoding);
        document->bytes = readBytes(document->path);
        if (document->bytes.empty() || document->bytes == "<none>")
            throw std::runtime_error("no document at " + document->path.string());
        std::optional<DocumentFile> file = readDocument(document->path);
        if (!file || file->encoding != encoding)
            throw std::runtime_error("the editor cannot read " + document->path.string());
        document->text = std::move(file->text);
        document->qtext = QString::fromStdU16String(document->text);
        slot = std::move(document);
    }
    return *slot;
}

Form1& DocumentsAndWindows::window() {
    if (!window_) {
        const std::filesystem::path program = scratch_ / "program";
        const std::filesystem::path current = scratch_ / "current";
        std::filesystem::create_directories(program);
        std::filesystem::create_directories(current);
        writeSettingsOrThrow(program, "[Data]\r\nCheck=1\r\nTime=0\r\n");
        window_ = std::make_unique<Form1>(Form1::Places{qtPath(program), qtPath(current), {{"/", ""}}});
        window_->load();
        if (!control<BackupTimer>(*window_, "Timer1")->isEnabled() ||
            control<BackupTimer>(*window_, "Timer1")->interval() != 0)
            throw std::runtime_error("the benchmark window's backup timer did not take its settings");
        centreOnScreen(*window_);
        showAndWaitForPaint(*window_);
        settle();
    }
    return *window_;
}

void DocumentsAndWindows::showInWindow(int megabytes, FileEncoding encoding) {
    Form1& form = window();
    if (inWindow_ == std::pair{megabytes, encoding}) return;
    control<DocumentBox>(form, "txtDisplayBox")
        ->setDocumentText(document(megabytes, encoding).text, encoding);
    waitForPaint(*control<DocumentBox>(form, "txtDisplayBox")->viewport());
    settle();
    inWindow_ = {megabytes, encoding};
}

void DocumentsAndWindows::clearWindow() {
    Form1& form = window();
    control<DocumentBox>(form, "txtDisplayBox")->setDocumentText({});
    waitForPaint(*control<DocumentBox>(form, "txtDisplayBox")->viewport());
    settle();
    inWindow_ = {0, FileEncoding::codePage932};
}

std::unique_ptr<Form1> DocumentsAndWindows::freshWindow(const std::string& name, bool backupOn) {
    const std::filesystem::path program = scratch_ / (name + "-program");
    const std::filesystem::path current = scratch_ / (name + "-current");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(current);
    writeSettingsOrThrow(program, backupOn ? "[Data]\r\nCheck=1\r\nTime=1000\r\n" : "[Data]\r\nCheck=0\r\n");
    auto form = std::make_unique<Form1>(Form1::Places{qtPath(program), qtPath(current), {{"/", ""}}});
    form->load();
    if (control<BackupTimer>(*form, "Timer1")->isEnabled() != backupOn)
        throw std::runtime_error("a benchmark window's backup timer did not take its settings");
    centreOnScreen(*form);
    showAndWaitForPaint(*form);
    settle();
    return form;
}

QPlainTextEdit& DocumentsAndWindows::bareEdit() {
    if (!bare_) {
        const QSize size = control<DocumentBox>(window(), "txtDisplayBox")->size();
        bare_ = std::make_unique<QPlainTextEdit>();
        bare_->resize(size);
        showAndWaitForPaint(*bare_);
        settle();
    }
    return *bare_;
}

} // namespace bench
