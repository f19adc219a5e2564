#pragma once

// Collects the medians as the benchmarks report them and prints the figures against their floors.

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>

namespace bench {

class TableReporter : public benchmark::ConsoleReporter {
  public:
    // Tabular, without colours: the progress usually ends up in a log.
    TableReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;

    // Prints the table; the number of targets missed, or -1 when a figure or floor is missing.
    int printTable(std::ostream& out) const;

  private:
    struct Reading {
        // The median of the repetitions, their standard deviation and how many there were.
        double milliseconds = 0;
        double stddevMilliseconds = 0;
        int repetitions = 1;
        std::map<std::string, double> counters;
        bool failed = false;
    };
    std::map<std::string, Reading> readings_;
};

} // namespace bench
