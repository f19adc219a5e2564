#pragma once

#include "core/file_form.h"
#include "ui/file_form_mirror.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QTextBlock;

// txtDisplayBox: gives back exactly the text it was given. CR LF line ends come back as CR LF and an
// LF alone inside a line survives. Positions are in document units, where CR LF counts two.
//
// Every break (CR LF, a bare LF or a bare CR) is a block of its own, so a file with LF line ends
// still lays out line by line. The kind of a break is kept in the character format of the block
// separator itself: it moves, disappears and comes back with that one character, through merges,
// splits, undo and redo alike.
//
// Its file form mirror (fileFormMirror()) holds the document file form of its text once asked for.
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
    // A new text, written in the encoding given from then on.
    void setDocumentText(std::u16string_view text, FileEncoding encoding = FileEncoding::codePage932);

    // What a fill in slices does between them.
    struct Slices {
        // Runs after each slice, so the caller's event loop can turn while a large text goes in.
        std::function<void()> between;
    };
    // setDocumentText a few tens of milliseconds at a time: each slice ends after a break, and the
    // box holds what setDocumentText would have given. A file form the mirror keeps is made
    // meanwhile on a thread of its own.
    void setDocumentText(std::u16string_view text, FileEncoding encoding, const Slices& slices);

    FileFormMirror& fileFormMirror() { return fileForm_; }
    // fileFormMirror().kept() and fileFormMirror().form().
    bool keepsFileForm() const { return fileForm_.kept(); }
    FileForm fileForm() { return fileForm_.form(); }

    // The 1-based document position of the first occurrence of needle, 0 when there is none: what
    // findFirst gives on documentText(), found without building that text where it can be.
    std::size_t firstPositionOf(std::u16string_view needle) const;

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
    friend class FileFormMirror;

    // The text as another thread can take it: the widget's characters, one separator for each break,
    // and the breaks that are not CR LF.
    class Snapshot {
      public:
        // The document text; safe on any thread.
        std::u16string text() const;

      private:
        friend class DocumentBox;
        friend class FileFormMirror;
        QString raw_;
        std::vector<SpecialBreak> special_;
        std::size_t length_ = 0;
        std::uint64_t change_ = 0;
    };
    // Taken a slice at a time, between() running after each, so that no slice walks the whole of
    // a large text: the caller holds input back meanwhile. Nothing where the text changed all the
    // same before the last slice.
    std::optional<Snapshot> snapshot(const std::function<void()>& between) const;

    // The text of raw, the widget's characters from the start of block firstBlock, with each
    // separator in it replaced by its break.
    template <class String>
    static String withBreaks(std::u16string_view raw, int firstBlock,
                             const std::vector<SpecialBreak>& special, std::size_t reserve);
    void fill(std::u16string_view text, FileEncoding encoding, const Slices* slices);

    void contentsChanged(int position, int added);
    // Inserts text at the cursor with each CR LF, bare LF and bare CR as a break of that kind, or,
    // for text from outside the document, with each of them as a line end.
    enum class Breaks { asGiven, lineEnds };
    void insertDocumentText(QTextCursor& cursor, std::u16string_view text, Breaks breaks = Breaks::asGiven);
    Break breakKind(int charFormatIndex) const;
    // The breaks that are not CR LF, in block order.
    const std::vector<SpecialBreak>& specialBreaks() const;
    int specialBreaksUpTo(int blockNumber) const;
    // The document text between two positions of the widget, breaks in their own form.
    template <class String = std::u16string> String textBetween(int from, int to) const;
    qsizetype toDocument(int position) const;
    // A unit between the CR and the LF of a line end lies before the break, or after it with
    // afterBreak.
    int toWidget(qsizetype unit, bool afterBreak) const;
    qsizetype documentLength() const;

    FileFormMirror fileForm_{*this};
    // Counts the changes of the text, so a snapshot knows whether it still holds.
    std::uint64_t changes_ = 0;
    // True while setDocumentText fills the box, whose file form follows the whole text at its end.
    bool filling_ = false;
    // False only while no break other than CR LF can be in the document or its undo history.
    bool mayHoldSpecialBreaks_ = false;
    mutable std::vector<SpecialBreak> specialBreaks_;
    mutable bool specialBreaksValid_ = false;
    mutable std::vector<std::int8_t> formatKinds_;
};
