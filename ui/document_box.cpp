#include "ui/document_box.h"

#include "core/find_text.h"
#include "ui/text_view.h"

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <new>
#include <optional>

namespace {

// Set on the character format of a block separator that stands for a bare LF or a bare CR.
constexpr int breakProperty = QTextFormat::UserProperty + 0x4E50;

constexpr char16_t separator = u'\u2029';

// A slice of a fill takes about this long, well under the 50 ms in which a window must answer: a
// slice goes on at about the pace of the one before, which the text document keeps from one slice
// to the next within a small factor, and a slice that took longer makes the next one smaller at
// once.
constexpr qint64 sliceNs = 20'000'000;
// A snapshot of a text up to this many units is taken in one go, a few milliseconds; one of a larger
// text block by block, in slices of about sliceNs, looking at the clock every blocksPerClockLook
// blocks.
constexpr int wholeSnapshotUnits = 1 << 20;
constexpr int blocksPerClockLook = 256;
constexpr std::size_t firstSliceUnits = 256 * 1024;
constexpr std::size_t fewestSliceUnits = 16 * 1024;

// Where a slice of about units from from ends: just after the first break at or past that point, so
// that a CR LF is never cut in two and every slice adds blocks; the end of the text where no break
// follows. A line longer than a slice is one slice of its own.
std::size_t sliceEnd(std::u16string_view text, std::size_t from, std::size_t units) {
    std::size_t at = std::min(text.size(), from + units);
    if (at > from) --at;
    while (at < text.size() && !isBreakCharacter(text[at]))
        ++at;
    return at < text.size() ? at + breakAt(text, at).units : text.size();
}

// What a copy from the box carries besides its plain text: the document text with each break in its
// own form, in UTF-16. Only a paste of this keeps a bare LF or a bare CR as it is; text from anywhere
// else has line ends only.
const QString documentTextFormat = QStringLiteral("application/x-nupeka-document-text");

// A copy from the box: the document text, whose plain text it is. The document text format is made
// from it only when it is asked for, by a paste in another program for instance; a paste into a box
// of this program takes the text itself.
class CopiedText : public QMimeData {
  public:
    explicit CopiedText(QString text) : text_(std::move(text)) { setText(text_); }
    const QString& documentText() const { return text_; }

    QStringList formats() const override {
        QStringList formats = QMimeData::formats();
        if (!text_.isEmpty()) formats.append(documentTextFormat);
        return formats;
    }
    bool hasFormat(const QString& mimeType) const override {
        return (mimeType == documentTextFormat && !text_.isEmpty()) || QMimeData::hasFormat(mimeType);
    }

  protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != documentTextFormat) return QMimeData::retrieveData(mimeType, type);
        return QByteArray(reinterpret_cast<const char*>(text_.constData()), text_.size() * 2);
    }

  private:
    QString text_;
};

bool holdsBreak(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isBreakCharacter(c.unicode()); });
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
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { contentsChanged(position, added); });
}

void DocumentBox::contentsChanged(int position, int added) {
    ++changes_;
    specialBreaksValid_ = false;
    // Format indexes are only stable while the document is not cleared.
    formatKinds_.clear();
    if (!filling_) fileForm_.follow(position, added);
}

std::u16string DocumentBox::documentText() const {
    return textBetween(0, document()->characterCount() - 1);
}

void DocumentBox::setDocumentText(std::u16string_view text, FileEncoding encoding) {
    fill(text, encoding, nullptr);
}

void DocumentBox::setDocumentText(std::u16string_view text, FileEncoding encoding, const Slices& slices) {
    fill(text, encoding, &slices);
}

