#pragma once

#include "core/encoded_text.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QTextBlock;

// A character that the file form writes as "?", and the line of the file it is on, counted from 1.
struct UnheldCharacter {
    std::u16string character;
    std::size_t line;
};

// txtDisplayBox: gives back exactly the text it was given. CR LF line ends come back as CR LF and an
// LF alone inside a line survives. Positions are in document units, where CR LF counts two.
//
// Every break (CR LF, a bare LF or a bare CR) is a block of its own, so a file with LF line ends
// still lays out line by line. The kind of a break is kept in the character format of the block
// separator itself: it moves, disappears and comes back with that one character, through merges,
// splits, undo and redo alike.
//
// Once asked for it, the box keeps the document file form of its text up to date as it is edited:
// each change re-encodes the blocks it touched, so handing out the file form costs no conversion.
class DocumentBox : public QPlainTextEdit {
    Q_OBJECT
    using Break = LineBreak;
    struct SpecialBreak {
        int block; // the block that the break comes before
        Break kind;
    };

  public:
    explicit DocumentBox(QWidget* parent = nullptr);

    std::u16string documentText() const;
    void setDocumentText(std::u16string_view text);

    // What a fill in slices does between them and at its end.
    struct Slices {
        // Runs after each slice, so the caller's event loop can turn while a large text goes in.
        std::function<void()> between;
        // The file form of the text, made elsewhere meanwhile; asked for at the end only when the
        // box keeps its file form. Without it the box encodes the text itself.
        std::function<EncodedText()> fileForm;
    };
    // setDocumentText a few tens of milliseconds at a time: each slice ends after a break, and the
    // box holds what setDocumentText would have given.
    void setDocumentText(std::u16string_view text, const Slices& slices);
    // True from the first time the file form was asked for: a new text then needs its file form too.
    bool keepsFileForm() const { return encodedKept_; }

    // The text as another thread can take it: the widget's characters, one separator for each break,
    // and the breaks that are not CR LF.
    class Snapshot {
      public:
        // The document text; safe on any thread.
        std::u16string text() const;
        // The file form of that text; safe on any thread.
        EncodedText fileForm() const;

      private:
        friend class DocumentBox;
        QString raw_;
        std::vector<SpecialBreak> special_;
        std::size_t length_ = 0;
        std::uint64_t change_ = 0;
    };
    Snapshot snapshot() const;
    // Takes the file form of the snapshot's text, made elsewhere, and keeps it up to date from then
    // on; nothing happens when the text has changed since the snapshot.
    void keepFileForm(EncodedText encoded, const Snapshot& of);

    // The 1-based document position of the first occurrence of needle, 0 when there is none: what
    // findFirst gives on documentText(), found without building that text where it can be.
    std::size_t firstPositionOf(std::u16string_view needle) const;

    // The document file form of the current text, as pieces that stay as they are while the box is
    // edited on: cheap to take, and safe to hand to another thread. The first call encodes the whole text;
    // from then on the box keeps the file form up to date, so a box whose file form nobody asks for holds no
    // encoded copy.
    FileForm fileForm();

    // The first character of the text that the file form writes as "?" although it is no "?";
    // nothing when the code page holds every one. Looks only at the lines whose file form holds a
    // "?", so it costs one search of the file form's bytes (and, like fileForm(), a first call
    // encodes the whole text).
    std::optional<UnheldCharacter> firstUnheldCharacter();

    qsizetype selStart() const;
    qsizetype selLength() const;
    void setSelStart(qsizetype start);
    void setSelLength(qsizetype length);

  signals:
    void Click();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    // The text of raw, the widget's characters from the start of block firstBlock, with each
    // separator in it replaced by its break.
    static std::u16string withBreaks(std::u16string_view raw, int firstBlock,
                                     const std::vector<SpecialBreak>& special, std::size_t reserve);
    void fill(std::u16string_view text, const Slices* slices);

    void contentsChanged(int position, int added);
    // The file form again for the blocks that the change from position touched.
    void encodeChange(int position, int added);
    void encodeAll();
    bool appendEncodedBlock(std::string& out, const QTextBlock& block) const;
    // Inserts text at the cursor with each CR LF, bare LF and bare CR as a break of that kind, or,
    // for text from outside the document, with each of them as a line end.
    enum class Breaks { asGiven, lineEnds };
    void insertDocumentText(QTextCursor& cursor, std::u16string_view text, Breaks breaks = Breaks::asGiven);
    Break breakKind(int charFormatIndex) const;
    // The breaks that are not CR LF, in block order.
    const std::vector<SpecialBreak>& specialBreaks() const;
    int specialBreaksUpTo(int blockNumber) const;
    // The document text between two positions of the widget, breaks in their own form.
    std::u16string textBetween(int from, int to) const;
    qsizetype toDocument(int position) const;
    // A unit between the CR and the LF of a line end lies before the break, or after it with
    // afterBreak.
    int toWidget(qsizetype unit, bool afterBreak) const;
    qsizetype documentLength() const;

    EncodedText encoded_;
    bool encodedKept_ = false;
    // Counts the changes of the text, so a snapshot knows whether it still holds.
    std::uint64_t changes_ = 0;
    // True while setDocumentText fills the box, which encodes the whole text at its end.
    bool filling_ = false;
    // False only while no break other than CR LF can be in the document or its undo history.
    bool mayHoldSpecialBreaks_ = false;
    mutable std::vector<SpecialBreak> specialBreaks_;
    mutable bool specialBreaksValid_ = false;
    mutable std::vector<std::int8_t> formatKinds_;
};
