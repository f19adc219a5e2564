#pragma once

#include "core/file_encoding.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// How a line of the document ends. The text box keeps each kind apart; the file form writes each as
// itself.
enum class LineBreak : std::uint8_t { CrLf, Lf, Cr };

// The one list of break texts.
std::u16string_view breakText(LineBreak kind);

// The characters that end a paragraph of the text box when inserted: CR and LF in their three
// forms, and the separators the text document itself breaks at, which become CR LF.
inline bool isBreakCharacter(char16_t c) {
    return c == u'\r' || c == u'\n' || c == u'\u2029' || c == u'\uFDD0' || c == u'\uFDD1';
}

struct BreakAt {
    LineBreak kind;
    std::size_t units;
};
// The break that text[i] starts, and how many units it takes (text[i] is a break character).
inline BreakAt breakAt(std::u16string_view text, std::size_t i) {
    switch (text[i]) {
    case u'\r':
        return i + 1 < text.size() && text[i + 1] == u'\n' ? BreakAt{LineBreak::CrLf, 2}
                                                           : BreakAt{LineBreak::Cr, 1};
    case u'\n':
        return {LineBreak::Lf, 1};
    default:
        return {LineBreak::CrLf, 1};
    }
}

// Calls line(text) for the text up to each break and then atBreak(kind) for that break, in order,
// ending with line() for the text after the last break.
template <class Line, class AtBreak>
void forEachLine(std::u16string_view text, Line&& line, AtBreak&& atBreak) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!isBreakCharacter(text[i])) continue;
        line(text.substr(from, i - from));
        const BreakAt found = breakAt(text, i);
        atBreak(found.kind);
        i += found.units - 1;
        from = i + 1;
    }
    line(text.substr(from));
}

// The file form of a document at one moment: shared pieces that nobody changes any more, so a
// snapshot may go to another thread while the document is edited on.
class FileForm {
  public:
    struct Piece {
        std::string bytes;
        // Where each block of the piece ends in bytes, its break included.
        std::vector<std::uint32_t> ends;
        // False only where no character of the piece was written as "?" although it is none.
        bool mayHoldUnheld = true;
    };

    FileForm() = default;
    FileForm(std::vector<std::shared_ptr<const Piece>> pieces, std::size_t size, FileEncoding encoding)
        : pieces_(std::move(pieces)), size_(size), encoding_(encoding) {}

    // The document file form: the byte-order mark where the encoding has one, every piece in order,
    // then one CR LF.
    std::string bytes() const;
    // The same bytes in runs, without a copy: the mark, each piece, the closing CR LF. They view
    // the form's pieces, which live as long as the form.
    std::vector<std::string_view> runs() const;
    std::size_t size() const;
    FileEncoding encoding() const { return encoding_; }
    // Two forms that hold the very same pieces hold the same text: told apart without a byte read.
    const std::vector<std::shared_ptr<const Piece>>& pieces() const { return pieces_; }

    // Calls found(number) for each block, in order, whose bytes hold a "?" in a piece that may hold
    // a character written as "?" although it is none, until found returns true: the blocks where the
    // look for such a character need go. No other character's bytes hold 0x3F, which is never the
    // second byte of a pair. Only code page 932 writes a character as "?": in UTF-8 and UTF-16 no
    // piece may hold one.
    template <class Found> void forEachBlockThatMayHoldUnheld(Found&& found) const {
        std::size_t firstBlock = 0;
        for (const auto& piece : pieces_) {
            if (!piece->mayHoldUnheld) {
                firstBlock += piece->ends.size();
                continue;
            }
            for (std::size_t at = piece->bytes.find('?'); at != std::string::npos;) {
                const auto end = std::upper_bound(piece->ends.begin(), piece->ends.end(), at);
                if (found(firstBlock + static_cast<std::size_t>(end - piece->ends.begin()))) return;
                at = piece->bytes.find('?', *end);
            }
            firstBlock += piece->ends.size();
        }
    }

