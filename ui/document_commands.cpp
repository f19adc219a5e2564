#include "ui/document_commands.h"

#include "core/document_file.h"
#include "core/safe_write.h"
#include "core/target_path.h"
#include "core/write_turn.h"
#include "ui/document_box.h"
#include "ui/message_box.h"
#include "ui/titles.h"

#include <exception>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

void loadCommand(DocumentWindow& window) {
    window.setBusy(true);
    bool loaded = false;
    try {
        const std::u16string path = window.targetPath();
        window.setTitle(titles::loading);
        if (std::optional<std::u16string> text = readDocumentFile(nativePath(path))) {
            window.textBox().setDocumentText(*text);
            loaded = true;
        }
    } catch (const std::exception&) {
        // No memory for the text (std::bad_alloc) or a std::filesystem error: a failed load like
        // any other, reported by the message below.
    }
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

// Deliberately the pointer first: the failure message shows over the arrow, with the writing title
// once it was set, unlike the load's, which keeps the hourglass.
void reportSaveFailure(DocumentWindow& window, const QString& message) {
    window.setBusy(false);
    showMessage(&window.messageParent(), message);
    window.setTitle(titles::program);
}

} // namespace

void saveCommand(DocumentWindow& window, const QString& failureMessage) {
    if (!askYesNo(&window.messageParent(),
                  u"同じファイル名がある場合は上書き保存されます。\r\rよろしいですか？"_s))
        return;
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
    bool saved = false;
    try {
        const std::u16string path = window.targetPath();
        window.setTitle(titles::saving);
        // A backup of the same file still being written ends first: the two never interleave.
        const WriteTurn turn(nativePath(path));
        saved = replaceFileSafely(nativePath(path), window.textBox().fileForm().bytes());
        if (saved) turn.landed();
    } catch (const std::exception&) {
        // No memory for the bytes (std::bad_alloc) or a std::filesystem error: a failed save like
        // any other, reported by the message below.
    }
    if (saved) {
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
}
