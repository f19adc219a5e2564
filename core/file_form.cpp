#include "core/file_form.h"

#include "core/document_file.h"

#include <algorithm>
#include <array>

namespace {

// A piece is cut once it holds this many bytes, and one far smaller takes in its neighbour: an edit
// then copies a few kilobytes, and a snapshot copies one pointer for every 16 KB of the document.
constexpr std::size_t pieceBytes = 16 * 1024;
constexpr std::size_t smallPieceBytes = pieceBytes / 4;

constexpr std::array<std::u16string_view, 3> breakTexts{u"\r\n", u"\n", u"\r"};

bool isUtf16(FileEncoding encoding) {
    return encoding >= FileEncoding::utf16Le;
}

// A break in the encoding: ASCII, or its units.
void appendBreak(std::string& out, LineBreak kind, FileEncoding encoding) {
    const bool bigEndian = encoding == FileEncoding::utf16Be || encoding == FileEncoding::utf16BeWithBom;
    for (const char16_t c : breakText(kind)) {
        if (isUtf16(encoding) && bigEndian) out += '\0';
        out += static_cast<char>(c);
        if (isUtf16(encoding) && !bigEndian) out += '\0';
    }
}

} // namespace

std::u16string_view breakText(LineBreak kind) {
    return breakTexts[static_cast<std::size_t>(kind)];
}

namespace {

// The closing CR LF of a file in the encoding.
std::string_view lineEndBytes(FileEncoding encoding) {
    switch (encoding) {
    case FileEncoding::utf16Le:
    case FileEncoding::utf16LeWithBom:
        return {"\r\0\n\0", 4};
    case FileEncoding::utf16Be:
    case FileEncoding::utf16BeWithBom:
        return {"\0\r\0\n", 4};
    default:
        return "\r\n";
    }
}

} // namespace

std::size_t FileForm::size() const {
    return byteOrderMark(encoding_).size() + size_ + lineEndBytes(encoding_).size();
}

std::string FileForm::bytes() const {
    std::string bytes;
    bytes.reserve(size());
    bytes += byteOrderMark(encoding_);
    for (const auto& piece : pieces_)
        bytes += piece->bytes;
    bytes += lineEndBytes(encoding_);
    return bytes;
}

std::vector<std::string_view> FileForm::runs() const {
    std::vector<std::string_view> runs;
    runs.reserve(pieces_.size() + 2);
    if (const std::string_view mark = byteOrderMark(encoding_); !mark.empty()) runs.push_back(mark);
    for (const auto& piece : pieces_)
        if (!piece->bytes.empty()) runs.emplace_back(piece->bytes);
    runs.push_back(lineEndBytes(encoding_));
    return runs;
}

FileFormBlocks::FileFormBlocks(FileEncoding encoding) : encoding_(encoding) {
    assign({});
}

bool FileFormBlocks::appendBlock(std::string& out, std::u16string_view text,
                                 const LineBreak* breakAfter) const {
    // Each block is written on its own: a break never pairs with what comes before it (in code page
    // 932 it is ASCII, which no lead byte takes; a UTF-16 surrogate pair never holds one), so the
    // bytes are those of the whole text written at once.
    const bool unheld = appendInEncoding(out, text, encoding_);
    if (breakAfter) appendBreak(out, *breakAfter, encoding_);
    return unheld;
}

void FileFormBlocks::assign(std::u16string_view text) {
    pieces_.clear();
    firstBlocks_.clear();
    blocks_ = 0;
    size_ = 0;
    auto fresh = [] {
        auto made = std::make_shared<Piece>();
        made->mayHoldUnheld = false;
        return made;
    };
    auto piece = fresh();
    auto finish = [&] {
        firstBlocks_.push_back(blocks_ - piece->ends.size());
        size_ += piece->bytes.size();
        piece->bytes.shrink_to_fit();
        piece->ends.shrink_to_fit();
        pieces_.push_back(std::move(piece));
    };
    forEachLine(
        text,
        [&](std::u16string_view line) {
            if (piece->bytes.size() >= pieceBytes) {
                finish();
                piece = fresh();
            }
            if (appendInEncoding(piece->bytes, line, encoding_)) piece->mayHoldUnheld = true;
        },
        [&](LineBreak kind) {
            appendBreak(piece->bytes, kind, encoding_);
            piece->ends.push_back(static_cast<std::uint32_t>(piece->bytes.size()));
            ++blocks_;
        });
    piece->ends.push_back(static_cast<std::uint32_t>(piece->bytes.size()));
    ++blocks_;
    finish();
}

