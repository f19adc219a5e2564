#include "ui/document_commands.h"

#include "core/document_file.h"
#include "core/target_path.h"
#include "ui/answering_wait.h"
#include "ui/document_box.h"
#include "ui/message_box.h"
#include "ui/titles.h"

#include <QTextDocument>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// The text box's document counts as modified from an edit until the commands say its text is that
// of a file, or new: after a load, a save and New. An undo back to that text counts as no edit.
bool editedSinceLoadSaveOrNew(DocumentBox& box) {
    return box.document()->isModified();
}
void markUnedited(DocumentBox& box) {
    box.document()->setModified(false);
}

} // namespace

DocumentWindow::Busy DocumentWindow::busy(const QString& title) {
    return Busy(*this, &title);
}

DocumentWindow::Busy DocumentWindow::busy() {
    return Busy(*this, nullptr);
}

bool DocumentWindow::holdingBack() const {
    for (const Busy* scope = atWork_; scope; scope = scope->outer_)
        if (scope->holdsBack()) return true;
    return false;
}

bool DocumentWindow::holdBack(HeldBack what) {
    const bool holding = holdingBack();
    // One that is done now is no longer due at the end.
    for (Busy* scope = atWork_; scope; scope = scope->outer_)
        (what == HeldBack::backupTick ? scope->tickHeld_ : scope->closeHeld_) = false;
    if (holding) (what == HeldBack::backupTick ? atWork_->tickHeld_ : atWork_->closeHeld_) = true;
    return holding;
}

DocumentWindow::Busy::Busy(DocumentWindow& window, const QString* title)
    : window_(window), outer_(window.atWork_) {
    input_.emplace();
    if (title) show(*title);
    window_.atWork_ = this;
}

void DocumentWindow::Busy::show(const QString& title) {
    if (!hourglass_) window_.setBusy(true);
    hourglass_ = true;
    window_.setTitle(title);
    titled_ = true;
    if (!input_) input_.emplace();
}

void DocumentWindow::Busy::releaseInput() {
    input_.reset();
}

void DocumentWindow::Busy::showArrow() {
    if (hourglass_) window_.setBusy(false);
    hourglass_ = false;
    releaseInput();
}

void DocumentWindow::Busy::end() {
    if (titled_) window_.setTitle(titles::program);
    titled_ = false;
    showArrow();
}

// A scope inside another leaves what it held back to the outer one; the last to end hands it back.
DocumentWindow::Busy::~Busy() {
    end();
    window_.atWork_ = outer_;
    if (outer_) {
        outer_->tickHeld_ = outer_->tickHeld_ || tickHeld_;
        outer_->closeHeld_ = outer_->closeHeld_ || closeHeld_;
        return;
    }
    if (tickHeld_) window_.runHeldBack(HeldBack::backupTick);
    if (closeHeld_) window_.runHeldBack(HeldBack::close);
}

void loadCommand(DocumentWindow& window) {
    // Before anything else: a No leaves the pointer and the title as they were.
    if (editedSinceLoadSaveOrNew(window.textBox()) && !confirmDiscard(window.messageParent())) return;
    auto busy = window.busy(titles::loading);
    bool loaded = false;
    try {
        const std::u16string path = window.documentPath();
        // Read and decoded on a thread of its own, then put into the box a slice at a time, while
        // the window keeps answering; a file form the box keeps is made meanwhile on another thread.
        const std::optional<DocumentFile> file =
            whileAnswering([file = nativePath(path)] { return readDocument(file); });
        if (file) {
            window.textBox().setDocumentText(file->text, file->encoding, {turnEventLoop});
            markUnedited(window.textBox());
            loaded = true;
        }
    } catch (const std::exception&) {
        // No memory for the text (std::bad_alloc) or a std::filesystem error: a failed load like
        // any other, reported by the message below.
    }
    busy.releaseInput();
    // Deliberately while still busy, with the reading title: the hourglass stays over the message
    // and goes only after it is answered, and a tick or a close waits for it too. The save does it
    // the other way round.
    if (!loaded) showMessage(&window.messageParent(), u"ファイルがありません"_s);
    busy.end();
}

