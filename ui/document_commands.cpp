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

void saveCommand(DocumentWindow& window, const QString& failureMessage) {
    if (!askYesNo(&window.messageParent(),
                  u"同じファイル名がある場合は上書き保存されます。\r\rよろしいですか？"_s))
        return;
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
    // Deliberately the pointer first: the failure message shows over the arrow, with the writing
    // title, unlike the load's, which keeps the hourglass.
    window.setBusy(false);
    showMessage(&window.messageParent(), failureMessage);
    window.setTitle(titles::program);
}

bool confirmDiscard(QWidget& parent) {
    return askYesNo(&parent, u"保存されていないデータは消去されます。\r\rよろしいですか？"_s);
}

void newCommand(DocumentWindow& window) {
    if (!confirmDiscard(window.messageParent())) return;
    window.resetFileName();
    window.textBox().setDocumentText({});
}
