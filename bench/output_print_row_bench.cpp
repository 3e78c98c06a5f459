// A whole device PrintRow (halftone, split, pack, compress, send to /dev/null)
// for 4, 6 and 8 planes of 37,440 dots, beside plain Floyd-Steinberg over the
// planes that are actually diffused (the light inks split from a dark plane are
// not). Both count wall time, since PrintRow spreads its rows over threads,
// and one item per printed dot column, so the ratio is that of the row times.
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "output/device_engine.h"
#include "plain_floyd_steinberg.h"
#include "ratio_report.h"

namespace {

constexpr int32_t kWidth = 37440;
constexpr int kRowsPerIteration = 32;

void printRow(benchmark::State& state, int32_t inkSet, int32_t screenMode) {
    vz::HalftoneState halftone;
    vz::CupsSpooler spooler;
    vz::HeadlessInteraction interaction;
    vz::EngineConfig config;
    config.inkSet = vz::InkSet(inkSet);
    config.screenMode = vz::ScreenMode(screenMode);
    config.noise = vz::drawNoise(halftone.random, 5);
    config.sourceWidth = config.printWidth = kWidth;
    config.printHeight = 1000;
    config.screenAngles = {0, 15, 75, 0, 45, 45, 15, 75};
    std::unique_ptr<vz::ByteSink> sink = vz::openSpoolOutput(spooler, interaction, -1, "bench", "/dev/null");
    if (!sink) {
        state.SkipWithError("cannot open /dev/null");
        return;
    }
    vz::DeviceEngine engine(config, halftone.random, std::move(sink));
    const int32_t planes = config.planes();
    // the job's ink rows, made again for every row as the job makes them
    std::vector<std::vector<uint8_t>> rows(std::size_t(planes), std::vector<uint8_t>(kWidth, 255));
    std::array<const uint8_t*, vz::kMaxPlanes> inkRows{};
    for (int p = 0; p < planes; ++p)
        if (vz::planeRole(config.inkSet, p) != vz::PlaneRole::SplitOnly) inkRows[std::size_t(p)] = rows[std::size_t(p)].data();
    // Rows may still be on their way when printRow returns, so every iteration
    // is a run of rows that ends when the last of them is sent.
    for (auto _ : state) {
        for (int row = 0; row < kRowsPerIteration; ++row) {
            for (int p = 0; p < planes; ++p) {
                if (inkRows[std::size_t(p)] == nullptr) continue;
                uint8_t* data = rows[std::size_t(p)].data();
                for (int32_t x = 0; x < kWidth; ++x) data[x] = uint8_t((x / 37 + 40 * p) % 256);
            }
            engine.printRow(std::span(inkRows.data(), std::size_t(planes)));
        }
        engine.drain();
    }
    engine.finish();
    state.SetItemsProcessed(state.iterations() * kRowsPerIteration * kWidth);
}

void plainRows(benchmark::State& state, int planes) {
    const std::vector<std::vector<uint8_t>> sources = vz::bench::planeRows(planes, kWidth);
    std::vector<std::vector<uint8_t>> rows = sources;
    std::vector<int32_t> current(kWidth + 2, 0), next(kWidth + 2, 0);
    for (auto _ : state) {
        for (int p = 0; p < planes; ++p) {
            std::vector<uint8_t>& row = rows[std::size_t(p)];
            std::copy(sources[std::size_t(p)].begin(), sources[std::size_t(p)].end(), row.begin());
            vz::bench::plainFloydSteinbergRow(row, current, next, kWidth);
            benchmark::DoNotOptimize(row.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
}

void BM_PrintRow_4Planes_Diffused(benchmark::State& s) { printRow(s, 0, 0); }
void BM_PrintRow_6Planes_6Diffused(benchmark::State& s) { printRow(s, 1, 0); }
void BM_PrintRow_6Planes_4Diffused(benchmark::State& s) { printRow(s, 2, 0); }
void BM_PrintRow_8Planes_8Diffused(benchmark::State& s) { printRow(s, 5, 0); }
void BM_PrintRow_8Planes_4Diffused(benchmark::State& s) { printRow(s, 4, 0); }
void BM_PrintRow_4Planes_Screened(benchmark::State& s) { printRow(s, 0, 1); }
void BM_PrintRow_8Planes_Screened(benchmark::State& s) { printRow(s, 5, 1); }
void BM_PlainFloydSteinberg_4Planes(benchmark::State& s) { plainRows(s, 4); }
void BM_PlainFloydSteinberg_6Planes(benchmark::State& s) { plainRows(s, 6); }
void BM_PlainFloydSteinberg_8Planes(benchmark::State& s) { plainRows(s, 8); }
BENCHMARK(BM_PrintRow_4Planes_Diffused)->UseRealTime();
BENCHMARK(BM_PrintRow_6Planes_6Diffused)->UseRealTime();
BENCHMARK(BM_PrintRow_6Planes_4Diffused)->UseRealTime();
BENCHMARK(BM_PrintRow_8Planes_8Diffused)->UseRealTime();
BENCHMARK(BM_PrintRow_8Planes_4Diffused)->UseRealTime();
BENCHMARK(BM_PrintRow_4Planes_Screened)->UseRealTime();
BENCHMARK(BM_PrintRow_8Planes_Screened)->UseRealTime();
BENCHMARK(BM_PlainFloydSteinberg_4Planes)->UseRealTime();
BENCHMARK(BM_PlainFloydSteinberg_6Planes)->UseRealTime();
BENCHMARK(BM_PlainFloydSteinberg_8Planes)->UseRealTime();
VZ_BENCH_RATIO(BM_PrintRow_4Planes_Diffused, BM_PlainFloydSteinberg_4Planes);
VZ_BENCH_RATIO(BM_PrintRow_6Planes_6Diffused, BM_PlainFloydSteinberg_6Planes);
VZ_BENCH_RATIO(BM_PrintRow_6Planes_4Diffused, BM_PlainFloydSteinberg_4Planes);
VZ_BENCH_RATIO(BM_PrintRow_8Planes_8Diffused, BM_PlainFloydSteinberg_8Planes);
VZ_BENCH_RATIO(BM_PrintRow_8Planes_4Diffused, BM_PlainFloydSteinberg_4Planes);
VZ_BENCH_RATIO(BM_PrintRow_4Planes_Screened, BM_PlainFloydSteinberg_4Planes);
VZ_BENCH_RATIO(BM_PrintRow_8Planes_Screened, BM_PlainFloydSteinberg_8Planes);

}  // namespace