void FileFormBlocks::Run::append(const Piece& piece, std::size_t from, std::size_t to) {
    const std::size_t base = from == 0 ? 0 : piece.ends[from - 1];
    const std::size_t shift = bytes.size();
    bytes.append(piece.bytes, base, (to == 0 ? 0 : piece.ends[to - 1]) - base);
    for (std::size_t i = from; i < to; ++i)
        ends.push_back(static_cast<std::uint32_t>(piece.ends[i] - base + shift));
    mayHoldUnheld = mayHoldUnheld || (from < to && piece.mayHoldUnheld);
}

void FileFormBlocks::Run::append(const Run& run) {
    const std::size_t shift = bytes.size();
    bytes += run.bytes;
    for (const std::uint32_t e : run.ends)
        ends.push_back(static_cast<std::uint32_t>(e + shift));
    mayHoldUnheld = mayHoldUnheld || run.mayHoldUnheld;
}

FileFormBlocks::Replaced FileFormBlocks::withBlocksReplaced(std::size_t first, std::size_t removed,
                                                            Run added) const {
    Replaced replaced;
    if (pieces_.empty()) {
        replaced.run = std::move(added);
        return replaced;
    }
    const auto pieceOf = [this](std::size_t block) {
        const auto after = std::upper_bound(firstBlocks_.begin(), firstBlocks_.end(), block);
        return static_cast<std::size_t>(after - firstBlocks_.begin()) - 1;
    };
    replaced.begin = pieceOf(first);
    const std::size_t last = removed ? pieceOf(first + removed - 1) : replaced.begin;
    replaced.end = last + 1;
    const Piece& head = *pieces_[replaced.begin];
    const Piece& tail = *pieces_[last];
    replaced.run.append(head, 0, first - firstBlocks_[replaced.begin]);
    replaced.run.append(added);
    replaced.run.append(tail, first + removed - firstBlocks_[last], tail.ends.size());
    // The blocks kept from the pieces replaced are not told apart: the new pieces may hold a
    // character written as "?" where any of those did.
    for (std::size_t i = replaced.begin; i < replaced.end; ++i)
        replaced.run.mayHoldUnheld = replaced.run.mayHoldUnheld || pieces_[i]->mayHoldUnheld;
    return replaced;
}

void FileFormBlocks::takeInNeighbour(Replaced& replaced) const {
    if (replaced.run.bytes.size() >= smallPieceBytes) return;
    if (replaced.end < pieces_.size()) {
        const Piece& next = *pieces_[replaced.end++];
        replaced.run.append(next, 0, next.ends.size());
    } else if (replaced.begin > 0) {
        const Piece& before = *pieces_[--replaced.begin];
        Run run;
        run.append(before, 0, before.ends.size());
        run.append(replaced.run);
        replaced.run = std::move(run);
    }
}

std::vector<std::shared_ptr<const FileForm::Piece>> FileFormBlocks::piecesOf(const Run& run) {
    std::vector<std::shared_ptr<const Piece>> made;
    const auto& ends = run.ends;
    for (std::size_t from = 0; from < ends.size();) {
        const std::size_t base = from == 0 ? 0 : ends[from - 1];
        std::size_t to = from + 1;
        while (to < ends.size() && ends[to - 1] - base < pieceBytes)
            ++to;
        auto piece = std::make_shared<Piece>();
        piece->mayHoldUnheld = run.mayHoldUnheld;
        piece->bytes.assign(run.bytes, base, ends[to - 1] - base);
        piece->ends.reserve(to - from);
        for (std::size_t i = from; i < to; ++i)
            piece->ends.push_back(static_cast<std::uint32_t>(ends[i] - base));
        made.push_back(std::move(piece));
        from = to;
    }
    return made;
}

void FileFormBlocks::splice(std::size_t first, std::size_t removed, Run added) {
    const std::size_t addedBlocks = added.ends.size();
    Replaced replaced = withBlocksReplaced(first, removed, std::move(added));
    takeInNeighbour(replaced);
    const std::vector<std::shared_ptr<const Piece>> made = piecesOf(replaced.run);

    const auto begin = static_cast<std::ptrdiff_t>(replaced.begin);
    std::size_t oldBytes = 0;
    for (std::size_t i = replaced.begin; i < replaced.end; ++i)
        oldBytes += pieces_[i]->bytes.size();
    const std::size_t firstBlock =
        replaced.begin < firstBlocks_.size() ? firstBlocks_[replaced.begin] : blocks_;
    pieces_.erase(pieces_.begin() + begin, pieces_.begin() + static_cast<std::ptrdiff_t>(replaced.end));
    pieces_.insert(pieces_.begin() + begin, made.begin(), made.end());
    blocks_ = blocks_ - removed + addedBlocks;
    size_ = size_ - oldBytes + replaced.run.bytes.size();
    firstBlocks_.resize(pieces_.size());
    std::size_t number = firstBlock;
    for (std::size_t i = replaced.begin; i < pieces_.size(); ++i) {
        firstBlocks_[i] = number;
        number += pieces_[i]->ends.size();
    }
}
