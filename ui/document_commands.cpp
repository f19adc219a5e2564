#include "ui/document_commands.h"

#include "core/document_file.h"
#include "core/safe_write.h"
#include "core/target_path.h"
#include "core/write_turn.h"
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

EncodedText encodedOf(std::u16string_view text) {
    EncodedText encoded;
    encoded.assign(text);
    return encoded;
}

// Writes bytes over file, on the thread that runs this.
bool writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    // A backup of the same file still being written ends first: the two never interleave.
    const WriteTurn turn(file);
    const bool saved = replaceFileSafely(file, bytes);
    // No backup taken before this save is written over it.
    if (saved) turn.landed();
    return saved;
}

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
        const std::optional<std::u16string> text =
            whileAnswering([file = nativePath(path)] { return readDocumentFile(file); });
        if (text) {
            DocumentBox& box = window.textBox();
            std::optional<BackgroundWork<EncodedText>> encoding;
            if (box.keepsFileForm()) encoding.emplace([&text] { return encodedOf(*text); });
            box.setDocumentText(
                *text, {turnEventLoop, [&] { return encoding ? encoding->take() : encodedOf(*text); }});
            markUnedited(box);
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

enum class Unheld { none, accepted, declined, unknown };

// Whether the text holds characters the code page cannot hold, and if so whether the user lets them
// be written as "?". The backup never asks; it writes "?" all the same.
Unheld askAboutUnheldCharacters(DocumentWindow& window) {
    std::optional<UnheldCharacter> unheld;
    try {
        unheld = window.textBox().firstUnheldCharacter();
    } catch (const std::exception&) {
        return Unheld::unknown; // no memory to look at the text
    }
    if (!unheld) return Unheld::none;
    const bool yes =
        askYesNo(&window.messageParent(),
                 u"%1 行目の「%2」など、シフトJIS で保存できない文字があります。"
                 u"保存できない文字は「?」として保存されます。\r\rよろしいですか？"_s.arg(unheld->line)
                     .arg(shownCharacter(unheld->character)));
    return yes ? Unheld::accepted : Unheld::declined;
}

// The file form of a box that does not keep one yet, for the first save of its text: made on a
// thread of its own from a snapshot of the text while the overwrite question is open, so that a Yes
// finds it ready or nearly, and kept by the box from then on. The question blocks the window, so the
// text stays as it was.
class FileFormMadeElsewhere {
  public:
    explicit FileFormMadeElsewhere(DocumentBox& box) : box_(box) {
        if (box.keepsFileForm()) return;
        snapshot_.emplace(box.snapshot());
        work_.emplace([snapshot = &*snapshot_] { return snapshot->fileForm(); });
    }
    // Waits for it, the window answering and its input held back, and hands it to the box.
    void keep() {
        if (!work_) return;
        const HeldInput held;
        EncodedText encoded = work_->take();
        work_.reset();
        box_.keepFileForm(std::move(encoded), *snapshot_);
    }

  private:
    DocumentBox& box_;
    std::optional<DocumentBox::Snapshot> snapshot_;
    // Ends before the snapshot it reads goes.
    std::optional<BackgroundWork<EncodedText>> work_;
};

// Deliberately the pointer first: the failure message shows over the arrow, with the writing title
// once it was set, unlike the load's, which keeps the hourglass.
void reportSaveFailure(DocumentWindow& window, const QString& message) {
    window.setBusy(false);
    showMessage(&window.messageParent(), message);
    window.setTitle(titles::program);
}

} // namespace

void saveCommand(DocumentWindow& window, const QString& failureMessage) {
    std::optional<FileFormMadeElsewhere> form;
    try {
        form.emplace(window.textBox());
    } catch (const std::exception&) {
        // No memory for a snapshot: the look below makes the file form itself, or fails the save.
    }
    const bool overwrite = askYesNo(&window.messageParent(),
                                    u"同じファイル名がある場合は上書き保存されます。\r\rよろしいですか？"_s);
    try {
        if (form) form->keep();
    } catch (const std::exception&) {
        // As above.
    }
    form.reset();
    if (!overwrite) return;
    // Asked before anything changes, so a No ends the save as a No to the question above does.
    switch (askAboutUnheldCharacters(window)) {
    case Unheld::declined:
        return;
    case Unheld::unknown:
        reportSaveFailure(window, failureMessage);
        return;
    case Unheld::none:
    case Unheld::accepted:
        break;
    }
    window.setBusy(true);
    HeldInput held;
    bool saved = false;
    try {
        const std::u16string path = window.documentPath();
        window.setTitle(titles::saving);
        // Joined and written on a thread of its own while the window keeps answering.
        saved = whileAnswering([file = nativePath(path), form = window.textBox().fileForm()] {
            return writeBytes(file, form.bytes());
        });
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