void DocumentBox::fill(std::u16string_view text, FileEncoding encoding, const Slices* slices) {
    QTextDocument* doc = document();
    const bool undo = doc->isUndoRedoEnabled();
    // Off while filling, which also empties the undo history: no earlier break can come back.
    doc->setUndoRedoEnabled(false);
    // A kept file form follows at the end, made from the text itself: for a fill in slices on a
    // thread of its own meanwhile.
    filling_ = true;
    fileForm_.startOver(encoding);
    struct Filled {
        DocumentBox& box;
        bool followed = false;
        ~Filled() {
            box.filling_ = false;
            if (followed || !box.fileForm_.kept()) return;
            // A fill that failed part of the way leaves what it did insert; that is followed then.
            try {
                box.fileForm_.followAll();
            } catch (const std::bad_alloc&) {
                // No memory even for that: the file form stays as the fill left it.
            }
        }
    } filled{*this};
    std::optional<FileFormMirror::Making> making;
    if (slices && fileForm_.kept())
        making.emplace([text, encoding](FileFormBlocks& blocks) {
            blocks = FileFormBlocks(encoding);
            blocks.assign(text);
        });
    setPlainText(QString());
    mayHoldSpecialBreaks_ = false;
    QTextCursor cursor(doc);
    if (!slices) {
        insertDocumentText(cursor, text);
    } else {
        // Each slice is an insertion of its own, so the window can answer between slices; the size
        // of the next follows from how long this one took. The box paints once, when it is full: a
        // repaint at every turn would cost more than the window's answers.
        setUpdatesEnabled(false);
        struct Painted {
            DocumentBox& box;
            ~Painted() { box.setUpdatesEnabled(true); }
        } painted{*this};
        std::size_t units = firstSliceUnits;
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t end = sliceEnd(text, from, units);
            QElapsedTimer clock;
            clock.start();
            insertDocumentText(cursor, text.substr(from, end - from));
            const qint64 took = std::max<qint64>(clock.nsecsElapsed(), 1);
            // At most twice as many units as this slice's: the pace slows as the document grows.
            const double scale =
                std::clamp(static_cast<double>(sliceNs) / static_cast<double>(took), 0.25, 2.0);
            units =
                std::max(fewestSliceUnits, static_cast<std::size_t>(static_cast<double>(end - from) * scale));
            from = end;
            if (slices->between) slices->between();
        }
    }
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
    if (making)
        fileForm_.keep(making->take());
    else
        fileForm_.assign(text);
    filled.followed = true;
    // The box paints in a turn of its own, apart from what the caller does once the text is in.
    if (slices && slices->between) slices->between();
}

std::optional<DocumentBox::Snapshot> DocumentBox::snapshot(const std::function<void()>& between) const {
    const QTextDocument* doc = document();
    Snapshot taken;
    taken.change_ = changes_;
    const int characters = doc->characterCount() - 1;
    if (characters <= wholeSnapshotUnits) {
        taken.raw_ = doc->toRawText();
        taken.special_ = specialBreaks();
        taken.length_ = static_cast<std::size_t>(documentLength());
        return taken;
    }
    // Block by block, a slice of about sliceNs at a time: each block's characters, a separator
    // before each block but the first, and the kind of each break that is not CR LF (the character
    // format of a block is that of the separator before it).
    taken.raw_.reserve(characters);
    const bool special = mayHoldSpecialBreaks_;
    int number = 0;
    QTextBlock block = doc->begin();
    while (block.isValid()) {
        QElapsedTimer clock;
        clock.start();
        do {
            for (int i = 0; i < blocksPerClockLook && block.isValid(); ++i, ++number, block = block.next()) {
                if (number > 0) {
                    taken.raw_ += separator;
                    if (special) {
                        const Break kind = breakKind(block.charFormatIndex());
                        if (kind != Break::CrLf) taken.special_.push_back({number, kind});
                    }
                }
                taken.raw_ += block.text();
            }
        } while (block.isValid() && clock.nsecsElapsed() < sliceNs);
        if (!block.isValid() || !between) continue;
        between();
        // Nothing is to change the text meanwhile; where something did all the same, the blocks
        // left are no longer those of the text taken so far.
        if (changes_ != taken.change_) return std::nullopt;
    }
    specialBreaks_ = taken.special_;
    specialBreaksValid_ = true;
    // One unit for each character and each break, two for a CR LF.
    taken.length_ = static_cast<std::size_t>(taken.raw_.size()) + static_cast<std::size_t>(number - 1) -
                    taken.special_.size();
    return taken;
}

std::u16string DocumentBox::Snapshot::text() const {
    const std::u16string_view raw(reinterpret_cast<const char16_t*>(raw_.constData()),
                                  static_cast<std::size_t>(raw_.size()));
    return withBreaks<std::u16string>(raw, 0, special_, length_);
}

