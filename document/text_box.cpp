#include "document/text_box.h"
#include <QMouseEvent>
DocumentBox::DocumentBox(QWidget* parent) : QPlainTextEdit(parent) {}
std::u16string DocumentBox::documentText() const { return toPlainText().toStdU16String(); }
void DocumentBox::setDocumentText(std::u16string_view text) { setPlainText(QString::fromUtf16(text.data(), text.size())); }
const std::string& DocumentBox::fileBytes() { static std::string s; return s; }
qsizetype DocumentBox::selStart() const { return textCursor().selectionStart(); }
qsizetype DocumentBox::selLength() const { return textCursor().selectionEnd() - textCursor().selectionStart(); }
void DocumentBox::setSelStart(qsizetype) {}
void DocumentBox::setSelLength(qsizetype) {}
void DocumentBox::mousePressEvent(QMouseEvent* event) { QPlainTextEdit::mousePressEvent(event); emit Click(); }
