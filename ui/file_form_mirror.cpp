#include "ui/file_form_mirror.h"

#include "core/ansi_codepage.h"
#include "ui/answering_wait.h"
#include "ui/document_box.h"
#include "ui/text_view.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <exception>

namespace {

// The text of a box of more characters than this is taken in slices and its form made on a thread
// of its own, also where a backup tick is the first to ask for it.
constexpr int madeAsideCharacters = 1 << 20;

} // namespace

FileFormMirror::FileFormMirror(const DocumentBox& box) : box_(box) {}

FileFormMirror::~FileFormMirror() = default;

FileForm FileFormMirror::form() {
    // A large text's form is made as a save makes it, the window answering meanwhile; a small one,
    // or one that could not be made so, here and now.
    if (!kept_ && box_.document()->characterCount() > madeAsideCharacters) ForSave(*this).keepMade();
    if (!kept_) {
        followAll();
        kept_ = true;
    }
    return blocks_.fileForm();
}

void FileFormMirror::follow(int position, int added) {
    if (!kept_) return;
    const QTextDocument* doc = box_.document();
    const int lastPosition = doc->characterCount() - 1;
    const QTextBlock from = doc->findBlock(std::clamp(position, 0, lastPosition));
    const QTextBlock to = doc->findBlock(std::clamp(position + std::max(added, 0), 0, lastPosition));
    if (!from.isValid() || !to.isValid()) {
        followAll();
        return;
    }
    // The blocks before the change and after it are those the form already holds; what the change
    // added or took away in between shows in the number of blocks.
    const auto now = static_cast<std::size_t>(to.blockNumber() - from.blockNumber() + 1);
    const long long removed = static_cast<long long>(now) + static_cast<long long>(blocks_.blockCount()) -
                              static_cast<long long>(doc->blockCount());
    QTextBlock block = from;
    const bool done = removed >= 0 && blocks_.replace(static_cast<std::size_t>(from.blockNumber()),
                                                      static_cast<std::size_t>(removed), now,
                                                      [this, &block](std::string& out, std::size_t) {
                                                          const bool unheld = appendBlock(out, block);
                                                          block = block.next();
                                                          return unheld;
                                                      });
    if (!done) followAll();
}

void FileFormMirror::startOver(FileEncoding encoding) {
    blocks_ = FileFormBlocks(encoding);
}

void FileFormMirror::assign(std::u16string_view text) {
    if (kept_) blocks_.assign(text);
}

void FileFormMirror::keep(FileFormBlocks made) {
    blocks_ = std::move(made);
}

void FileFormMirror::followAll() {
    QTextBlock block = box_.document()->begin();
    blocks_.replace(0, blocks_.blockCount(), static_cast<std::size_t>(box_.document()->blockCount()),
                    [this, &block](std::string& out, std::size_t) {
                        const bool unheld = appendBlock(out, block);
                        block = block.next();
                        return unheld;
                    });
}

bool FileFormMirror::appendBlock(std::string& out, const QTextBlock& block) const {
    const QString text = block.text();
    const QTextBlock next = block.next();
    if (!next.isValid()) return blocks_.appendBlock(out, viewOf(text), nullptr);
    // The character format of a block is that of the separator before it.
    const LineBreak kind = box_.breakKind(next.charFormatIndex());
    return blocks_.appendBlock(out, viewOf(text), &kind);
}

std::optional<UnheldCharacter> FileFormMirror::firstUnheldCharacter() {
    std::optional<UnheldCharacter> unheld;
    // UTF-8 and UTF-16 hold every character.
    if (encoding() != FileEncoding::codePage932) return unheld;
    const QTextDocument* doc = box_.document();
    QTextBlock block = doc->begin();
    std::size_t blockNumber = 0;
    form().forEachBlockThatMayHoldUnheld([&](std::size_t number) {
        // A few blocks on are reached faster one by one than by a search of the whole document.
        if (number - blockNumber > 32) {
            block = doc->findBlockByNumber(static_cast<int>(number));
            blockNumber = number;
        }
        for (; blockNumber < number; ++blockNumber)
            block = block.next();
        const QString text = block.text();
        const std::u16string_view line = viewOf(text);
        // A line whose "?" are all typed as such goes on to the next.
        const std::size_t at = findUnheldCharacter(line);
        if (at == std::u16string_view::npos) return false;
        const bool pair =
            at + 1 < line.size() && QChar::isHighSurrogate(line[at]) && QChar::isLowSurrogate(line[at + 1]);
        // Every break before the block ends a line of the file except a bare LF, which the file
        // reads as part of its line.
        const auto& special = box_.specialBreaks();
        const auto bareLfs = std::count_if(special.begin(), special.end(), [number](const auto& b) {
            return static_cast<std::size_t>(b.block) <= number && b.kind == LineBreak::Lf;
        });
        unheld = UnheldCharacter{std::u16string(line.substr(at, pair ? 2 : 1)),
                                 number - static_cast<std::size_t>(bareLfs) + 1};
        return true;
    });
    return unheld;
}

struct FileFormMirror::ForSave::Made {
    DocumentBox::Snapshot snapshot;
    // Ends before the snapshot it reads goes.
    std::optional<Making> making;
};

FileFormMirror::ForSave::ForSave(FileFormMirror& mirror) : mirror_(mirror) {
    if (mirror.kept()) return;
    try {
        std::optional<DocumentBox::Snapshot> taken;
        {
            // The window answers while a large text is taken; keys and clicks wait for the question.
            const HeldInput held;
            taken = mirror.box_.snapshot(turnEventLoop);
        }
        if (!taken) return;
        made_ = std::make_unique<Made>();
        made_->snapshot = std::move(*taken);
        made_->making.emplace(
            [&snapshot = made_->snapshot, encoding = mirror.encoding()](FileFormBlocks& blocks) {
                blocks = FileFormBlocks(encoding);
                // Where every break is a CR LF, the widget's own characters make the form the text
                // does: each separator is a break that the file form writes as CR LF.
                if (snapshot.special_.empty())
                    blocks.assign(
                        std::u16string_view(reinterpret_cast<const char16_t*>(snapshot.raw_.constData()),
                                            static_cast<std::size_t>(snapshot.raw_.size())));
                else
                    blocks.assign(snapshot.text());
            });
    } catch (const std::exception&) {
        // No memory for a snapshot or no thread: ready() makes the form itself.
        made_.reset();
    }
}

FileFormMirror::ForSave::~ForSave() = default;

bool FileFormMirror::ForSave::keepMade() {
    if (made_) {
        try {
            const HeldInput held;
            FileFormBlocks made = made_->making->take();
            // Nothing happens when the text has changed since the snapshot.
            if (made_->snapshot.change_ == mirror_.box_.changes_) {
                mirror_.keep(std::move(made));
                mirror_.kept_ = true;
            }
        } catch (const std::exception&) {
            // No memory to make it there: made below, here, or the save fails.
        }
        made_.reset();
    }
    return mirror_.kept_;
}

FileFormMirror::ToSave FileFormMirror::ForSave::ready() {
    keepMade();
    ToSave toSave;
    toSave.unheld = mirror_.firstUnheldCharacter();
    toSave.form = mirror_.form();
    return toSave;
}
