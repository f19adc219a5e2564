#pragma once

// What the benchmarks of one run share: the generated documents, read once, and the windows, built
// once and shown on the offscreen platform.

#include "bench/documents.h"
#include "core/file_encoding.h"

#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

class Form1;
class QPlainTextEdit;
class QWidget;

namespace bench {

struct Document {
    int megabytes = 0;
    FileEncoding encoding = FileEncoding::codePage932;
    std::filesystem::path path;
    std::string bytes;
    // The document text, CR LF line ends included, as the editor reads it.
    std::u16string text;
    QString qtext;
};

class DocumentsAndWindows {
  public:
    // documents holds what make_documents wrote; scratch is where the benchmarks may write.
    static void configure(std::filesystem::path documents, std::filesystem::path scratch);
    static DocumentsAndWindows& get();

    const std::filesystem::path& documentsFolder() const { return documents_; }
    const std::filesystem::path& scratchFolder() const { return scratch_; }
    const Document& document(int megabytes, FileEncoding encoding = FileEncoding::codePage932);

    // The main window, loaded and shown, with backup ticks off: Check=1 and Time=0 in its settings
    // file, so a tick run by hand still reads both settings the way a real tick does.
    Form1& window();
    // Puts the document into the main window's text box, in its encoding, unless it holds it already.
    void showInWindow(int megabytes, FileEncoding encoding = FileEncoding::codePage932);
    void clearWindow();
    // After a benchmark filled the text box itself.
    void markInWindow(int megabytes, FileEncoding encoding = FileEncoding::codePage932) {
        inWindow_ = {megabytes, encoding};
    }

    // A bare QPlainTextEdit of the text box's size, shown on its own.
    QPlainTextEdit& bareEdit();

    // A main window of its own, shown, in folders of the scratch folder named after it (the same
    // folders again for the same name): its settings file has Check=1 and Time=1000 with the backup
    // on, Check=0 with it off. BackUp.txt goes to its current folder.
    std::unique_ptr<Form1> freshWindow(const std::string& name, bool backupOn);

  private:
    DocumentsAndWindows() = default;

    std::filesystem::path documents_;
    std::filesystem::path scratch_;
    std::map<std::pair<int, FileEncoding>, std::unique_ptr<Document>> loaded_;
    std::unique_ptr<Form1> window_;
    std::pair<int, FileEncoding> inWindow_{0, FileEncoding::codePage932};
    std::unique_ptr<QPlainTextEdit> bare_;
};

// A path as Qt takes it.
QString qtPath(const std::filesystem::path& path);

} // namespace bench
