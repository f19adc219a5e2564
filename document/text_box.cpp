#include "document/text_box.h"

#include "dialogs/find_text.h"
#include "document/ansi_codepage.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// Set on the character format of a block separator that stands for a bare LF or a bare CR.
constexpr int breakProperty = QTextFormat::UserProperty + 0x4E50;

constexpr char16_t separator = u'\u2029';

std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// Calls segment for the text between separators and atBreak for each separator, in order.
template <class Segment, class AtBreak>
void splitAtSeparators(std::u16string_view raw, Segment&& segment, AtBreak&& atBreak) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = raw.find(separator, from);
        if (at == std::u16string_view::npos) {
            segment(raw.substr(from));
            return;
        }
        segment(raw.substr(from, at - from));
        atBreak();
        from = at + 1;
    }
}

} // namespace

DocumentBox::DocumentBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(document(), &QTextDocument::contentsChange, this, [this](int, int, int) { contentsChanged(); });
}

void DocumentBox::contentsChanged() {
    fileBytesValid_ = false;
    specialBreaksValid_ = false;
    // Format indexes are only stable while the document is not cleared.
    formatKinds_.clear();
}

std::u16string DocumentBox::documentText() const {
    return textBetween(0, document()->characterCount() - 1);
}

void DocumentBox::setDocumentText(std::u16string_view text) {
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    // Off while filling, which also empties the undo history: no earlier break can come back.
    doc->setUndoRedoEnabled(false);
    setPlainText(QString());
    mayHoldSpecialBreaks_ = false;
    QTextCursor cursor(doc);
    insertDocumentText(cursor, text);
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
}

void DocumentBox::insertDocumentText(QTextCursor& cursor, std::u16string_view text) {
    QTextCharFormat crLf = cursor.charFormat();
    crLf.clearProperty(breakProperty);
    auto formatOf = [&crLf](Break kind) {
        QTextCharFormat format = crLf;
        if (kind != Break::CrLf) format.setProperty(breakProperty, static_cast<int>(kind));
        return format;
    };

    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // Runs of text whose breaks are all of one kind go in with one insertion each; a document with
    // CR LF line ends only is a single insertion.
    Break runKind = Break::CrLf;
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) {
        if (end == runStart) return;
        const std::u16string_view run = text.substr(runStart, end - runStart);
        cursor.insertText(QString::fromUtf16(run.data(), static_cast<qsizetype>(run.size())),
                          formatOf(runKind));
        if (runKind != Break::CrLf) mayHoldSpecialBreaks_ = true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        Break kind;
        switch (text[i]) {
        case u'\r':
            kind = i + 1 < text.size() && text[i + 1] == u'\n' ? Break::CrLf : Break::Cr;
            break;
        case u'\n':
            kind = Break::Lf;
            break;
        // The text document breaks a paragraph at these too; they become line ends.
        case separator:
        case u'\uFDD0':
        case u'\uFDD1':
            kind = Break::CrLf;
            break;
        default:
            continue;
        }
        if (kind != runKind) {
            flush(i);
            runStart = i;
            runKind = kind;
        }
        if (text[i] == u'\r' && kind == Break::CrLf) ++i;
    }
    flush(text.size());
    cursor.endEditBlock();
}

DocumentBox::Break DocumentBox::breakKind(int charFormatIndex) const {
    if (charFormatIndex < 0) return Break::CrLf;
    if (static_cast<std::size_t>(charFormatIndex) >= formatKinds_.size()) {
        const QList<QTextFormat> formats = document()->allFormats();
        formatKinds_.assign(
            static_cast<std::size_t>(std::max<qsizetype>(formats.size(), charFormatIndex + 1)), 0);
        for (qsizetype i = 0; i < formats.size(); ++i)
            formatKinds_[static_cast<std::size_t>(i)] =
                static_cast<std::int8_t>(formats[i].intProperty(breakProperty));
    }
    return static_cast<Break>(formatKinds_[static_cast<std::size_t>(charFormatIndex)]);
}

const std::vector<DocumentBox::SpecialBreak>& DocumentBox::specialBreaks() const {
    if (!mayHoldSpecialBreaks_) {
        specialBreaks_.clear();
        return specialBreaks_;
    }
    if (!specialBreaksValid_) {
        specialBreaks_.clear();
        // The character format of a block is that of the separator before it.
        int number = 1;
        for (QTextBlock block = document()->begin().next(); block.isValid(); block = block.next(), ++number) {
            const Break kind = breakKind(block.charFormatIndex());
            if (kind != Break::CrLf) specialBreaks_.push_back({number, kind});
        }
        specialBreaksValid_ = true;
    }
    return specialBreaks_;
}

int DocumentBox::specialBreaksUpTo(int blockNumber) const {
    const std::vector<SpecialBreak>& special = specialBreaks();
    return static_cast<int>(
        std::upper_bound(special.begin(), special.end(), blockNumber,
                         [](int number, const SpecialBreak& b) { return number < b.block; }) -
        special.begin());
}

