#include "bench/table.h"

#include "bench/documents.h"
#include "bench/registry.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

namespace bench {

namespace {

struct Part {
    std::string label;
    std::string name;
};

// A figure set against the sum of its floors, measured in the same run: met when the ratio stays
// within `ratio`, widened by what the run's own scatter can move a ratio of two medians by. Only a
// limit that a person's perception sets is in milliseconds (`milliseconds`): the longest silence a
// window may keep, a frame. A row with neither is there for comparison only.
struct Row {
    std::string label;
    std::string figure;
    std::vector<Part> floors;
    std::optional<double> ratio;
    std::optional<double> milliseconds;
    // The floor is what the plain way costs, shown beside a target that it cannot meet by design.
    bool floorForComparison = false;
};

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string ms(double value) {
    return fixed(value, value < 10 ? 2 : 1) + " ms";
}

} // namespace

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        const bool median = aggregate && run.aggregate_name == "median";
        const bool stddev = aggregate && run.aggregate_name == "stddev";
        const bool single = run.run_type == Run::RT_Iteration;
        if (!median && !stddev && !single && !run.error_occurred) continue;
        Reading& reading = readings_[run.run_name.function_name];
        if (run.error_occurred) {
            reading.failed = true;
            continue;
        }
        const double milliseconds =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
        if (stddev) {
            reading.stddevMilliseconds = milliseconds;
            reading.repetitions = static_cast<int>(std::max<std::int64_t>(1, run.repetitions));
            continue;
        }
        reading.milliseconds = milliseconds;
        for (const auto& [name, counter] : run.counters)
            reading.counters[name] = counter.value;
    }
}

namespace {

// How far a median of the reading's repetitions may stray from the middle of its spread, as a
// standard error: about 1.25 σ / √n for a median.
double medianError(double stddev, int repetitions) {
    return 1.2533 * stddev / std::sqrt(static_cast<double>(std::max(1, repetitions)));
}

} // namespace

