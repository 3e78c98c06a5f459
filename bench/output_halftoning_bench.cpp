// Halftoning speed at 37,440 dots per plane row: error diffusion with the noise
// and clamp tables beside a plain Floyd-Steinberg loop, 4, 6 and 8 planes
// diffused in lanes beside the plain loop over as many planes, and screening for every
// screen size beside plain rotated threshold lookups: the masked lookup on the
// power-of-two tile at least as large (the limit, since a mask is the cheapest
// index there is) and the divided lookup on the same size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "output/halftone_kernels.h"
#include "output/lane_diffusion.h"
#include "plain_floyd_steinberg.h"
#include "ratio_report.h"

namespace {

// Four near-complete gradient ramps fit across this width: one ramp is 256 levels of 37 dots,
// 9,472 dots in all.
constexpr int32_t kWidth = 37440;

// Each level holds for 37 dots before the next, and level 255 is followed by 0 again. The 8 bytes
// past the last dot stay zero, and the users below copy only kWidth bytes from it, so the tail is
// not part of the measured picture.
std::vector<uint8_t> gradientRow() {
    std::vector<uint8_t> row(kWidth + 8, 0);
    for (int32_t x = 0; x < kWidth; ++x) row[std::size_t(x)] = uint8_t((x / 37) % 256);
    return row;
}

// Diffuses the same gradient again and again as if it were successive rows of one plane. The
// tables are built once outside the loop, so their construction is not timed.
void BM_ErrorDiffusion(benchmark::State& state) {
    vz::RandomGenerator random;
    const vz::DiffusionTables tables(vz::LevelSet::forDiffusion(1), vz::drawNoise(random, 5));
    const std::vector<uint8_t> source = gradientRow();
    std::vector<uint8_t> row = source;
    // Lives outside the loop, so the same error buffer is handed to every row instead of a cleared
    // one.
    std::vector<int32_t> errors(kWidth + 8, 0);
    int direction = 1;
    for (auto _ : state) {
        // The row is overwritten in place by the diffusion, so the gradient has to be restored
        // each time. The plain loop makes the same copy inside its timing, which keeps the two
        // comparable.
        std::copy(source.begin(), source.begin() + kWidth, row.begin());
        // Flipped before the call, so the first row runs with -1, the second with 1, and so on in
        // alternation.
        direction = -direction;
        vz::diffuseRow(tables, uint8_t(random.random(256)), row.data(), errors.data(), kWidth, direction);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_ErrorDiffusion);

// A straightforward Floyd-Steinberg row: two error rows, clamping by comparison.
void BM_PlainFloydSteinberg(benchmark::State& state) {
    const std::vector<uint8_t> source = gradientRow();
    std::vector<uint8_t> row = source;
    // Dot x spreads its error to next[x], next[x + 1] and next[x + 2], so the last dot, 37,439,
    // writes index 37,441: the final element of kWidth + 2. The row function swaps the two
    // vectors, so each iteration takes up the errors the previous one left.
    std::vector<int32_t> current(kWidth + 2, 0), next(kWidth + 2, 0);
    for (auto _ : state) {
        std::copy(source.begin(), source.begin() + kWidth, row.begin());
        vz::bench::plainFloydSteinbergRow(row, current, next, kWidth);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}
BENCHMARK(BM_PlainFloydSteinberg);
// The pair is looked up by benchmark name after the run, and its line is left out when a filter
// has kept either one from running.
VZ_BENCH_RATIO(BM_ErrorDiffusion, BM_PlainFloydSteinberg);

// One row of `planes` planes diffused together in lanes, on the rows and the
// one-bit level set of BM_PlainFloydSteinberg_NPlanes (bench_output's PrintRow
// file), which diffuses the same planes one after another.
void laneDiffusion(benchmark::State& state, int planes, vz::KernelPath path) {
    vz::RandomGenerator random;
    const vz::LevelSet set = vz::LevelSet::forDiffusion(1);
    // Every plane points at the one level set above. It is declared before the lanes, so it
    // outlives them.
    const std::vector<const vz::LevelSet*> sets(std::size_t(planes), &set);
    vz::LaneDiffusion lanes(sets, vz::drawNoise(random, 5), kWidth);
    std::vector<std::vector<uint8_t>> rows(std::size_t(planes), std::vector<uint8_t>(kWidth + 8, 0));
    const std::vector<std::vector<uint8_t>> sources = vz::bench::planeRows(planes, kWidth);
    std::vector<uint8_t*> data;
    // The pointers are taken once and reused for every iteration, so the rows must not be resized
    // or reallocated after this.
    for (auto& row : rows) data.push_back(row.data());
    std::vector<uint8_t> counters(static_cast<std::size_t>(planes), 0);
    int direction = 1;
    for (auto _ : state) {
        for (int p = 0; p < planes; ++p) {
            std::copy(sources[std::size_t(p)].begin(), sources[std::size_t(p)].end(), rows[std::size_t(p)].begin());
            // Each plane gets a fresh start value for every row; drawing it is part of the
            // measured time.
            counters[std::size_t(p)] = uint8_t(random.random(256));
        }
        direction = -direction;
        lanes.diffuse(data, counters, direction, path);
        benchmark::DoNotOptimize(data.data());
    }
    // Counts dot columns, not dots times planes. The plain plane benchmarks count the same way, so
    // the ratio compares the time of a whole row of all planes.
    state.SetItemsProcessed(state.iterations() * kWidth);
}

// The plane count is pasted into the names, so it must be a bare number: 4 gives
// BM_LaneDiffusion_4Planes and its Portable twin. Both use wall time because their peers do. The
// peers are defined in another source file, so the ratios print only in a program that runs those
// too.
#define VZ_LANE_BENCH(planes)                                                                              \
    void BM_LaneDiffusion_##planes##Planes(benchmark::State& s) {                                           \
        laneDiffusion(s, planes, vz::KernelPath::Native);                                                   \
    }                                                                                                       \
    void BM_LaneDiffusionPortable_##planes##Planes(benchmark::State& s) {                                   \
        laneDiffusion(s, planes, vz::KernelPath::Portable);                                                 \
    }                                                                                                       \
    BENCHMARK(BM_LaneDiffusion_##planes##Planes)->UseRealTime();                                            \
    BENCHMARK(BM_LaneDiffusionPortable_##planes##Planes)->UseRealTime();                                    \
    VZ_BENCH_RATIO(BM_LaneDiffusion_##planes##Planes, BM_PlainFloydSteinberg_##planes##Planes);             \
    VZ_BENCH_RATIO(BM_LaneDiffusionPortable_##planes##Planes, BM_PlainFloydSteinberg_##planes##Planes);

VZ_LANE_BENCH(4)
VZ_LANE_BENCH(6)
VZ_LANE_BENCH(8)

struct Walk {
    // Steps in 16.16 fixed point, where 65536 is one matrix cell.
    int32_t sin, cos;
};
// For 15 degrees this gives sin 16962 and cos 63303, rounded to the nearest step.
Walk walkAt(double degrees) {
    const double r = degrees * std::numbers::pi / 180;
    return {int32_t(std::nearbyint(std::sin(r) * 65536)), int32_t(std::nearbyint(std::cos(r) * 65536))};
}

// The fixed seed gives the same thresholds on every call, so the screen and the plain lookups read
// identical matrices.
std::vector<uint8_t> randomMatrix() {
    std::vector<uint8_t> m(vz::kMatrixBytes);
    std::mt19937 gen(3);
    for (uint8_t& b : m) b = uint8_t(gen());
    return m;
}

// Screens the gradient at 15 degrees through a square tile of `size` cells a side, with the same
// matrix, angle and row starts as plainScreening.
void screening(benchmark::State& state, int32_t size, vz::KernelPath path = vz::KernelPath::Native) {
    vz::RandomGenerator random;
    const vz::LevelSet levels = vz::LevelSet::forScreening(1);
    const vz::NoiseTable noise{};
    const vz::ThresholdScreen screen(randomMatrix(), size, size);
    const Walk w = walkAt(15);
    const std::vector<uint8_t> source = gradientRow();
    std::vector<uint8_t> row = source;
    uint32_t u0 = 0, v0 = 0;
    for (auto _ : state) {
        std::copy(source.begin(), source.begin() + kWidth, row.begin());
        // Each row starts one step further along the direction perpendicular to the row. The sums
        // are unsigned, so running past 32 bits wraps instead of being undefined.
        u0 += uint32_t(w.sin);
        v0 += uint32_t(w.cos);
        vz::screenRow(levels, noise, screen, u0, v0, w.sin, w.cos, uint8_t(random.random(256)), row.data(), kWidth,
                      path);
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

// The plain rotated lookup: the matrix index by mask (power-of-two sizes) or by division.
template <bool masked>
void plainScreening(benchmark::State& state, uint32_t size) {
    const std::vector<uint8_t> m = randomMatrix();
    const Walk w = walkAt(15);
    const std::vector<uint8_t> source = gradientRow();
    std::vector<uint8_t> row = source;
    uint32_t u0 = 0, v0 = 0;
    // Only a power of two makes this a valid mask: with size 128, cell 130 becomes 130 & 127 = 2.
    // Other sizes go through the remainder, where size 100 turns 130 into 30.
    const uint32_t mask = size - 1;
    for (auto _ : state) {
        std::copy(source.begin(), source.begin() + kWidth, row.begin());
        u0 += uint32_t(w.sin);
        v0 += uint32_t(w.cos);
        // v starts a full row's worth of steps ahead and counts down, arriving at v0 on the last
        // dot.
        uint32_t u = u0, v = v0 + uint32_t(kWidth) * uint32_t(w.sin);
        for (int32_t x = 0; x < kWidth; ++x) {
            u += uint32_t(w.cos);
            v -= uint32_t(w.sin);
            // `masked` is a template argument, so the choice is settled at compile time and costs
            // nothing per dot.
            const uint32_t i = masked ? (u >> 16) & mask : (u >> 16) % size;
            const uint32_t j = masked ? (v >> 16) & mask : (v >> 16) % size;
            // The stride is 256 for every size, so a smaller tile uses just the top left corner of
            // the matrix. A dot becomes 1 where its value is at or below the threshold, so value 0
            // is set everywhere.
            row[std::size_t(x)] = row[std::size_t(x)] <= m[i * 256 + j];
        }
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

// Kept apart from the screen macro because sizes 100 and 120 share tile 128, and defining the
// lookup there would define it twice.
#define VZ_MASKED_BENCH(size)                                                                 \
    void BM_PlainMaskedLookup_##size(benchmark::State& s) { plainScreening<true>(s, size); } \
    BENCHMARK(BM_PlainMaskedLookup_##size);

// Each `limit` used below needs its tile in this list, or its ratio has no peer to print.
VZ_MASKED_BENCH(8)
VZ_MASKED_BENCH(16)
VZ_MASKED_BENCH(128)
VZ_MASKED_BENCH(256)

// Screening of a size beside the masked lookup on tile `limit` and the divided one.
#define VZ_SCREEN_BENCH(size, limit)                                                            \
    void BM_Screening_##size(benchmark::State& s) { screening(s, size); }                        \
    BENCHMARK(BM_Screening_##size);                                                               \
    void BM_PlainDividedLookup_##size(benchmark::State& s) { plainScreening<false>(s, size); }  \
    BENCHMARK(BM_PlainDividedLookup_##size);                                                      \
    VZ_BENCH_RATIO(BM_Screening_##size, BM_PlainMaskedLookup_##limit);                            \
    VZ_BENCH_RATIO(BM_Screening_##size, BM_PlainDividedLookup_##size);

VZ_SCREEN_BENCH(8, 8)
VZ_SCREEN_BENCH(16, 16)
VZ_SCREEN_BENCH(100, 128)
VZ_SCREEN_BENCH(120, 128)
VZ_SCREEN_BENCH(128, 128)
VZ_SCREEN_BENCH(256, 256)

// The portable path, which machines without AVX2 run, on a size of each kind.
#define VZ_PORTABLE_SCREEN_BENCH(size, limit)                                                              \
    void BM_ScreeningPortable_##size(benchmark::State& s) { screening(s, size, vz::KernelPath::Portable); } \
    BENCHMARK(BM_ScreeningPortable_##size);                                                                   \
    VZ_BENCH_RATIO(BM_ScreeningPortable_##size, BM_PlainMaskedLookup_##limit);

VZ_PORTABLE_SCREEN_BENCH(120, 128)
VZ_PORTABLE_SCREEN_BENCH(128, 128)

}  // namespace