void DocumentBox::insertDocumentText(QTextCursor& cursor, std::u16string_view text, Breaks breaks) {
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
        // The document copies what it inserts, so the run goes in without a copy of its own.
        cursor.insertText(QString::fromRawData(reinterpret_cast<const QChar*>(run.data()),
                                               static_cast<qsizetype>(run.size())),
                          formatOf(runKind));
        if (runKind != Break::CrLf) mayHoldSpecialBreaks_ = true;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isBreakCharacter(text[i])) continue;
        const BreakAt found = breakAt(text, i);
        const Break kind = breaks == Breaks::lineEnds ? Break::CrLf : found.kind;
        if (kind != runKind) {
            flush(i);
            runStart = i;
            runKind = kind;
        }
        i += found.units - 1;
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

template <class String> String DocumentBox::textBetween(int from, int to) const {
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
    return withBreaks<String>(viewOf(raw), firstBlock, special, static_cast<std::size_t>(raw.size() + crLfs));
}

namespace {

void append(std::u16string& text, std::u16string_view part) {
    text += part;
}

void append(QString& text, std::u16string_view part) {
    text.append(QStringView(part.data(), static_cast<qsizetype>(part.size())));
}

} // namespace

template <class String>
String DocumentBox::withBreaks(std::u16string_view raw, int firstBlock,
                               const std::vector<SpecialBreak>& special, std::size_t reserve) {
    String text;
    text.reserve(static_cast<decltype(text.size())>(reserve));
    int block = firstBlock;
    auto next = std::upper_bound(special.begin(), special.end(), firstBlock,
                                 [](int number, const SpecialBreak& b) { return number < b.block; });
    splitAtSeparators(
        raw, [&text](std::u16string_view segment) { append(text, segment); },
        [&] {
            ++block;
            Break kind = Break::CrLf;
            if (next != special.end() && next->block == block) kind = (next++)->kind;
            append(text, breakText(kind));
        });
    return text;
}

std::size_t DocumentBox::firstPositionOf(std::u16string_view needle) const {
    // The widget's own text differs from the document only at its breaks, which it holds as one
    // separator each. A needle with no break character in it can only match within a line, where
    // both texts agree, and a separator cannot match it.
    const bool mayMeetBreaks = std::any_of(needle.begin(), needle.end(), isBreakCharacter);
    if (mayMeetBreaks) return findFirst(documentText(), needle);
    const QString raw = document()->toRawText();
    const std::size_t found = findFirst(viewOf(raw), needle);
    if (found == 0) return 0;
    return static_cast<std::size_t>(toDocument(static_cast<int>(found - 1))) + 1;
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
    return new CopiedText(textBetween<QString>(cursor.selectionStart(), cursor.selectionEnd()));
}

void DocumentBox::insertFromMimeData(const QMimeData* source) {
    if (!source) return;
    QTextCursor cursor = textCursor();
    if (const auto* copied = dynamic_cast<const CopiedText*>(source)) {
        // A copy from a box of this program, handed over as it is.
        insertDocumentText(cursor, viewOf(copied->documentText()));
    } else if (const QByteArray document = source->data(documentTextFormat);
               !document.isEmpty() && document.size() % 2 == 0) {
        std::u16string text(static_cast<std::size_t>(document.size() / 2), u'\0');
        std::copy_n(document.constData(), document.size(), reinterpret_cast<char*>(text.data()));
        insertDocumentText(cursor, text);
    } else if (source->hasText()) {
        const QString text = source->text();
        insertDocumentText(cursor, viewOf(text), Breaks::lineEnds);
    } else {
        return;
    }
    setTextCursor(cursor);
    ensureCursorVisible();
}

void DocumentBox::inputMethodEvent(QInputMethodEvent* event) {
    // A committed break would take the format of the text before the caret, which may be that of a
    // bare LF's line: the commit goes in here as text from outside, line ends only, and the widget
    // gets the rest of the event.
    const QString commit = event->commitString();
    if (isReadOnly() || !holdsBreak(commit)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    const int at = cursor.position() + event->replacementStart();
    cursor.setPosition(std::clamp(at, 0, document()->characterCount() - 1));
    cursor.setPosition(std::clamp(at + event->replacementLength(), 0, document()->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    insertDocumentText(cursor, viewOf(commit), Breaks::lineEnds);
    cursor.endEditBlock();
    setTextCursor(cursor);
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&rest);
    event->accept();
}
