// The sample profile against ArgyllCMS on the virtual printer, in one run: both
// profile the same 334 measured swatches (ours with the profile compiler, the
// peer with colprof from the same measurements as a .ti3), both separate the
// same 1,000 L*a*b* colours inside the printer's gamut (ours through the colour
// engine with gamut mapping off, then its black generation and ink limit; the
// peer with xicclu's inverse lookup, absolute colorimetric), and both
// separations are printed on the same virtual printer and measured. Reported:
// mean and 95th percentile Delta E 2000 of what was printed against what was
// asked for, the time each took to make its profile, and the time a colour takes
// to separate: ours after its profile is loaded, xicclu's from the difference of
// a run with one colour (its start-up and profile load) and a run with all of
// them (a hundred times over where a colour is a table lookup).
//
// Needs colprof and xicclu (Debian package argyll) on the PATH; without them the
// peer's benchmarks are skipped with a message.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "colour/colour_engine.h"
#include "colour/delta_e.h"
#include "platform/ini_file.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/profile_compiler.h"
#include "profiles/virtual_printer.h"
#include "private_folder.h"
#include "ratio_report.h"

namespace {

using namespace vz;
namespace fs = std::filesystem;

constexpr int kColours = 1000;
// Times the colours are separated again for the timings: a thousand colours
// take well under a millisecond on a table lookup, too little to time.
constexpr int kTimedRounds = 100;
constexpr int kInkLimit = 765;  // 300 %, the sample profiles' UCR_MaxInk

struct Setup {
    fs::path folder;
    fs::path ours;    // our profile
    fs::path argyllBase;  // colprof's base name (.ti3 in, .icc out)
    std::vector<Lab> wanted;  // integer L*a*b*, as the engine takes them
    bool haveArgyll = false;
};

VirtualPrinter& printer() {
    static VirtualPrinter p(VirtualInkSet::Cmyk);
    return p;
}

Setup& setup() {
    static Setup s = [] {
        Setup s;
        s.folder = vz::bench::privateFolder();
        std::vector<SwatchLine> swatches = builtinSwatchList();
        for (SwatchLine& line : swatches) line = measureSwatch(printer(), line);
        s.ours = s.folder / "VEZEZU_SOL_CMYK_BENCH.icc";
        {
            IniFile ini = IniFile::fromText(
                "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\nINK_Set=CMYK\nOutput_Catagory=NORMAL\n\n"
                "[PrintedSettings]\nXResolution=720\nUCR_X1=0\nUCR_Y1=0\nUCR_X2=1\nUCR_Y2=1\nUCR_MaxInk=765\nInkset=0\n\n",
                s.ours);
            writeSwatches(ini, swatches);
            ini.flush();
        }
        s.argyllBase = s.folder / "argyll_cmyk";
        std::ofstream(s.argyllBase.string() + ".ti3") << formatCgatsTi3(VirtualInkSet::Cmyk, swatches);
        s.haveArgyll = std::system("command -v colprof >/dev/null 2>&1 && command -v xicclu >/dev/null 2>&1") == 0;

        // Colours inside the gamut: random amounts within the ink limit, printed.
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> amount(0, 255);
        while (int(s.wanted.size()) < kColours) {
            VirtualInkAmounts inks{};
            int total = 0;
            for (int i = 0; i < 4; ++i) total += inks[i] = uint8_t(amount(random));
            if (total > kInkLimit) continue;
            Lab lab = printer().measure(inks);
            s.wanted.push_back({std::round(lab.l), std::round(lab.a), std::round(lab.b)});
        }
        return s;
    }();
    return s;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Our time a colour, once BM_SeparationAccuracyOurs has run (0 before).
double& oursSecondsPerColour() {
    static double seconds = 0;
    return seconds;
}

struct Accuracy {
    double mean = 0, p95 = 0, max = 0;
};

Accuracy accuracyOf(const std::vector<VirtualInkAmounts>& printed) {
    std::vector<double> d;
    for (std::size_t i = 0; i < printed.size(); ++i) d.push_back(deltaE2000(printer().measure(printed[i]), setup().wanted[i]));
    ModelFitStatistics s = summariseDeltaE(d);
    return {s.meanDeltaE, s.p95DeltaE, s.maxDeltaE};
}

void report(benchmark::State& state, const char* who, const Accuracy& a) {
    state.counters["mean_dE00"] = a.mean;
    state.counters["p95_dE00"] = a.p95;
    state.counters["max_dE00"] = a.max;
    std::printf("%-18s printed vs asked, %d colours in gamut: mean Delta E 2000 %.2f, 95th percentile %.2f, max %.2f\n",
                who, kColours, a.mean, a.p95, a.max);
}

void BM_CompileProfileOurs(benchmark::State& state) {
    for (auto _ : state) {
        CompileOptions options;
        options.profile = setup().ours;
        CompileReport r = compileProfile(options);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CompileProfileOurs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CompileProfileArgyll(benchmark::State& state) {
    if (!setup().haveArgyll) {
        state.SkipWithError("colprof not installed (Debian package argyll)");
        return;
    }
    std::string command = "colprof -qm -kr -l300 " + setup().argyllBase.string() + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("colprof failed");
}
BENCHMARK(BM_CompileProfileArgyll)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
VZ_BENCH_RATIO(BM_CompileProfileOurs, BM_CompileProfileArgyll);

// One colour through our engine as the driver separates it.
InkLevels separate(ColourEngine& engine, const Lab& lab) {
    InkLevels inks = engine.ConvertColour(int32_t(lab.l), int32_t(lab.a), int32_t(lab.b), true);
    engine.GenerateBlack(inks);
    engine.LimitTotalInk(inks);
    engine.ApplyInkCurves(inks);
    return inks;
}

void BM_SeparationAccuracyOurs(benchmark::State& state) {
    if (!fs::exists(fs::path(setup().ours).replace_extension(".LUT"))) {
        CompileOptions options;
        options.profile = setup().ours;
        compileProfile(options);
    }
    std::vector<VirtualInkAmounts> printed;
    double loadSeconds = 0;
    std::unique_ptr<ColourEngine> engine;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine = std::make_unique<ColourEngine>(setup().folder);
        engine->LoadProfile(setup().ours.string(), true, 0.0);
        BlackGenerationSettings& bg = engine->blackGeneration();
        bg.begin = 0, bg.smoothing = 0, bg.transitionEnd = 1, bg.effect = 1, bg.inkLimit = kInkLimit;
        GmaRecord off = engine->workingGma();
        off.disabled = true;
        engine->SetWorkingGma(off);
        loadSeconds = secondsSince(start);
        printed.clear();
        for (const Lab& lab : setup().wanted) {
            const InkLevels inks = separate(*engine, lab);
            printed.push_back({uint8_t(inks[Ink::K]), uint8_t(inks[Ink::C]), uint8_t(inks[Ink::M]),
                               uint8_t(inks[Ink::Y]), 0, 0, 0, 0});
        }
    }
    report(state, "ours", accuracyOf(printed));
    // The colours again, enough times to time them above the clock's noise.
    const auto timing = std::chrono::steady_clock::now();
    uint32_t sink = 0;
    for (int round = 0; round < kTimedRounds; ++round)
        for (const Lab& lab : setup().wanted) sink += uint32_t(separate(*engine, lab)[Ink::K]);
    benchmark::DoNotOptimize(sink);
    oursSecondsPerColour() = secondsSince(timing) / (kTimedRounds * kColours);
    state.counters["load_ms"] = 1e3 * loadSeconds;
    state.counters["us_per_colour"] = 1e6 * oursSecondsPerColour();
    std::printf("%-18s profile load %.1f ms, then %.2f us a colour\n", "ours", 1e3 * loadSeconds,
                1e6 * oursSecondsPerColour());
}
BENCHMARK(BM_SeparationAccuracyOurs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// `lookup` is xicclu's direction: "-fb" the profile's own B2A table, "-fif -kr
// -l300" the inverse of its A2B table with ramp black and the same ink limit;
// the timed run gives it the colours `rounds` times over.
void argyllAccuracy(benchmark::State& state, const char* who, const std::string& lookup, int rounds) {
    fs::path icc = setup().argyllBase.string() + ".icc";
    if (!setup().haveArgyll) {
        state.SkipWithError("xicclu not installed (Debian package argyll)");
        return;
    }
    if (!fs::exists(icc) && std::system(("colprof -qm -kr -l300 " + setup().argyllBase.string() + " >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError("colprof failed");
        return;
    }
    fs::path in = setup().folder / "wanted.txt", out = setup().folder / "argyll_cmyk.txt";
    {
        std::ofstream f(in);
        for (const Lab& lab : setup().wanted) f << lab.l << " " << lab.a << " " << lab.b << "\n";
    }
    fs::path timed = setup().folder / "wanted_timed.txt";
    {
        std::ofstream f(timed);
        for (int round = 0; round < rounds; ++round)
            for (const Lab& lab : setup().wanted) f << lab.l << " " << lab.a << " " << lab.b << "\n";
    }
    fs::path one = setup().folder / "wanted_one.txt";
    std::ofstream(one) << setup().wanted[0].l << " " << setup().wanted[0].a << " " << setup().wanted[0].b << "\n";
    auto xicclu = [&](const fs::path& from) {
        std::string command = "xicclu -v0 " + lookup + " -ia -pl " + icc.string() + " < " + from.string() + " > " + out.string();
        return std::system(command.c_str()) == 0;
    };
    std::vector<VirtualInkAmounts> printed;
    for (auto _ : state) {
        if (!xicclu(in)) {
            state.SkipWithError("xicclu failed");
            return;
        }
        std::ifstream f(out);
        printed.clear();
        double c, m, y, k;
        while (f >> c >> m >> y >> k) {
            auto byte = [](double v) { return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L)); };
            printed.push_back({byte(k), byte(c), byte(m), byte(y), 0, 0, 0, 0});
        }
    }
    if (printed.size() != setup().wanted.size()) {
        state.SkipWithError("xicclu gave a different number of colours");
        return;
    }
    report(state, who, accuracyOf(printed));

    // Start-up apart: runs of one colour and of all, in turn, three times each;
    // the difference of their medians is what the colours themselves take.
    std::vector<double> oneRun, allRuns;
    for (int pair = 0; pair < 3; ++pair) {
        for (bool all : {false, true}) {
            const auto start = std::chrono::steady_clock::now();
            if (!xicclu(all ? timed : one)) {
                state.SkipWithError("xicclu failed");
                return;
            }
            (all ? allRuns : oneRun).push_back(secondsSince(start));
        }
    }
    const double startup = median(oneRun), whole = median(allRuns);
    const int timedColours = kColours * rounds;
    const double perColour = std::max(whole - startup, 0.0) / (timedColours - 1);
    state.counters["xicclu_1_ms"] = 1e3 * startup;
    state.counters["xicclu_all_ms"] = 1e3 * whole;
    state.counters["us_per_colour"] = 1e6 * perColour;
    std::printf("%-18s xicclu with 1 colour %.1f ms (start-up and profile load), with %d colours %.1f ms: %.2f us a "
                "colour without start-up\n",
                who, 1e3 * startup, timedColours, 1e3 * whole, 1e6 * perColour);
    if (oursSecondsPerColour() > 0 && perColour > 0)
        std::printf("%-18s a colour, start-up apart: xicclu %.2f us, ours %.2f us (ours %.3gx the speed)\n", who,
                    1e6 * perColour, 1e6 * oursSecondsPerColour(), perColour / oursSecondsPerColour());
}

void BM_SeparationAccuracyArgyll(benchmark::State& state) { argyllAccuracy(state, "Argyll B2A", "-fb", kTimedRounds); }
BENCHMARK(BM_SeparationAccuracyArgyll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
VZ_BENCH_RATIO(BM_SeparationAccuracyOurs, BM_SeparationAccuracyArgyll);

void BM_SeparationAccuracyArgyllInverse(benchmark::State& state) {
    // about a millisecond a colour: the thousand colours time well once
    argyllAccuracy(state, "Argyll A2B inverse", "-fif -kr -l300", 1);
}
BENCHMARK(BM_SeparationAccuracyArgyllInverse)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
VZ_BENCH_RATIO(BM_SeparationAccuracyOurs, BM_SeparationAccuracyArgyllInverse);

}  // namespace