std::u16string DocumentBox::textBetween(int from, int to) const {
    QString raw;
    if (from == 0 && to == document()->characterCount() - 1) {
        // The same characters as the selection of it all, but copied in one pass: selectedText()
        // looks every fragment up in the document's tree again, which takes ten times as long.
        raw = document()->toRawText();
    } else {
        QTextCursor range(document());
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        raw = range.selectedText();
    }

    const std::vector<SpecialBreak>& special = specialBreaks();
    const int firstBlock = document()->findBlock(from).blockNumber();
    const int lastBlock = document()->findBlock(to).blockNumber();
    const int crLfs = lastBlock - firstBlock - (specialBreaksUpTo(lastBlock) - specialBreaksUpTo(firstBlock));
    std::u16string text;
    text.reserve(static_cast<std::size_t>(raw.size() + crLfs));

    int block = firstBlock;
    auto next = std::upper_bound(special.begin(), special.end(), firstBlock,
                                 [](int number, const SpecialBreak& b) { return number < b.block; });
    splitAtSeparators(
        viewOf(raw), [&text](std::u16string_view segment) { text += segment; },
        [&] {
            ++block;
            Break kind = Break::CrLf;
            if (next != special.end() && next->block == block) kind = (next++)->kind;
            text += kind == Break::CrLf ? u"\r\n" : kind == Break::Lf ? u"\n" : u"\r";
        });
    return text;
}

std::size_t DocumentBox::findFirst(std::u16string_view needle) const {
    // The widget's own text differs from the document only at its breaks, which it holds as one
    // separator each. A needle with no break character in it can only match within a line, where
    // both texts agree, and a separator cannot match it.
    const bool mayMeetBreaks = std::any_of(needle.begin(), needle.end(), [](char16_t c) {
        return c == u'\r' || c == u'\n' || c == separator || c == u'\uFDD0' || c == u'\uFDD1';
    });
    if (mayMeetBreaks) return ::findFirst(documentText(), needle);
    const QString raw = document()->toRawText();
    const std::size_t found = ::findFirst(viewOf(raw), needle);
    if (found == 0) return 0;
    return static_cast<std::size_t>(toDocument(static_cast<int>(found - 1))) + 1;
}

const std::string& DocumentBox::fileBytes() {
    if (fileBytesValid_) return fileBytes_;
    const QString raw = document()->toRawText();
    const std::vector<SpecialBreak>& special = specialBreaks();
    std::string bytes;
    // At most two bytes a unit: the untouched rest of the reservation costs no memory.
    bytes.reserve(static_cast<std::size_t>(raw.size()) * 2 + 2);
    int block = 0;
    auto next = special.begin();
    splitAtSeparators(
        viewOf(raw), [&bytes](std::u16string_view segment) { appendAnsi(bytes, segment); },
        [&] {
            ++block;
            Break kind = Break::CrLf;
            if (next != special.end() && next->block == block) kind = (next++)->kind;
            bytes += kind == Break::CrLf ? "\r\n" : kind == Break::Lf ? "\n" : "\r";
        });
    bytes += "\r\n";
    fileBytes_ = std::move(bytes);
    fileBytesValid_ = true;
    return fileBytes_;
}

qsizetype DocumentBox::toDocument(int position) const {
    const int block = document()->findBlock(position).blockNumber();
    // Every break before the block is one character here; a CR LF is two units.
    return qsizetype{position} + block - specialBreaksUpTo(block);
}

int DocumentBox::toWidget(qsizetype unit, bool afterBreak) const {
    const QTextDocument* doc = document();
    auto startOf = [this, doc](int number) {
        return qsizetype{doc->findBlockByNumber(number).position()} + number - specialBreaksUpTo(number);
    };
    int low = 0;
    int high = doc->blockCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (startOf(middle) <= unit)
            low = middle;
        else
            high = middle - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(low);
    const int textLength = block.length() - 1;
    const qsizetype offset = std::max<qsizetype>(unit - startOf(low), 0);
    if (offset <= textLength) return block.position() + static_cast<int>(offset);
    if (afterBreak && block.next().isValid()) return block.next().position();
    return block.position() + textLength;
}

qsizetype DocumentBox::documentLength() const {
    return toDocument(document()->characterCount() - 1);
}

qsizetype DocumentBox::selStart() const {
    return toDocument(textCursor().selectionStart());
}

qsizetype DocumentBox::selLength() const {
    const QTextCursor cursor = textCursor();
    return toDocument(cursor.selectionEnd()) - toDocument(cursor.selectionStart());
}

void DocumentBox::setSelStart(qsizetype start) {
    QTextCursor cursor(document());
    cursor.setPosition(toWidget(std::clamp<qsizetype>(start, 0, documentLength()), false));
    setTextCursor(cursor);
}

void DocumentBox::setSelLength(qsizetype length) {
    QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    const qsizetype start = toDocument(from);
    const qsizetype end = start + std::clamp<qsizetype>(length, 0, documentLength() - start);
    cursor.setPosition(from);
    cursor.setPosition(toWidget(end, true), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void DocumentBox::mousePressEvent(QMouseEvent* event) {
    QPlainTextEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) emit Click();
}

void DocumentBox::keyPressEvent(QKeyEvent* event) {
    // Enter, with or without Shift, ends the line with CR LF; the line's own break moves on with
    // the text after the caret.
    if (!isReadOnly() && (event->matches(QKeySequence::InsertParagraphSeparator) ||
                          event->matches(QKeySequence::InsertLineSeparator))) {
        QTextCursor cursor = textCursor();
        QTextCharFormat format = cursor.charFormat();
        format.clearProperty(breakProperty);
        cursor.insertBlock(cursor.blockFormat(), format);
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* DocumentBox::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(QString::fromStdU16String(textBetween(cursor.selectionStart(), cursor.selectionEnd())));
    return data;
}

void DocumentBox::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return;
    const QString text = source->text();
    QTextCursor cursor = textCursor();
    insertDocumentText(cursor, viewOf(text));
    setTextCursor(cursor);
    ensureCursorVisible();
}
