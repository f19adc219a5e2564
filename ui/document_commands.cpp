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

void loadCommand(DocumentWindow& window) {
    // Before anything else: a No leaves the pointer and the title as they were.
    if (editedSinceLoadSaveOrNew(window.textBox()) && !confirmDiscard(window.messageParent())) return;
    window.setBusy(true);
    HeldInput held;
    bool loaded = false;
    try {
        const std::u16string path = window.documentPath();
        window.setTitle(titles::loading);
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
    held.release();
    // Deliberately while still busy, with the reading title: the hourglass stays over the message
    // and goes only after it is answered. The save below does it the other way round.
    if (!loaded) showMessage(&window.messageParent(), u"ファイルがありません"_s);
    window.setTitle(titles::program);
    window.setBusy(false);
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
// once it was set, unlike the load's, which keeps the hourglass.
void reportSaveFailure(DocumentWindow& window, const QString& message) {
    window.setBusy(false);
    showMessage(&window.messageParent(), message);
    window.setTitle(titles::program);
}

} // namespace

void saveCommand(DocumentWindow& window, const QString& failureMessage) {
    // Where the box keeps no file form yet, it is made while the question is open, so that a Yes
    // finds it ready or nearly; the box keeps it from then on.
    FileFormMirror::ForSave fileForm(window.textBox().fileFormMirror());
    const bool overwrite = askYesNo(&window.messageParent(),
                                    u"同じファイル名がある場合は上書き保存されます。\r\rよろしいですか？"_s);
    std::optional<FileFormMirror::ToSave> toSave;
    try {
        toSave = fileForm.ready();
    } catch (const std::exception&) {
        // No memory to make the file form or to look at the text: the save fails below.
    }
    if (!overwrite) return;
    if (!toSave) {
        reportSaveFailure(window, failureMessage);
        return;
    }
    // Asked before anything changes, so a No ends the save as a No to the question above does.
    if (!unheldAccepted(window, toSave->unheld)) return;
    window.setBusy(true);
    HeldInput held;
    bool saved = false;
    std::u16string path;
    try {
        path = window.documentPath();
        window.setTitle(titles::saving);
        // Written piece by piece on a thread of its own while the window keeps answering.
        saved = whileAnswering(
            [file = nativePath(path), form = std::move(toSave->form)] { return saveDocument(file, form); });
    } catch (const std::exception&) {
        // No memory for the bytes (std::bad_alloc) or a std::filesystem error: a failed save like
        // any other, reported by the message below.
    }
    held.release();
    if (saved) {
        // The file holds what the box shows: nothing came in while it was written.
        markUnedited(window.textBox());
        window.setTitle(titles::program);
        window.setBusy(false);
        window.documentSaved(path);
        return;
    }
    reportSaveFailure(window, failureMessage);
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
