// Device lookup table: trilinear lookups per second beside nearest-node lookups of
// the same table and coordinates, with their ratio printed at the end of the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "colour/device_lut.h"

namespace {

struct Fixture {
    vz::DeviceLut table;
    std::vector<double> coordinates;  // u, v, w triples, some outside -1..1

    Fixture() {
        std::mt19937 random(1);
        for (int iu = 0; iu < vz::DeviceLut::kGridSize; ++iu)
            for (int iv = 0; iv < vz::DeviceLut::kGridSize; ++iv)
                for (int iw = 0; iw < vz::DeviceLut::kGridSize; ++iw) {
                    vz::InkAmounts inks;
                    for (auto& ink : inks) ink = uint8_t(random());
                    table.setNode(iu, iv, iw, inks);
                }
        std::uniform_real_distribution<double> spread(-1.05, 1.05);
        coordinates.resize(3 * 4096);
        for (double& c : coordinates) c = spread(random);
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

template <bool trilinear>
void lookups(benchmark::State& state) {
    const Fixture& f = fixture();
    const std::size_t count = f.coordinates.size() / 3;
    std::size_t i = 0;
    for (auto _ : state) {
        const double* c = &f.coordinates[3 * i];
        vz::InkAmounts inks = trilinear ? f.table.lookup(c[0], c[1], c[2]) : f.table.lookupNearest(c[0], c[1], c[2]);
        benchmark::DoNotOptimize(inks);
        if (++i == count) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_LutLookup_Trilinear(benchmark::State& state) { lookups<true>(state); }
void BM_LutLookup_Nearest(benchmark::State& state) { lookups<false>(state); }
BENCHMARK(BM_LutLookup_Trilinear)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LutLookup_Nearest)->Repetitions(5)->ReportAggregatesOnly(true);

// Prints as usual and keeps each benchmark's median time, so pairs "X_A" / "X_B"
// measured in this run can be set side by side.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }
    void printRatio(const std::string& name, const std::string& peer) const {
        const auto a = medians_.find(name), b = medians_.find(peer);
        if (a == medians_.end() || b == medians_.end() || b->second <= 0) return;
        std::printf("%s / %s: %.2f times the time per lookup (%.1f M/s beside %.1f M/s)\n", name.c_str(),
                    peer.c_str(), a->second / b->second, 1e3 / a->second, 1e3 / b->second);
    }

private:
    std::map<std::string, double> medians_;  // nanoseconds per iteration
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("BM_LutLookup_Trilinear", "BM_LutLookup_Nearest");
    benchmark::Shutdown();
    return 0;
}
