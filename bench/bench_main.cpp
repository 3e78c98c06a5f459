// The main of every benchmark program: runs the benchmarks, then prints the
// ratios of the pairs they registered, from the medians of this run (the first
// run of a benchmark without repetitions).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "ratio_report.h"

namespace vz::bench {

namespace {

// Name pairs collect in a function-local list that is created on first use, so registerRatio can
// run from static initialisers before main. main then runs the benchmarks through a RatioReporter,
// which prints the normal console output and keeps one figure per function name. printRatios joins
// the pairs to those figures, so it has to come after the run. A pair with either side missing,
// for instance filtered out, is skipped.
std::vector<std::pair<std::string, std::string>>& pairs() {
    static std::vector<std::pair<std::string, std::string>> registered;
    return registered;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Coloured only on a terminal, so saved output reads as plain text.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A median replaces whatever is stored, while a plain run is stored only if the name
            // has no figure yet.
            if (median || (run.run_type == Run::RT_Iteration && !medians_.count(run.run_name.function_name)))
                medians_[run.run_name.function_name] = {run.GetAdjustedRealTime(), items(run)};
        }
    }
    void printRatios() const {
        if (pairs().empty()) return;
        std::printf("\nRatios of medians measured in this run:\n");
        for (const auto& [name, peer] : pairs()) {
            auto a = medians_.find(name), b = medians_.find(peer);
            if (a == medians_.end() || b == medians_.end() || a->second.time <= 0) continue;
            // Items per second where both count items (their batches may differ), else time.
            const Figure &x = a->second, &y = b->second;
            bool items = x.itemsPerSecond > 0 && y.itemsPerSecond > 0;
            // Above 1 means the first name is faster: 2e9 against 1e9 items/s gives 2.00, and so
            // do times of 5 against 10, since time divides the other way round.
            double speed = items ? x.itemsPerSecond / y.itemsPerSecond : y.time / x.time;
            std::printf("  %-40s / %-34s %8.2fx the speed", name.c_str(), peer.c_str(), speed);
            if (items) std::printf(" (%.3g vs %.3g items/s)", x.itemsPerSecond, y.itemsPerSecond);
            std::printf("\n");
        }
    }

private:
    struct Figure {
        // Wall time per iteration in the benchmark's own unit, so a pair compared by time needs
        // the same unit on both sides.
        double time = 0;
        double itemsPerSecond = 0;
    };
    static double items(const Run& run) {
        auto it = run.counters.find("items_per_second");
        // Zero stands for a benchmark that counts no items, which sends printRatios to the times.
        return it == run.counters.end() ? 0.0 : double(it->second);
    }
    std::map<std::string, Figure> medians_;
};

}  // namespace

int registerRatio(const char* name, const char* peer) {
    pairs().emplace_back(name, peer);
    return int(pairs().size());
}

}  // namespace vz::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    vz::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
