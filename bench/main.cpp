// The benchmarks of the editor: floors and figures in one run, then the table of the two.
//
//   nupeka_bench --documents=<folder of make_documents> --scratch=<folder to write in> [benchmark flags]
//
// Exits 0 when every target is met, 2 when one is missed, 1 when something could not be measured.

#include "bench/documents.h"
#include "bench/documents_and_windows.h"
#include "bench/probes.h"
#include "bench/registry.h"
#include "bench/table.h"
#include "ui/japanese_ui.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace {

// Takes our own options out of argv, so that Qt and the benchmark library see only theirs.
bench::ProbeOptions takeOptions(int& argc, char* argv[]) {
    bench::ProbeOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&arg](std::string_view flag) { return std::string(arg.substr(flag.size())); };
        if (arg.rfind("--probe=", 0) == 0)
            options.kind = value("--probe=");
        else if (arg.rfind("--documents=", 0) == 0)
            options.documents = value("--documents=");
        else if (arg.rfind("--scratch=", 0) == 0)
            options.scratch = value("--scratch=");
        else if (arg.rfind("--megabytes=", 0) == 0)
            options.megabytes = std::atoi(value("--megabytes=").c_str());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    // The probes run in folders of their own.
    if (!options.documents.empty()) options.documents = std::filesystem::absolute(options.documents);
    if (!options.scratch.empty()) options.scratch = std::filesystem::absolute(options.scratch);
    return options;
}

std::string selfPath() {
    std::vector<char> path(4096);
    const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return size > 0 ? std::string(path.data(), static_cast<std::size_t>(size)) : std::string();
}

// The offscreen platform warns about every window feature it lacks; the table is what matters.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
}

} // namespace

int main(int argc, char* argv[]) {
    // Every measurement, the probes' too, runs on the offscreen platform.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler(quietMessages);
    bench::ProbeOptions options = takeOptions(argc, argv);
    if (!options.kind.empty()) return bench::runProbe(argc, argv, options);
    if (options.documents.empty() || options.scratch.empty()) {
        std::cerr << "usage: nupeka_bench --documents=<folder> --scratch=<folder> [benchmark flags]\n";
        return 1;
    }

    for (const int megabytes : bench::documentSizesMb) {
        if (!std::filesystem::is_regular_file(options.documents / bench::documentFileName(megabytes))) {
            std::cerr << "nupeka_bench: no " << bench::documentFileName(megabytes) << " in "
                      << options.documents << "; make_documents writes them\n";
            return 1;
        }
    }

    QApplication app(argc, argv);
    // As the editor itself starts: its captions and its text box use this font.
    installJapaneseUiFont();
    bench::DocumentsAndWindows::configure(options.documents, options.scratch);
    // The probes first: the start-ups are measured while this process is still small and the
    // machine has not yet been given the big documents to hold.
    bench::registerProbes(selfPath());
    bench::registerFloors();
    bench::registerFigures();
    bench::registerTypingFigures();
    bench::registerAnsweringFigures();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::TableReporter reporter;
    // Progress goes to the error stream, so the table alone is on the output.
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int missed = reporter.printTable(std::cout);
    return missed < 0 ? 1 : missed > 0 ? 2 : 0;
}
