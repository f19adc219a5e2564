#include "core/encoded_text.h"

#include "core/ansi_codepage.h"

#include <algorithm>
#include <array>

namespace {

// A piece is cut once it holds this many bytes, and one far smaller takes in its neighbour: an edit
// then copies a few kilobytes, and a snapshot copies one pointer for every 16 KB of the document.
constexpr std::size_t pieceBytes = 16 * 1024;
constexpr std::size_t smallPieceBytes = pieceBytes / 4;

constexpr std::array<std::u16string_view, 3> breakTexts{u"\r\n", u"\n", u"\r"};

} // namespace

std::u16string_view breakText(LineBreak kind) {
    return breakTexts[static_cast<std::size_t>(kind)];
}

std::string FileForm::bytes() const {
    std::string bytes;
    bytes.reserve(size());
    for (const auto& piece : pieces_)
        bytes += piece->bytes;
    bytes += "\r\n";
    return bytes;
}

EncodedText::EncodedText() {
    assign({});
}

bool EncodedText::appendBlock(std::string& out, std::u16string_view text, const LineBreak* breakAfter) {
    // Each block is encoded on its own: a break is ASCII, which never pairs with the byte before it,
    // so the bytes are those of the whole text encoded at once.
    const bool unheld = appendAnsi(out, text);
    if (breakAfter)
        for (const char16_t c : breakText(*breakAfter))
            out += static_cast<char>(c);
    return unheld;
}

void EncodedText::assign(std::u16string_view text) {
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
            if (appendAnsi(piece->bytes, line)) piece->mayHoldUnheld = true;
        },
        [&](LineBreak kind) {
            for (const char16_t c : breakText(kind))
                piece->bytes += static_cast<char>(c);
            piece->ends.push_back(static_cast<std::uint32_t>(piece->bytes.size()));
            ++blocks_;
        });
    piece->ends.push_back(static_cast<std::uint32_t>(piece->bytes.size()));
    ++blocks_;
    finish();
}

void EncodedText::splice(std::size_t first, std::size_t removed, std::string encoded,
                         std::vector<std::uint32_t> ends, bool unheld) {
    auto pieceOf = [this](std::size_t block) {
        const auto after = std::upper_bound(firstBlocks_.begin(), firstBlocks_.end(), block);
        return static_cast<std::size_t>(after - firstBlocks_.begin()) - 1;
    };
    auto startOf = [](const Piece& piece, std::size_t block) -> std::size_t {
        return block == 0 ? 0 : piece.ends[block - 1];
    };

    // The bytes of the blocks that stay around the replaced ones in the pieces that change.
    std::string bytes;
    std::vector<std::uint32_t> offsets;
    auto take = [&](const Piece& piece, std::size_t from, std::size_t to) {
        const std::size_t base = startOf(piece, from);
        const std::size_t shift = bytes.size();
        bytes.append(piece.bytes, base, startOf(piece, to) - base);
        for (std::size_t i = from; i < to; ++i)
            offsets.push_back(static_cast<std::uint32_t>(piece.ends[i] - base + shift));
    };

    std::size_t begin = 0; // the pieces [begin, end) are replaced
    std::size_t end = 0;
    const Piece* tail = nullptr;
    std::size_t tailFrom = 0;
    if (!pieces_.empty()) {
        begin = pieceOf(first);
        const std::size_t last = removed ? pieceOf(first + removed - 1) : begin;
        end = last + 1;
        take(*pieces_[begin], 0, first - firstBlocks_[begin]);
        tail = pieces_[last].get();
        tailFrom = first + removed - firstBlocks_[last];
    }
    const std::size_t shift = bytes.size();
    bytes += encoded;
    for (const std::uint32_t e : ends)
        offsets.push_back(static_cast<std::uint32_t>(e + shift));
    if (tail) take(*tail, tailFrom, tail->ends.size());

    if (bytes.size() < smallPieceBytes) {
        if (end < pieces_.size()) {
            const Piece& next = *pieces_[end++];
            take(next, 0, next.ends.size());
        } else if (begin > 0) {
            std::string merged;
            std::vector<std::uint32_t> mergedOffsets;
            std::swap(merged, bytes);
            std::swap(mergedOffsets, offsets);
            const Piece& before = *pieces_[--begin];
            take(before, 0, before.ends.size());
            const std::size_t base = bytes.size();
            bytes += merged;
            for (const std::uint32_t e : mergedOffsets)
                offsets.push_back(static_cast<std::uint32_t>(e + base));
        }
    }

    std::size_t oldBytes = 0;
    // The blocks kept from the pieces replaced are not told apart: the new pieces may hold a
    // character written as "?" where any of those did.
    for (std::size_t i = begin; i < end; ++i) {
        oldBytes += pieces_[i]->bytes.size();
        unheld = unheld || pieces_[i]->mayHoldUnheld;
    }
    std::vector<std::shared_ptr<const Piece>> made;
    std::size_t from = 0;
    while (from < offsets.size()) {
        const std::size_t base = from == 0 ? 0 : offsets[from - 1];
        std::size_t to = from + 1;
        while (to < offsets.size() && offsets[to - 1] - base < pieceBytes)
            ++to;
        auto piece = std::make_shared<Piece>();
        piece->mayHoldUnheld = unheld;
        piece->bytes.assign(bytes, base, offsets[to - 1] - base);
        piece->ends.reserve(to - from);
        for (std::size_t i = from; i < to; ++i)
            piece->ends.push_back(static_cast<std::uint32_t>(offsets[i] - base));
        made.push_back(std::move(piece));
        from = to;
    }

    const std::size_t firstBlock = begin < firstBlocks_.size() ? firstBlocks_[begin] : blocks_;
    pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(begin),
                  pieces_.begin() + static_cast<std::ptrdiff_t>(end));
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(begin), made.begin(), made.end());
    blocks_ = blocks_ - removed + ends.size();
    size_ = size_ - oldBytes + bytes.size();
    firstBlocks_.resize(pieces_.size());
    std::size_t number = firstBlock;
    for (std::size_t i = begin; i < pieces_.size(); ++i) {
        firstBlocks_[i] = number;
        number += pieces_[i]->ends.size();
    }
}