namespace {

using Reading = TableReporter::Reading;
using Readings = std::map<std::string, Reading>;

Part part(const char* label, const char* what, int megabytes) {
    return Part{label, benchmarkName("floor", what, megabytes)};
}
std::string figure(const char* what, int megabytes) {
    return benchmarkName("figure", what, megabytes);
}
std::vector<Part> loadFloors(int m) {
    return {part("read", "read", m), part("iconv decode", "decode", m),
            part("setPlainText + paint", "setPlainText", m)};
}
std::vector<Part> saveFloors(int m) {
    return {part("toPlainText", "toPlainText", m), part("iconv encode", "encode", m),
            part("write", "write", m)};
}
std::vector<Part> writeFloor(int m) {
    return {part("write", "write", m)};
}
std::vector<Part> textFloor(int m) {
    return {part("toPlainText", "toPlainText", m)};
}

// The two limits that perception sets: a frame, and the longest silence of a window that a person
// does not notice.
constexpr double frame = 16.0;
constexpr double silence = 50.0;

// Every figure set against its floors, in the order the table shows them.
const std::vector<Row> rows{
    // The main window builds some thirty controls, its menus and toolbar images, lists a folder and
    // reads its settings; the bare window only its text box.
    {"start-up to first paint",
     figure("startup", 0),
     {part("bare window with one QPlainTextEdit", "startup", 0)},
     1.3,
     {}},
    {"start-up to first paint, against a window with one caption",
     figure("startup", 0),
     {part("bare window with one caption", "startup-captioned", 0)},
     {},
     {}},
    {"load 10 MB", figure("load", 10), loadFloors(10), 1.0, {}},
    {"load 50 MB", figure("load", 50), loadFloors(50), 1.0, {}},
    {"save 10 MB", figure("save", 10), saveFloors(10), 0.7, {}},
    {"save 50 MB", figure("save", 50), saveFloors(50), 0.7, {}},
    // The same text in UTF-8 (about 1.4 times the bytes) and UTF-16 (about 1.9 times), set against the
    // floors of its code page 932 file.
    {"load 50 MB, the same text in UTF-8", figure("load-utf8", 50), loadFloors(50), 1.0, {}},
    {"load 50 MB, the same text in UTF-16", figure("load-utf16", 50), loadFloors(50), 1.0, {}},
    {"save 50 MB, the same text in UTF-8", figure("save-utf8", 50), saveFloors(50), 0.7, {}},
    {"save 50 MB, the same text in UTF-16", figure("save-utf16", 50), saveFloors(50), 0.7, {}},
    // From an answer given at once: a person's answer gives the file form, made while the question is
    // open, time to be ready. What the first save costs the window is in its silence row.
    {"first save of a loaded document, backup off, 50 MB", figure("save-first", 50), saveFloors(50), {}, {}},
    {"the save's look for characters code page 932 cannot hold, 10 MB",
     figure("unheld-scan", 10),
     textFloor(10),
     {},
     {}},
    {"the save's look for characters code page 932 cannot hold, 50 MB",
     figure("unheld-scan", 50),
     textFloor(50),
     {},
     {}},
    {"backup tick, edited, 10 MB", figure("tick-edited", 10), saveFloors(10), 0.7, {}},
    {"backup tick, edited, 10 MB, UTF-8", figure("tick-edited-utf8", 10), saveFloors(10), 0.7, {}},
    {"backup tick, edited, 10 MB, UTF-16", figure("tick-edited-utf16", 10), saveFloors(10), 0.7, {}},
    // At 1 MB the write and its flush are most of the tick and of the floor alike.
    {"backup tick, edited, 1 MB", figure("tick-edited", 1), saveFloors(1), 1.0, {}},
    // Up to the end of the writer's work, which an unchanged tick may skip: for comparison with the
    // write it once made. The tick's cost is its share on the user-interface thread, below.
    {"backup tick, unchanged, 10 MB, up to the end of the writer's work",
     figure("tick-unchanged", 10),
     writeFloor(10),
     {},
     {}},
    {"backup tick, unchanged, 50 MB, up to the end of the writer's work",
     figure("tick-unchanged", 50),
     writeFloor(50),
     {},
     {}},
    {"backup tick, unchanged, 50 MB, UTF-8, up to the end of the writer's work",
     figure("tick-unchanged-utf8", 50),
     writeFloor(50),
     {},
     {}},
    {"backup tick, unchanged, 50 MB, UTF-16, up to the end of the writer's work",
     figure("tick-unchanged-utf16", 50),
     writeFloor(50),
     {},
     {}},
    // Up to the message or the painted selection: the text out of the box and one pass over it.
    {"search, missing word, 10 MB", figure("search-missing", 10), textFloor(10), 1.0, {}},
    {"search, word at the end, 10 MB", figure("search-at-end", 10), textFloor(10), 1.0, {}},
    {"search, missing word, 50 MB", figure("search-missing", 50), textFloor(50), 1.0, {}},
    {"search, word at the end, 50 MB", figure("search-at-end", 50), textFloor(50), 1.0, {}},

    // The backup while someone types (typing.cpp). The tick's share is set against the write it no
    // longer makes on the user-interface thread, the typed character against a bare text box; a stall
    // is held to a frame, shown beside the same typing with the backup off.
    {"backup tick, user-interface thread's share after an edit, 1 MB",
     figure("tick-share", 1),
     writeFloor(1),
     0.1,
     {}},
    {"backup tick, user-interface thread's share after an edit, 10 MB",
     figure("tick-share", 10),
     writeFloor(10),
     0.1,
     {}},
    {"backup tick, user-interface thread's share after an edit, 50 MB",
     figure("tick-share", 50),
     writeFloor(50),
     0.1,
     {}},
    {"backup tick, user-interface thread's share with nothing typed, 10 MB",
     figure("tick-share-unchanged", 10),
     writeFloor(10),
     0.1,
     {}},
    {"backup tick, user-interface thread's share with nothing typed, 50 MB",
     figure("tick-share-unchanged", 50),
     writeFloor(50),
     0.1,
     {}},
    {"one typed character, 50 MB",
     figure("keystroke", 50),
     {part("bare QPlainTextEdit", "keystroke", 50)},
     1.5,
     {}},
    {"select all and copy, 50 MB, up to the selection painted",
     figure("select-all", 50),
     {part("bare QPlainTextEdit", "select-all", 50)},
     1.0,
     {}},
    {"typing with the backup on, longest stall in a second, 10 MB",
     figure("typing-stall", 10),
     {part("backup off", "typing-stall", 10)},
     {},
     frame},
    {"typing with the backup on, longest stall in a second, 50 MB",
     figure("typing-stall", 50),
     {part("backup off", "typing-stall", 50)},
     {},
     frame},

    // The window answering during a load and a save (answering.cpp): the longest time its event loop
    // did not turn, held to the longest silence a person does not notice, beside what the plain way
    // freezes it for, the bare load or the bare save.
    {"longest silence of the window during a load, 10 MB, backup off",
     figure("silence-load-backup-off", 10),
     loadFloors(10),
     {},
     silence,
     true},
    {"longest silence of the window during a save, 10 MB, backup off",
     figure("silence-save-backup-off", 10),
     saveFloors(10),
     {},
     silence,
     true},
    {"longest silence of the window during a load, 10 MB, backup on",
     figure("silence-load-backup-on", 10),
     loadFloors(10),
     {},
     silence,
     true},
    {"longest silence of the window during a save, 10 MB, backup on",
     figure("silence-save-backup-on", 10),
     saveFloors(10),
     {},
     silence,
     true},
    {"longest silence of the window during a load, 50 MB, backup off",
     figure("silence-load-backup-off", 50),
     loadFloors(50),
     {},
     silence,
     true},
    {"longest silence of the window during a save, 50 MB, backup off",
     figure("silence-save-backup-off", 50),
     saveFloors(50),
     {},
     silence,
     true},
    {"longest silence of the window during a load, 50 MB, backup on",
     figure("silence-load-backup-on", 50),
     loadFloors(50),
     {},
     silence,
     true},
    {"longest silence of the window during a save, 50 MB, backup on",
     figure("silence-save-backup-on", 50),
     saveFloors(50),
     {},
     silence,
     true},
    // The largest document has no floors of its own.
    {"longest silence of the window during a load, " + std::to_string(largestDocumentMb) + " MB, backup off",
     figure("silence-load-backup-off", largestDocumentMb),
     {},
     {},
     silence,
     true},
    {"longest silence of the window during a save, " + std::to_string(largestDocumentMb) + " MB, backup off",
     figure("silence-save-backup-off", largestDocumentMb),
     {},
     {},
     silence,
     true},
    {"longest silence of the window during a load, " + std::to_string(largestDocumentMb) + " MB, backup on",
     figure("silence-load-backup-on", largestDocumentMb),
     {},
     {},
     silence,
     true},
    {"longest silence of the window during a save, " + std::to_string(largestDocumentMb) + " MB, backup on",
     figure("silence-save-backup-on", largestDocumentMb),
     {},
     {},
     silence,
     true},
};

// The reading of that name, or none where it is missing or failed.
const Reading* find(const Readings& readings, const std::string& name) {
    const auto it = readings.find(name);
    return it == readings.end() || it->second.failed ? nullptr : &it->second;
}

// What printing a line gave: a target missed, or a figure or floor missing.
struct Outcome {
    int missed = 0;
    bool incomplete = false;
};

// One row: the figure, its floors, the ratio between them and the target.
void printRow(std::ostream& out, const Row& row, const Readings& readings, Outcome& outcome) {
    const Reading* figure = find(readings, row.figure);
    double floor = 0;
    // The square of the floors' error: the sum of theirs.
    double floorError = 0;
    std::ostringstream parts;
    bool floorsOk = true;
    for (const Part& part : row.floors) {
        const Reading* reading = find(readings, part.name);
        if (!reading) {
            floorsOk = false;
            continue;
        }
        floor += reading->milliseconds;
        floorError += std::pow(medianError(reading->stddevMilliseconds, reading->repetitions), 2);
        if (row.floors.size() > 1)
            parts << (parts.tellp() > 0 ? " + " : "") << part.label << ' ' << fixed(reading->milliseconds, 1);
    }
    const std::string floorText = !floorsOk               ? "(failed)"
                                  : row.floors.empty()    ? "—"
                                  : row.floors.size() > 1 ? ms(floor) + " = " + parts.str()
                                                          : ms(floor) + " (" + row.floors[0].label + ")";
    const bool comparison = !row.ratio && !row.milliseconds;
    // Two standard errors of the ratio, from the relative errors of the figure and of the floor.
    double margin = 0;
    if (figure && floorsOk && floor > 0 && figure->milliseconds > 0) {
        const double f = medianError(figure->stddevMilliseconds, figure->repetitions) / figure->milliseconds;
        const double l = std::sqrt(floorError) / floor;
        margin = 2 * std::sqrt(f * f + l * l);
    }
    const std::string target =
        row.ratio ? "≤ " + fixed(*row.ratio, 1) + " × floor" +
                        (figure && floorsOk ? " + " + fixed(margin * 100, 0) + " % (scatter)" : std::string())
        : row.milliseconds ? "≤ " + fixed(*row.milliseconds, 0) + " ms"
                           : "none";
    if (!figure || !floorsOk) {
        outcome.incomplete = true;
        out << "| " << row.label << " | (failed) | " << floorText << " | | " << target
            << " | not measured |\n";
        return;
    }
    const double ratio = floor > 0 ? figure->milliseconds / floor : 0;
    if (comparison) {
        out << "| " << row.label << " | " << ms(figure->milliseconds) << " | " << floorText << " | "
            << fixed(ratio, 2) << " | " << target << " | for comparison |\n";
        return;
    }
    const bool met =
        row.ratio ? ratio <= *row.ratio * (1 + margin) : figure->milliseconds <= *row.milliseconds;
    outcome.missed += met ? 0 : 1;
    // A target in milliseconds was set on another machine; say so when the floor alone is over it.
    const bool floorOver = !row.ratio && !row.floorForComparison && floor > *row.milliseconds;
    const char* result = met ? "met" : floorOver ? "**missed**: the floor alone is over it" : "**missed**";
    out << "| " << row.label << " | " << ms(figure->milliseconds) << " | " << floorText << " | "
        << fixed(ratio, 2) << " | " << target << " | " << result << " |\n";
}

// The resident memory after a load, held to 40 MiB and three times the file.
void printResident(std::ostream& out, int megabytes, const Readings& readings, Outcome& outcome) {
    const std::string label = "RSS after loading " + std::to_string(megabytes) + " MB";
    const Reading* rss = find(readings, benchmarkName("figure", "rss", megabytes));
    if (!rss || !rss->counters.count("rss_mib") || !rss->counters.count("file_mib")) {
        outcome.incomplete = true;
        out << "| " << label << " | (failed) | | | ≤ 40 MiB + 3 × file | not measured |\n";
        return;
    }
    const double resident = rss->counters.at("rss_mib");
    const double file = rss->counters.at("file_mib");
    const double limit = 40 + 3 * file;
    const bool met = resident <= limit;
    outcome.missed += met ? 0 : 1;
    out << "| " << label << " | " << fixed(resident, 1) << " MiB | file " << fixed(file, 1) << " MiB | "
        << fixed(resident / file, 2) << " × file | ≤ 40 MiB + 3 × file = " << fixed(limit, 1) << " MiB | "
        << (met ? "met" : "**missed**") << " |\n";
}

// What a select-all and copy of 50 MB adds to the resident size of a fresh process, held with the copy
// on the clipboard and at its peak, against the same in a bare QPlainTextEdit.
void printSelectAllMemory(std::ostream& out, const char* counter, const char* what, const Readings& readings,
                          Outcome& outcome) {
    const std::string label = std::string("select all and copy, 50 MB, resident size added, ") + what;
    const Reading* box = find(readings, benchmarkName("figure", "select-all-memory", 50));
    const Reading* bare = find(readings, benchmarkName("floor", "select-all-memory", 50));
    if (!box || !bare || !box->counters.count(counter) || !bare->counters.count(counter)) {
        outcome.incomplete = true;
        out << "| " << label << " | (failed) | | | ≤ bare QPlainTextEdit's | not measured |\n";
        return;
    }
    const double added = box->counters.at(counter);
    const double bareAdded = bare->counters.at(counter);
    const bool met = added <= bareAdded;
    outcome.missed += met ? 0 : 1;
    out << "| " << label << " | " << fixed(added, 1) << " MiB | " << fixed(bareAdded, 1)
        << " MiB (bare QPlainTextEdit) | " << fixed(bareAdded > 0 ? added / bareAdded : 0, 2)
        << " | ≤ bare QPlainTextEdit's | " << (met ? "met" : "**missed**") << " |\n";
}

// With the backup on and nothing typed, what the process writes once the document is backed up: an
// unchanged tick rewrites nothing.
void printIdleWrites(std::ostream& out, int megabytes, const Readings& readings, Outcome& outcome) {
    const std::string label =
        "bytes written per second, backup on, nothing typed, " + std::to_string(megabytes) + " MB";
    constexpr double most = 4096;
    const Reading* idle = find(readings, benchmarkName("figure", "idle-writes", megabytes));
    if (!idle || !idle->counters.count("bytes_per_s")) {
        outcome.incomplete = true;
        out << "| " << label << " | (failed) | | | ≤ 4 KiB/s | not measured |\n";
        return;
    }
    const double rate = idle->counters.at("bytes_per_s");
    const bool met = rate <= most;
    outcome.missed += met ? 0 : 1;
    const std::string shown = rate >= 1e6 ? fixed(rate / 1e6, 1) + " MB/s" : fixed(rate, 0) + " B/s";
    out << "| " << label << " | " << shown << " | — | | ≤ 4 KiB/s | " << (met ? "met" : "**missed**")
        << " |\n";
}

} // namespace

int TableReporter::printTable(std::ostream& out) const {
    Outcome outcome;
    out << "\n| figure | measured | floor (same run) | ratio | target | result |\n";
    out << "|---|---:|---|---:|---|---|\n";
    for (const Row& row : rows)
        printRow(out, row, readings_, outcome);
    for (const int megabytes : {10, 50})
        printResident(out, megabytes, readings_, outcome);
    printSelectAllMemory(out, "held_mib", "held afterwards", readings_, outcome);
    printSelectAllMemory(out, "peak_mib", "at its peak", readings_, outcome);
    for (const int megabytes : {10, 50})
        printIdleWrites(out, megabytes, readings_, outcome);
    out << '\n';
    if (outcome.incomplete) {
        out << "Some figures could not be measured; see the benchmark output above.\n";
        return -1;
    }
    out << (outcome.missed == 0 ? std::string("Every target met.")
                                : std::to_string(outcome.missed) + " target(s) missed.")
        << '\n';
    return outcome.missed;
}

} // namespace bench
