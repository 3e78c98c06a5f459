// Colour conversions per second (XyzToJab, JabToXyz, RgbToJab, LabToJab and a
// whole 65x65x65 table pass) beside plain peers on the same colours: a matrix
// with a power law per colour, and LittleCMS sRGB -> L*a*b* without its caches.
// Each model benchmark also times its peer right after and reports the ratio.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "ratio_report.h"
#include "colour/colour_conversions.h"

namespace {

constexpr int kColours = 4096;

struct Samples {
    vz::ColourModels models;
    std::vector<vz::Rgb> rgb;
    std::vector<vz::Xyz> xyz;
    std::vector<vz::Jab> jab;
    std::vector<vz::Lab> lab;
    std::vector<uint8_t> rgbBytes;

    Samples() {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> code(0, 255);
        for (int i = 0; i < kColours; ++i) {
            const vz::Rgb c{code(random), code(random), code(random)};
            rgb.push_back(c);
            rgbBytes.insert(rgbBytes.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
            xyz.push_back(vz::RgbToXyz(models.inputSpace(), c));
            jab.push_back(models.RgbToJab(c));
            lab.push_back(models.RgbToLab(c));
        }
    }
};

const Samples& samples() {
    static const Samples s;
    return s;
}

// The plain peer: 8-bit RGB through a power law per channel and a matrix.
inline vz::Xyz powMatrix(const vz::Rgb& c) {
    const double r = std::pow(c.r / 255.0, 2.2), g = std::pow(c.g / 255.0, 2.2), b = std::pow(c.b / 255.0, 2.2);
    return {0.4124 * r + 0.3576 * g + 0.1805 * b, 0.2126 * r + 0.7152 * g + 0.0722 * b,
            0.0193 * r + 0.1192 * g + 0.9505 * b};
}

// Nanoseconds per colour of the peer over `count` colours, for the ratio counter.
double peerNanosPerColour(int64_t count) {
    const Samples& s = samples();
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < count; ++i) {
        vz::Xyz x = powMatrix(s.rgb[size_t(i % kColours)]);
        benchmark::DoNotOptimize(x);
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / double(count);
}

template <typename Body>
void perColour(benchmark::State& state, Body body) {
    size_t i = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body(i);
        if (++i == kColours) i = 0;
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const int64_t n = int64_t(state.iterations());
    state.SetItemsProcessed(n);
    state.counters["x_powmatrix"] = (took.count() / double(n)) / peerNanosPerColour(std::min<int64_t>(n, 1 << 20));
}

void BM_XyzToJab(benchmark::State& state) {
    const Samples& s = samples();
    perColour(state, [&](size_t i) {
        vz::Jab j = vz::XyzToJab(s.models.inputModel(), s.xyz[i]);
        benchmark::DoNotOptimize(j);
    });
}

void BM_JabToXyz(benchmark::State& state) {
    const Samples& s = samples();
    perColour(state, [&](size_t i) {
        vz::Xyz x = vz::JabToXyz(s.models.inputModel(), s.jab[i]);
        benchmark::DoNotOptimize(x);
    });
}

void BM_RgbToJab(benchmark::State& state) {
    const Samples& s = samples();
    perColour(state, [&](size_t i) {
        vz::Jab j = s.models.RgbToJab(s.rgb[i]);
        benchmark::DoNotOptimize(j);
    });
}

void BM_LabToJab(benchmark::State& state) {
    const Samples& s = samples();
    perColour(state, [&](size_t i) {
        vz::Jab j = s.models.LabToJab(s.lab[i]);
        benchmark::DoNotOptimize(j);
    });
}

void BM_Peer_PowMatrix(benchmark::State& state) {
    const Samples& s = samples();
    size_t i = 0;
    for (auto _ : state) {
        vz::Xyz x = powMatrix(s.rgb[i]);
        benchmark::DoNotOptimize(x);
        if (++i == kColours) i = 0;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// LittleCMS evaluating its whole pipeline per colour (no precomputed table, no
// cache), in batches of the same colours.
void BM_Peer_LcmsSrgbToLab(benchmark::State& state) {
    const Samples& s = samples();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL,
                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    std::vector<cmsCIELab> out(kColours);
    for (auto _ : state) {
        cmsDoTransform(t, s.rgbBytes.data(), out.data(), kColours);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kColours);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
}

// One full table's worth of nodes, as the lookup-table build evaluates them
// (RGB table: min(4i, 255) per axis; L*a*b* table: L 100 i div 64, a 4j - 128,
// b 4k - 128), with the black correction for RGB. Time per iteration = per table.
void BM_TablePass_Rgb(benchmark::State& state) {
    const vz::ColourModels& m = samples().models;
    for (auto _ : state) {
        for (int i = 0; i <= 64; ++i)
            for (int j = 0; j <= 64; ++j)
                for (int k = 0; k <= 64; ++k) {
                    vz::Jab c = m.RgbToJab(std::min(4 * i, 255), std::min(4 * j, 255), std::min(4 * k, 255));
                    m.CorrectBlackChroma(c);
                    benchmark::DoNotOptimize(c);
                }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 65 * 65 * 65);
}

void BM_TablePass_Lab(benchmark::State& state) {
    const vz::ColourModels& m = samples().models;
    for (auto _ : state) {
        for (int i = 0; i <= 64; ++i)
            for (int j = 0; j <= 64; ++j)
                for (int k = 0; k <= 64; ++k) {
                    vz::Jab c = m.LabToJab({double(100 * i / 64), 4.0 * j - 128, 4.0 * k - 128});
                    benchmark::DoNotOptimize(c);
                }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 65 * 65 * 65);
}

BENCHMARK(BM_XyzToJab)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_JabToXyz)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RgbToJab)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LabToJab)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Peer_PowMatrix)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Peer_LcmsSrgbToLab)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TablePass_Rgb)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TablePass_Lab)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
VZ_BENCH_RATIO(BM_XyzToJab, BM_Peer_PowMatrix);
VZ_BENCH_RATIO(BM_JabToXyz, BM_Peer_PowMatrix);
VZ_BENCH_RATIO(BM_RgbToJab, BM_Peer_LcmsSrgbToLab);
VZ_BENCH_RATIO(BM_LabToJab, BM_Peer_LcmsSrgbToLab);

}  // namespace
