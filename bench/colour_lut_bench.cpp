// Device lookup table: trilinear lookups per second beside nearest-node lookups of
// the same table and coordinates.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "colour/device_lut.h"
#include "ratio_report.h"

namespace {

// A table of random ink bytes and 4096 random points are built once and shared read-only, so both
// lookup methods work on identical data. The lookups template takes one point per iteration, wraps
// at the end of the list and hands each result to DoNotOptimize so that the call is not removed.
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
        // About 1 value in 21 falls outside -1..1 (0.1 of a span of 2.1), so roughly one triple in
        // seven has a coordinate beyond the grid.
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
    // Fetched before the loop, so building the table is not timed.
    const Fixture& f = fixture();
    const std::size_t count = f.coordinates.size() / 3;
    std::size_t i = 0;
    for (auto _ : state) {
        const double* c = &f.coordinates[3 * i];
        // The condition is a compile-time constant, so choosing the method adds no branch to the
        // measurement.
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
VZ_BENCH_RATIO(BM_LutLookup_Trilinear, BM_LutLookup_Nearest);

}  // namespace
