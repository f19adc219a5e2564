// The file form kept block by block: after any replacement of blocks it holds exactly the bytes
// that converting the whole text at once gives.

#include "core/document_file.h"
#include "core/file_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The same document as lines with the break after each; the last line has none.
struct Line {
    std::u16string text;
    LineBreak after = LineBreak::CrLf;
};

std::u16string joined(const std::vector<Line>& lines) {
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i].text;
        if (i + 1 < lines.size()) text += breakText(lines[i].after);
    }
    return text;
}

std::vector<Line> linesOf(std::u16string_view text) {
    std::vector<Line> lines(1);
    forEachLine(
        text, [&](std::u16string_view line) { lines.back().text = line; },
        [&](LineBreak kind) {
            lines.back().after = kind;
            lines.emplace_back();
        });
    return lines;
}

// Replaces lines in both forms.
void replaceLines(FileFormBlocks& blocks, std::vector<Line>& lines, std::size_t first, std::size_t removed,
                  const std::vector<Line>& added) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                lines.begin() + static_cast<std::ptrdiff_t>(first + removed));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(first), added.begin(), added.end());
    const std::size_t count = added.size();
    ASSERT_TRUE(blocks.replace(first, removed, count, [&](std::string& out, std::size_t i) {
        const std::size_t number = first + i;
        const bool last = number + 1 == lines.size();
        blocks.appendBlock(out, lines[number].text, last ? nullptr : &lines[number].after);
    }));
}

// Japanese, ASCII, half-width katakana, the JIS-side wave dash, a kept lone lead byte, a character
// beyond the code page and a surrogate pair.
const std::u16string_view samples[] = {u"",        u"abc",    u"あいう漢字", u"ｱｲｳ",        u"\u301C",
                                       u"x\uF781", u"\uF781", u"€",          u"\U0001F600", u"\u2028tab\t"};

// Code page 932, UTF-8, and UTF-16 in both byte orders, with and without a mark.
const FileEncoding encodings[] = {FileEncoding::codePage932, FileEncoding::utf8WithBom, FileEncoding::utf16Le,
                                  FileEncoding::utf16BeWithBom};

void replacementsKeepTheFullConversion(FileEncoding encoding);

// What a save writes: the mark, the pieces themselves in order, the closing CR LF, as bytes() joins
// them.
TEST(FileForm, RunsAreItsBytesInThePiecesThemselves) {
    std::u16string text;
    for (int i = 0; i < 4000; ++i)
        text += i % 5 ? u"一行 line\r\n" : u"\n";
    for (const FileEncoding encoding : encodings) {
        SCOPED_TRACE(static_cast<int>(encoding));
        FileFormBlocks blocks(encoding);
        blocks.assign(text);
        const FileForm form = blocks.fileForm();
        ASSERT_GT(form.pieces().size(), 1u);
        const std::vector<std::string_view> runs = form.runs();
        std::string joined;
        for (const std::string_view run : runs)
            joined += run;
        EXPECT_EQ(joined, form.bytes());
        const std::size_t first = byteOrderMark(encoding).empty() ? 0 : 1;
        ASSERT_EQ(runs.size(), first + form.pieces().size() + 1);
        for (std::size_t i = 0; i < form.pieces().size(); ++i)
            EXPECT_EQ(runs[first + i].data(), form.pieces()[i]->bytes.data());
    }
}

TEST(FileFormBlocks, AssignGivesTheFullConversion) {
    const std::u16string_view texts[] = {
        u"", u"\r\n", u"a\r\nb\nc\rd", u"\uF781\r\n\uF781\n\uF781", u"x\u2029y\uFDD0z\uFDD1", u"\r\r\n\n\n\r",
    };
    for (const FileEncoding encoding : encodings) {
        SCOPED_TRACE(static_cast<int>(encoding));
        for (const std::u16string_view text : texts) {
            FileFormBlocks blocks(encoding);
            blocks.assign(text);
            EXPECT_EQ(blocks.fileForm().bytes(), documentFileBytes(joined(linesOf(text)), encoding));
            EXPECT_EQ(blocks.fileForm().size(), blocks.fileForm().bytes().size());
            EXPECT_EQ(blocks.blockCount(), linesOf(text).size());
        }
    }
}

