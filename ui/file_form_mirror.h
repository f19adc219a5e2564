#pragma once

#include "core/file_form.h"
#include "ui/answering_wait.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class DocumentBox;
class QTextBlock;

// A character that the file form writes as "?", and the line of the file it is on, counted from 1.
struct UnheldCharacter {
    std::u16string character;
    std::size_t line;
};

// The document file form of the text box's text in the document's encoding, owned by the box. From the first
// time it is asked for, it holds the form block by block beside the box's own blocks and follows each change
// of the text, re-encoding only the blocks the change touched: handing the form out then costs no conversion.
// A box whose form nobody asks for holds no such copy. Where it has none yet, a save has it made on a thread
// of its own; a fill in slices has it made there too, while the box fills.
class FileFormMirror {
  public:
    explicit FileFormMirror(const DocumentBox& box);
    ~FileFormMirror();
    FileFormMirror(const FileFormMirror&) = delete;
    FileFormMirror& operator=(const FileFormMirror&) = delete;

    // True from the first time the file form was asked for: a new text then needs its file form too.
    bool kept() const { return kept_; }
    // The file form of the text now, as pieces that stay as they are while the box is edited on:
    // cheap to take, and safe to hand to another thread. The first call makes it from the whole text:
    // that of a large text as ForSave does, the window answering and input held back meanwhile.
    FileForm form();
    // The encoding the document is written in: the one its file was read in, code page 932 for a
    // new one.
    FileEncoding encoding() const { return blocks_.encoding(); }

    // What a save writes: the file form, and the first character of the text that it writes as "?"
    // although it is no "?" (nothing when the code page holds every one).
    struct ToSave {
        FileForm form;
        std::optional<UnheldCharacter> unheld;
    };
    // The save's one question to the mirror, asked before its overwrite question: where the mirror
    // keeps no form yet, it is made meanwhile on a thread of its own from a snapshot of the text (the
    // question blocks the window, so the text stays as it was).
    class ForSave {
      public:
        explicit ForSave(FileFormMirror& mirror);
        ~ForSave();
        ForSave(const ForSave&) = delete;
        ForSave& operator=(const ForSave&) = delete;
        // Waits for the form, the window answering and its input held back, and keeps it in the
        // mirror from then on; then the look for a character written as "?", which reads again only
        // the lines whose bytes hold a "?" in the pieces that may hold one.
        ToSave ready();

      private:
        friend class FileFormMirror;
        // Waits for the form, as ready() does, and keeps it; true when the mirror keeps a form.
        bool keepMade();

        FileFormMirror& mirror_;
        struct Made;
        std::unique_ptr<Made> made_;
    };

  private:
    friend class DocumentBox;
    // The file form of a text made on a thread of its own, the one way both a save and a fill in
    // slices make one off the user-interface thread.
    class Making;

    // The box's side: the change from position that added added characters, a new text in an
    // encoding and then that text set whole, and the form a fill in slices had made meanwhile.
    void follow(int position, int added);
    void startOver(FileEncoding encoding);
    void assign(std::u16string_view text);
    void keep(FileFormBlocks made);
    // The whole text again, block by block.
    void followAll();
    bool appendBlock(std::string& out, const QTextBlock& block) const;
    std::optional<UnheldCharacter> firstUnheldCharacter();

    const DocumentBox& box_;
    FileFormBlocks blocks_;
    bool kept_ = false;
};

class FileFormMirror::Making {
  public:
    // make(blocks) assigns the text to blocks, on the thread; what it reads lives, unchanged, until
    // take() has given the form.
    template <class Make>
    explicit Making(Make make)
        : work_([make = std::move(make)] {
              FileFormBlocks blocks;
              make(blocks);
              return blocks;
          }) {}

    // Turns the event loop until the form is made; the form, or what making it threw.
    FileFormBlocks take() { return work_.take(); }

  private:
    BackgroundWork<FileFormBlocks> work_;
};
