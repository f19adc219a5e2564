// Random edit sequences on the text box in each encoding: after every edit its file form is exactly
// the full conversion of its text, whatever was typed, pasted, deleted, undone or redone, and the
// save's look for a character written as "?" finds one where the text has one in code page 932 and
// never in UTF-8 or UTF-16.
#include "core/ansi_codepage.h"
#include "core/document_file.h"
#include "fuzz_check.h"
#include "ui/document_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Half of a pair, which no literal may spell.
constexpr char16_t loneSurrogate[] = {0xD800, 0};

// Pieces of text the edits are made of: every kind of break, characters of one and two bytes, the
// JIS-side forms, a kept lone lead byte and characters the code page cannot hold.
const char16_t* const words[] = {u"a", u"あ",     u"\r\n",   u"\n",          u"\r",         u"\u2029",
                                 u"ｱ", u"\u301C", u"\uF781", u"\uF7FF",      u"\U0001F600", loneSurrogate,
                                 u"€", u"\t",     u"\u2028", u"漢字テキスト"};

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    unsigned next() { return p_ < end_ ? *p_++ : 0; }
    QString text() {
        QString out;
        for (unsigned n = next() % 6; n > 0; --n)
            out += QString::fromUtf16(words[next() % std::size(words)]);
        return out;
    }

  private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

void key(DocumentBox& box, int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text);
    QCoreApplication::sendEvent(&box, &press);
}

} // namespace

// The toolkit and the font configuration keep caches until the process ends; those are theirs.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6Core.so\nleak:libQt6Gui.so\nleak:libQt6Widgets.so\nleak:libqoffscreen.so\n"
           "leak:libfontconfig.so\nleak:libfreetype.so\nleak:libglib-2.0.so\nleak:libharfbuzz.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the fuzzer ends the process from its own exit handlers, where the toolkit can
    // no longer be torn down in order.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    static DocumentBox* const box = new DocumentBox;
    std::u16string start;
    for (unsigned n = in.next() % 40; n > 0; --n)
        start += in.text().toStdU16String();
    const auto encoding = static_cast<FileEncoding>(in.next() % 7);
    box->setDocumentText(start, encoding);
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const int length = box->document()->characterCount() - 1;
        QTextCursor cursor(box->document());
        cursor.setPosition(static_cast<int>(in.next() * 257u % static_cast<unsigned>(length + 1)));
        cursor.setPosition(static_cast<int>(in.next() * 263u % static_cast<unsigned>(length + 1)),
                           in.next() % 2 ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        box->setTextCursor(cursor);
        switch (in.next() % 10) {
        case 0:
            key(*box, Qt::Key_A, Qt::NoModifier, in.text());
            break;
        case 1:
            key(*box, Qt::Key_Return);
            break;
        case 2:
            key(*box, Qt::Key_Backspace);
            break;
        case 3:
            key(*box, Qt::Key_Delete);
            break;
        case 4:
            QApplication::clipboard()->setText(in.text());
            box->paste();
            break;
        case 5:
            box->undo();
            break;
        case 6:
            box->redo();
            break;
        case 7:
            cursor.insertText(in.text());
            break;
        case 8:
            box->cut();
            break;
        default:
            if (in.next() % 8 == 0) box->setDocumentText(in.text().toStdU16String(), encoding);
            break;
        }
        const std::u16string text = box->documentText();
        FUZZ_CHECK(box->fileForm().bytes() == documentFileBytes(text, encoding));
        // The save's look finds a character written as "?" wherever the whole text has one.
        FUZZ_CHECK(
            FileFormMirror::ForSave(box->fileFormMirror()).ready().unheld.has_value() ==
            (encoding == FileEncoding::codePage932 && findUnheldCharacter(text) != std::u16string::npos));
    }
    return 0;
}