TEST(FileFormBlocks, ReplacementsAcrossPiecesKeepTheFullConversion) {
    for (const FileEncoding encoding : encodings) {
        SCOPED_TRACE(static_cast<int>(encoding));
        replacementsKeepTheFullConversion(encoding);
    }
}

void replacementsKeepTheFullConversion(FileEncoding encoding) {
    std::mt19937 random(15);
    // Enough lines for many pieces, so replacements start, end and span piece boundaries.
    std::u16string start;
    for (int i = 0; i < 4000; ++i) {
        start += samples[random() % std::size(samples)];
        start += samples[random() % std::size(samples)];
        start += i % 7 == 0 ? u"\n" : i % 11 == 0 ? u"\r" : u"\r\n";
    }
    FileFormBlocks blocks(encoding);
    blocks.assign(start);
    std::vector<Line> lines = linesOf(start);
    const FileForm before = blocks.fileForm();
    const std::string beforeBytes = before.bytes();

    for (int step = 0; step < 3000; ++step) {
        const std::size_t first = random() % (lines.size() + 1);
        std::size_t removed =
            std::min<std::size_t>(random() % 4 == 0 ? random() % 800 : random() % 3, lines.size() - first);
        std::vector<Line> added(random() % 4 == 0 ? random() % 300 : random() % 3);
        for (Line& line : added) {
            line.text = samples[random() % std::size(samples)];
            line.after = static_cast<LineBreak>(random() % 3);
        }
        // The document never runs out of blocks, as the text box never does.
        if (lines.size() - removed + added.size() == 0) added.emplace_back();
        // A change at the end takes in the block before it, whose break comes or goes with it, as
        // the text box's changes do.
        std::size_t from = first;
        if (first + removed == lines.size() && first > 0) {
            --from;
            ++removed;
            added.insert(added.begin(), lines[from]);
        }
        replaceLines(blocks, lines, from, removed, added);
        ASSERT_EQ(blocks.blockCount(), lines.size()) << "step " << step;
        if (step % 50 == 0 || step > 2980) {
            ASSERT_EQ(blocks.fileForm().bytes(), documentFileBytes(joined(lines), encoding))
                << "step " << step;
        }
    }
    // A snapshot stays as it was taken, whatever came after it.
    EXPECT_EQ(before.bytes(), beforeBytes);
    EXPECT_EQ(beforeBytes, documentFileBytes(start, encoding));
}

TEST(FileFormBlocks, ReplacingBlocksThatAreNotThereChangesNothing) {
    FileFormBlocks blocks;
    blocks.assign(u"a\r\nb");
    EXPECT_FALSE(blocks.replace(1, 2, 0, [](std::string&, std::size_t) {}));
    EXPECT_FALSE(blocks.replace(3, 0, 1, [](std::string&, std::size_t) {}));
    EXPECT_EQ(blocks.fileForm().bytes(), "a\r\nb\r\n");
}

} // namespace

TEST(FileFormBlocks, FindsTheBlocksWhoseBytesHoldAQuestionMark) {
    // Second bytes that look like ASCII ("@" 0x40, "\\" 0x5C, "~" 0x7E) are no "?".
    std::u16string text = u"\u3000\u30BD\u00D7\r\n?\r\n\u9DD7\nx\r\u00A5\r\n\U0001F600\r\nok";
    // Enough lines for several pieces, the last of them holding one.
    for (int i = 0; i < 6000; ++i)
        text += u"\r\n\u6F22\u5B57\u30AB\u30CA";
    text += u"\r\n\uFF1F\u20AC";
    FileFormBlocks form;
    form.assign(text);
    std::vector<std::size_t> blocks;
    form.fileForm().forEachBlockThatMayHoldUnheld([&](std::size_t block) {
        blocks.push_back(block);
        return false;
    });
    EXPECT_EQ(blocks, (std::vector<std::size_t>{1, 2, 4, 5, 6007}));
    blocks.clear();
    form.fileForm().forEachBlockThatMayHoldUnheld([&](std::size_t block) {
        blocks.push_back(block);
        return block == 2;
    });
    EXPECT_EQ(blocks, (std::vector<std::size_t>{1, 2}));
}
