// Gamut mapping throughput, the three methods, beside a plain polar round trip of the
// same colours, to plan the lookup-table build (274,625 nodes per table).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "ratio_report.h"
#include "colour/gamut_boundary.h"
#include "colour/gamut_mapping.h"

namespace vz {
namespace {

// The RGB cube turned onto the grey axis and pushed out to a sphere of radius
// 45: a stand-in source gamut with the shape of a real one's boundary search.
GamutPoint standInRgb(int r, int g, int b) {
    double x = r / 255.0 - 0.5, y = g / 255.0 - 0.5, z = b / 255.0 - 0.5;
    double n = std::sqrt(x * x + y * y + z * z);
    if (n == 0) return {50, 0, 0};
    return {50 + 45 * (x + y + z) / (n * std::sqrt(3.0)), 45 * (x - y) / (n * std::sqrt(2.0)),
            45 * (x + y - 2 * z) / (n * std::sqrt(6.0))};
}

GamutMapper makeMapper(int method) {
    GamutMapper m;
    m.BuildSourceBoundary(standInRgb);
    // A printer gamut smaller than the source and lopsided in hue.
    ResetBoundary(m.destination, 5.0);
    for (int i = 0; i < 360; ++i) {
        for (int e = -85; e <= 85; e += 5) {
            double alpha = i * std::numbers::pi / 180, theta = e * std::numbers::pi / 180;
            GamutPoint p = pointOf(alpha, theta, 28 + 6 * std::cos(alpha * 3));
            AddSample(m.destination, p.j, p.ac, p.bc);
        }
    }
    m.jd = 18;
    m.stage1Enabled = true;
    for (int h = 0; h < 12; ++h) {
        m.record.hues[h].params[0] = 0.02 * (h % 3);
        m.record.hues[h].params[1] = 0.3;
        m.record.hues[h].params[3] = 0.1;
        m.record.hues[h].params[5] = 0.2;
        m.record.hues[h].params[6] = 0.3;
    }
    m.record.method = method;
    if (method == 3) m.record.global = {0.0, 0.9, 0.1, 0.5, 1.0, 1.0};  // the compiled perceptual record
    m.SetPaper({92.0, 0.0, -1.5});
    m.RefreshMappedSource();
    return m;
}

// Lookup-table nodes: u, v, w on a 17-step grid, as J, ac, bc.
std::vector<GamutPoint> nodes() {
    std::vector<GamutPoint> points;
    for (int w = 0; w < 17; ++w)
        for (int v = 0; v < 17; ++v)
            for (int u = 0; u < 17; ++u)
                points.push_back({50 + 50 * (w / 8.0 - 1), 180 * (u / 8.0 - 1) * 0.6, 180 * (v / 8.0 - 1) * 0.6});
    return points;
}

void mapColours(benchmark::State& state, int method) {
    GamutMapper m = makeMapper(method);
    std::vector<GamutPoint> points = nodes();
    for (auto _ : state) {
        for (const GamutPoint& p : points) {
            double j = p.j, ac = p.ac, bc = p.bc;
            m.MapColour(j, ac, bc);
            benchmark::DoNotOptimize(j);
            benchmark::DoNotOptimize(ac);
            benchmark::DoNotOptimize(bc);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}

void BM_MapColour_Knee(benchmark::State& state) { mapColours(state, 0); }
void BM_MapColour_KClip(benchmark::State& state) { mapColours(state, 1); }
void BM_MapColour_Perceptual(benchmark::State& state) { mapColours(state, 3); }

// The reference: the same colours to polar form and back, nothing else.
void BM_PolarReference(benchmark::State& state) {
    std::vector<GamutPoint> points = nodes();
    for (auto _ : state) {
        for (const GamutPoint& p : points) {
            double hue = std::atan2(p.bc, p.ac), c = std::sqrt(p.ac * p.ac + p.bc * p.bc);
            double ac = c * std::cos(hue), bc = c * std::sin(hue);
            benchmark::DoNotOptimize(ac);
            benchmark::DoNotOptimize(bc);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points.size()));
}

BENCHMARK(BM_MapColour_Knee)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapColour_KClip)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MapColour_Perceptual)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PolarReference)->Repetitions(5)->ReportAggregatesOnly(true);
VZ_BENCH_RATIO(BM_MapColour_Knee, BM_PolarReference);
VZ_BENCH_RATIO(BM_MapColour_KClip, BM_PolarReference);
VZ_BENCH_RATIO(BM_MapColour_Perceptual, BM_PolarReference);

}  // namespace
}  // namespace vz
