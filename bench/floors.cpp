// The floors: what the platform and the toolkit cost for the same job, done the plainest way, so a
// figure can be set against them in the same run.

#include "bench/documents.h"
#include "bench/documents_and_windows.h"
#include "bench/qt_support.h"
#include "bench/registry.h"

#include <QPlainTextEdit>

#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace bench {

namespace {

class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in from the initial state; the number of bytes written, or -1.
    long convert(const char* in, std::size_t inSize, char* out, std::size_t outSize) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* from = const_cast<char*>(in);
        char* to = out;
        std::size_t inLeft = inSize;
        std::size_t outLeft = outSize;
        if (iconv(cd_, &from, &inLeft, &to, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return -1;
        return static_cast<long>(outSize - outLeft);
    }

  private:
    iconv_t cd_;
};

void readFloor(benchmark::State& state, int megabytes) {
    const Document& document = DocumentsAndWindows::get().document(megabytes);
    std::string buffer(document.bytes.size() + 1, '\0');
    for (auto _ : state) {
        const int fd = ::open(document.path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            state.SkipWithError("cannot open the document");
            break;
        }
        std::size_t used = 0;
        for (ssize_t got; (got = ::read(fd, buffer.data() + used, buffer.size() - used)) > 0;)
            used += static_cast<std::size_t>(got);
        ::close(fd);
        if (used != document.bytes.size()) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.bytes.size()));
}

void decodeFloor(benchmark::State& state, int megabytes) {
    const Document& document = DocumentsAndWindows::get().document(megabytes);
    Converter decoder("UTF-16LE", "CP932");
    std::string out(document.bytes.size() * 2, '\0');
    for (auto _ : state) {
        if (decoder.convert(document.bytes.data(), document.bytes.size(), out.data(), out.size()) < 0) {
            state.SkipWithError("iconv cannot decode the document");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.bytes.size()));
}

void encodeFloor(benchmark::State& state, int megabytes) {
    const Document& document = DocumentsAndWindows::get().document(megabytes);
    Converter encoder("CP932", "UTF-16LE");
    std::string out(document.text.size() * 2, '\0');
    for (auto _ : state) {
        if (encoder.convert(reinterpret_cast<const char*>(document.text.data()), document.text.size() * 2,
                            out.data(), out.size()) < 0) {
            state.SkipWithError("iconv cannot encode the document");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.bytes.size()));
}

// The way the editor writes: a new file beside the target, written, flushed to the disk, renamed
// over the target, then the folder flushed so the rename lasts.
void writeFloor(benchmark::State& state, int megabytes) {
    const Document& document = DocumentsAndWindows::get().document(megabytes);
    const std::filesystem::path folder = DocumentsAndWindows::get().scratchFolder() / "floor";
    std::filesystem::create_directories(folder);
    const std::string temporary = (folder / ".floor.tmp").string();
    const std::string target = (folder / "floor.txt").string();
    for (auto _ : state) {
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool ok = fd >= 0;
        std::size_t done = 0;
        while (ok && done < document.bytes.size()) {
            const ssize_t wrote = ::write(fd, document.bytes.data() + done, document.bytes.size() - done);
            ok = wrote > 0;
            if (ok) done += static_cast<std::size_t>(wrote);
        }
        ok = ok && ::fsync(fd) == 0;
        if (fd >= 0) ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        if (!ok) {
            ::unlink(temporary.c_str());
            state.SkipWithError("the floor's write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.bytes.size()));
}

// Each run starts from an empty box, as the editor's load is measured.
void setPlainTextFloor(benchmark::State& state, int megabytes) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes);
    QPlainTextEdit& edit = shared.bareEdit();
    for (auto _ : state) {
        state.PauseTiming();
        edit.setPlainText(QString());
        waitForPaint(*edit.viewport());
        settle();
        state.ResumeTiming();
        edit.setPlainText(document.qtext);
        waitForPaint(*edit.viewport());
    }
    if (edit.document()->characterCount() < 2) state.SkipWithError("the bare box stayed empty");
    edit.setPlainText(QString());
    settle();
}

void toPlainTextFloor(benchmark::State& state, int megabytes) {
    DocumentsAndWindows& shared = DocumentsAndWindows::get();
    const Document& document = shared.document(megabytes);
    QPlainTextEdit& edit = shared.bareEdit();
    edit.setPlainText(document.qtext);
    settle();
    for (auto _ : state) {
        QString text = edit.toPlainText();
        benchmark::DoNotOptimize(text.data());
        if (text.isEmpty()) state.SkipWithError("the bare box gave back nothing");
        state.PauseTiming();
        text = QString();
        state.ResumeTiming();
    }
    edit.setPlainText(QString());
    settle();
}

} // namespace

void registerFloors() {
    const struct {
        const char* what;
        void (*run)(benchmark::State&, int);
    } floors[] = {
        {"read", readFloor},
        {"decode", decodeFloor},
        {"encode", encodeFloor},
        {"write", writeFloor},
        {"setPlainText", setPlainTextFloor},
        {"toPlainText", toPlainTextFloor},
    };
    for (const int megabytes : documentSizesMb)
        for (const auto& floor : floors)
            repeated(benchmark::RegisterBenchmark(benchmarkName("floor", floor.what, megabytes).c_str(),
                                                  floor.run, megabytes),
                     megabytes)
                ->UseRealTime();
}

} // namespace bench