namespace {

// A character such as a control or a surrogate alone shows as nothing; it is named by its code.
QString shownCharacter(const std::u16string& character) {
    const QString text = QString::fromStdU16String(character);
    const char32_t code = text.size() == 2 ? QChar::surrogateToUcs4(text[0], text[1]) : text[0].unicode();
    if (QChar::isPrint(code) && !QChar::isSurrogate(code)) return text;
    return u"U+%1"_s.arg(static_cast<uint>(code), 4, 16, QChar(u'0')).toUpper();
}

// Whether the user lets characters the code page cannot hold be written as "?"; true where there is
// none. The backup never asks; it writes "?" all the same.
bool unheldAccepted(DocumentWindow& window, const std::optional<UnheldCharacter>& unheld) {
    if (!unheld) return true;
    return askYesNo(&window.messageParent(),
                    u"%1 行目の「%2」など、シフトJIS で保存できない文字があります。"
                    u"保存できない文字は「?」として保存されます。\r\rよろしいですか？"_s.arg(unheld->line)
                        .arg(shownCharacter(unheld->character)));
}

// Deliberately the pointer first: the failure message shows over the arrow, with the writing title
// once it was set, unlike the load's, which keeps the hourglass; ticks and closes come through
// while it is open.
void reportSaveFailure(DocumentWindow::Busy& busy, DocumentWindow& window, const QString& message) {
    busy.showArrow();
    showMessage(&window.messageParent(), message);
    busy.end();
}

} // namespace

void saveCommand(DocumentWindow& window, const QString& failureMessage) {
    // Where the box keeps no file form yet, it is made while the question is open, so that a Yes
    // finds it ready or nearly; the box keeps it from then on. A large text is taken first with the
    // event loop turning: a tick or a close that comes meanwhile waits for it, and such a close ends
    // the save before its question, as a No to it would.
    std::optional<FileFormMirror::ForSave> fileForm;
    bool closing = false;
    {
        const auto taking = window.busy();
        fileForm.emplace(window.textBox().fileFormMirror());
        closing = taking.closeHeldBack();
    }
    if (closing) return;
    const bool overwrite = askYesNo(&window.messageParent(),
                                    u"同じファイル名がある場合は上書き保存されます。\r\rよろしいですか？"_s);
    // From here to the end of the save, a tick or a close that comes while the form is awaited waits
    // for all of it: it must not come before the save the user confirmed.
    auto busy = window.busy();
    std::optional<FileFormMirror::ToSave> toSave;
    try {
        toSave = fileForm->ready();
    } catch (const std::exception&) {
        // No memory to make the file form or to look at the text: the save fails below.
    }
    // The questions below answer to keys, and ticks and closes meanwhile come through.
    busy.releaseInput();
    if (!overwrite) return;
    if (!toSave) {
        reportSaveFailure(busy, window, failureMessage);
        return;
    }
    // Asked before anything changes, so a No ends the save as a No to the question above does.
    if (!unheldAccepted(window, toSave->unheld)) return;
    busy.show(titles::saving);
    bool saved = false;
    std::u16string path;
    try {
        path = window.documentPath();
        // Written piece by piece on a thread of its own while the window keeps answering.
        saved = whileAnswering(
            [file = nativePath(path), form = std::move(toSave->form)] { return saveDocument(file, form); });
    } catch (const std::exception&) {
        // No memory for the bytes (std::bad_alloc) or a std::filesystem error: a failed save like
        // any other, reported by the message below.
    }
    if (!saved) {
        reportSaveFailure(busy, window, failureMessage);
        return;
    }
    // The file holds what the box shows: nothing came in while it was written.
    markUnedited(window.textBox());
    busy.end();
    window.documentSaved(path);
}

bool confirmDiscard(QWidget& parent) {
    return askYesNo(&parent, u"保存されていないデータは消去されます。\r\rよろしいですか？"_s);
}

void newCommand(DocumentWindow& window) {
    if (!confirmDiscard(window.messageParent())) return;
    window.resetFileName();
    window.textBox().setDocumentText({});
    markUnedited(window.textBox());
}
