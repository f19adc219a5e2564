#pragma once

// How the benchmarks are named and repeated, so the table can find each figure by its name.

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

// "floor/read/10" or "figure/load/50": a kind, what is measured and the document's size in MiB.
inline std::string benchmarkName(const char* kind, const char* what, int megabytes) {
    return std::string(kind) + '/' + what + '/' + std::to_string(megabytes);
}

// One iteration a repetition and the median of the repetitions: on a noisy machine the median of a
// few whole runs says more than a mean. Larger documents get fewer, to keep the run short.
inline benchmark::internal::Benchmark* repeated(benchmark::internal::Benchmark* b, int megabytes) {
    const int repetitions = megabytes >= 50 ? 3 : megabytes >= 10 ? 7 : 15;
    return b->Iterations(1)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
}

void registerFloors();
void registerFigures();
// The backup while someone types (typing.cpp).
void registerTypingFigures();
void registerProbes(const std::string& self);
// Whether the window answers during a load and a save, and what an idle backup writes (answering.cpp).
void registerAnsweringFigures();

} // namespace bench
