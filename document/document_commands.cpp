#include "document/document_commands.h"

#include "app/form1.h"
#include "browser/folder_list.h"
#include "document/document_file.h"
#include "document/safe_write.h"
#include "document/target_path.h"
#include "document/text_box.h"
#include "document/write_turn.h"
#include "widgets/message_box.h"

#include <QLineEdit>

#include <exception>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QString programTitle = u"ヌペカ"_s;

std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

std::u16string currentTarget(Form1& form) {
    return targetPath(viewOf(form.Dir1->path()), viewOf(form.txtFileName->text()));
}

} // namespace

void loadCommand(Form1& form) {
    form.setBusy(true);
    bool loaded = false;
    try {
        const std::u16string path = currentTarget(form);
        form.setTitle(u"ヌペカ－読み込み中・・・"_s);
        if (std::optional<std::u16string> text = readDocumentFile(nativePath(path))) {
            form.txtDisplayBox->setDocumentText(*text);
            loaded = true;
        }
    } catch (const std::exception&) {
    }
    if (!loaded) showMessage(&form, u"ファイルがありません"_s);
    form.setTitle(programTitle);
    form.setBusy(false);
}

void saveCommand(Form1& form, const QString& failureMessage) {
    if (!askYesNo(&form, u"同じファイル名がある場合は上書き保存されます。\r\rよろしいですか？"_s)) return;
    form.setBusy(true);
    bool saved = false;
    try {
        const std::u16string path = currentTarget(form);
        form.setTitle(u"ヌペカ－書き込み中・・・"_s);
        // A backup of the same file still being written ends first: the two never interleave.
        const WriteTurn turn(nativePath(path));
        saved = replaceFileSafely(nativePath(path), form.txtDisplayBox->fileBytes());
    } catch (const std::exception&) {
    }
    if (saved) {
        form.setTitle(programTitle);
        form.setBusy(false);
        return;
    }
    form.setBusy(false);
    showMessage(&form, failureMessage);
    form.setTitle(programTitle);
}

void newCommand(Form1& form) {
    if (!askYesNo(&form, u"保存されていないデータは消去されます。\r\rよろしいですか？"_s)) return;
    form.txtFileName->setText(u"【ファイル名】.txt"_s);
    form.txtDisplayBox->setDocumentText({});
}