  private:
    std::vector<std::shared_ptr<const Piece>> pieces_;
    std::size_t size_ = 0;
    FileEncoding encoding_ = FileEncoding::codePage932;
};

// The file form of a document held as blocks (its lines) in one encoding, kept up to date block by
// block:
// replacing some blocks encodes just the new ones and copies the piece they sit in, whatever the
// size of the document. A block's bytes are its text and the break after it; the last block has none.
//
// Two rules hold between any two calls: a block never straddles two pieces (each piece ends where
// its last block ends), and firstBlocks_ and size_ agree with the pieces (the number of blocks before
// each piece, and the bytes of all of them). A piece, once made, is never changed: a change makes new
// pieces in place of the old ones, which the forms handed out before it keep.
class FileFormBlocks {
  public:
    explicit FileFormBlocks(FileEncoding encoding = FileEncoding::codePage932);

    // The file form of one block, as replace() takes it; true when a character of it was written
    // as "?" although it is none.
    bool appendBlock(std::string& out, std::u16string_view text, const LineBreak* breakAfter) const;

    // Replaces removed blocks from first by added ones; addBlock(out, i) appends the bytes of the
    // i-th new block (appendBlock) and may give back appendBlock's answer: one that gives back
    // nothing counts as a block that may hold a character written as "?". False, and nothing
    // changed, when the blocks are not there.
    template <class AddBlock>
    bool replace(std::size_t first, std::size_t removed, std::size_t added, AddBlock&& addBlock) {
        if (first > blocks_ || removed > blocks_ - first) return false;
        Run run;
        run.ends.reserve(added);
        for (std::size_t i = 0; i < added; ++i) {
            if constexpr (std::is_void_v<std::invoke_result_t<AddBlock&, std::string&, std::size_t>>) {
                addBlock(run.bytes, i);
                run.mayHoldUnheld = true;
            } else {
                run.mayHoldUnheld = addBlock(run.bytes, i) || run.mayHoldUnheld;
            }
            run.ends.push_back(static_cast<std::uint32_t>(run.bytes.size()));
        }
        splice(first, removed, std::move(run));
        return true;
    }
    // The whole document afresh from its text.
    void assign(std::u16string_view text);

    std::size_t blockCount() const { return blocks_; }
    FileEncoding encoding() const { return encoding_; }
    FileForm fileForm() const { return {pieces_, size_, encoding_}; }

  private:
    using Piece = FileForm::Piece;
    // Whole blocks in a row: their bytes, where each ends in them, and whether any may hold a
    // character written as "?" although it is none.
    struct Run {
        std::string bytes;
        std::vector<std::uint32_t> ends;
        bool mayHoldUnheld = false;
        // Appends the blocks [from, to) of piece.
        void append(const Piece& piece, std::size_t from, std::size_t to);
        void append(const Run& run);
    };
    // The pieces [begin, end) and the run of blocks that takes their place.
    struct Replaced {
        std::size_t begin = 0;
        std::size_t end = 0;
        Run run;
    };

    void splice(std::size_t first, std::size_t removed, Run added);
    // The pieces that the blocks [first, first + removed) sit in, and their blocks with added in
    // place of those.
    Replaced withBlocksReplaced(std::size_t first, std::size_t removed, Run added) const;
    // Takes a whole neighbour piece into a run that is far smaller than a piece, the one after it
    // where there is one.
    void takeInNeighbour(Replaced& replaced) const;
    // The run cut into pieces of about pieceBytes at block ends.
    static std::vector<std::shared_ptr<const Piece>> piecesOf(const Run& run);

    std::vector<std::shared_ptr<const Piece>> pieces_;
    // The number of the first block of each piece.
    std::vector<std::size_t> firstBlocks_;
    std::size_t blocks_ = 0;
    std::size_t size_ = 0;
    FileEncoding encoding_;
};
