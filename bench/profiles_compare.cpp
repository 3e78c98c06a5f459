// Our profiles against ArgyllCMS's, in one run, on each of two virtual printers
// (the one the sample profiles are made on and a second with other inks and
// paper): both profile the same 334 swatches measured on it (ours with the
// profile compiler, the peer with colprof from the same measurements as a .ti3),
// both separate the same 1,000 L*a*b* colours inside the printer's gamut (ours
// through the colour engine with gamut mapping off, then its black generation and
// ink limit; the peer with xicclu's B2A table and its inverse lookup, absolute
// colorimetric), and both separations are printed on that printer and measured.
// Reported: mean and 95th percentile Delta E 2000 of what was printed against
// what was asked for, the time each took to make its profile, and the time a
// colour takes to separate: ours after its profile is loaded, xicclu's from the
// difference of a run with one colour (its start-up and profile load) and a run
// with all of them (a hundred times over where a colour is a table lookup).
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

using Printer = VirtualPrinterVariant;

const char* nameOf(Printer which) { return which == Printer::Standard ? "standard" : "alternate"; }

VirtualPrinter& printer(Printer which) {
    static VirtualPrinter standard(VirtualInkSet::Cmyk, Printer::Standard);
    static VirtualPrinter alternate(VirtualInkSet::Cmyk, Printer::Alternate);
    return which == Printer::Standard ? standard : alternate;
}

Setup makeSetup(Printer which) {
    Setup s;
    s.folder = vz::bench::privateFolder() / nameOf(which);
    fs::create_directories(s.folder);
    std::vector<SwatchLine> swatches = builtinSwatchList();
    for (SwatchLine& line : swatches) line = measureSwatch(printer(which), line);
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
        Lab lab = printer(which).measure(inks);
        s.wanted.push_back({std::round(lab.l), std::round(lab.a), std::round(lab.b)});
    }
    return s;
}

// The profiles and colours of one printer, made on first use.
Setup& setup(Printer which) {
    static Setup standard = makeSetup(Printer::Standard);
    if (which == Printer::Standard) return standard;
    static Setup alternate = makeSetup(Printer::Alternate);
    return alternate;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Our time a colour on a printer's profile, once BM_SeparationAccuracyOurs has
// run for it (0 before).
double& oursSecondsPerColour(Printer which) {
    static double seconds[2] = {0, 0};
    return seconds[which == Printer::Standard ? 0 : 1];
}

struct Accuracy {
    double mean = 0, p95 = 0, max = 0;
};

Accuracy accuracyOf(Printer which, const std::vector<VirtualInkAmounts>& printed) {
    std::vector<double> d;
    for (std::size_t i = 0; i < printed.size(); ++i)
        d.push_back(deltaE2000(printer(which).measure(printed[i]), setup(which).wanted[i]));
    ModelFitStatistics s = summariseDeltaE(d);
    return {s.meanDeltaE, s.p95DeltaE, s.maxDeltaE};
}

void report(benchmark::State& state, Printer which, const char* who, const Accuracy& a) {
    state.counters["mean_dE00"] = a.mean;
    state.counters["p95_dE00"] = a.p95;
    state.counters["max_dE00"] = a.max;
    std::printf("%-9s %-18s printed vs asked, %d colours in gamut: mean Delta E 2000 %.2f, 95th percentile %.2f, "
                "max %.2f\n",
                nameOf(which), who, kColours, a.mean, a.p95, a.max);
}

void BM_CompileProfileOurs(benchmark::State& state, Printer which) {
    for (auto _ : state) {
        CompileOptions options;
        options.profile = setup(which).ours;
        CompileReport r = compileProfile(options);
        benchmark::DoNotOptimize(r);
    }
}

void BM_CompileProfileArgyll(benchmark::State& state, Printer which) {
    if (!setup(which).haveArgyll) {
        state.SkipWithError("colprof not installed (Debian package argyll)");
        return;
    }
    std::string command = "colprof -qm -kr -l300 " + setup(which).argyllBase.string() + " >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("colprof failed");
}

// One colour through our engine as the driver separates it.
InkLevels separate(ColourEngine& engine, const Lab& lab) {
    InkLevels inks = engine.ConvertColour(int32_t(lab.l), int32_t(lab.a), int32_t(lab.b), true);
    engine.GenerateBlack(inks);
    engine.LimitTotalInk(inks);
    engine.ApplyInkCurves(inks);
    return inks;
}

void BM_SeparationAccuracyOurs(benchmark::State& state, Printer which) {
    const Setup& s = setup(which);
    if (!fs::exists(fs::path(s.ours).replace_extension(".LUT"))) {
        CompileOptions options;
        options.profile = s.ours;
        compileProfile(options);
    }
    std::vector<VirtualInkAmounts> printed;
    double loadSeconds = 0;
    std::unique_ptr<ColourEngine> engine;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine = std::make_unique<ColourEngine>(s.folder);
        engine->LoadProfile(s.ours.string(), true, 0.0);
        BlackGenerationSettings& bg = engine->blackGeneration();
        bg.begin = 0, bg.smoothing = 0, bg.transitionEnd = 1, bg.effect = 1, bg.inkLimit = kInkLimit;
        GmaRecord off = engine->workingGma();
        off.disabled = true;
        engine->SetWorkingGma(off);
        loadSeconds = secondsSince(start);
        printed.clear();
        for (const Lab& lab : s.wanted) {
            const InkLevels inks = separate(*engine, lab);
            printed.push_back({uint8_t(inks[Ink::K]), uint8_t(inks[Ink::C]), uint8_t(inks[Ink::M]),
                               uint8_t(inks[Ink::Y]), 0, 0, 0, 0});
        }
    }
    report(state, which, "ours", accuracyOf(which, printed));
    // The colours again, enough times to time them above the clock's noise.
    const auto timing = std::chrono::steady_clock::now();
    uint32_t sink = 0;
    for (int round = 0; round < kTimedRounds; ++round)
        for (const Lab& lab : s.wanted) sink += uint32_t(separate(*engine, lab)[Ink::K]);
    benchmark::DoNotOptimize(sink);
    oursSecondsPerColour(which) = secondsSince(timing) / (kTimedRounds * kColours);
    state.counters["load_ms"] = 1e3 * loadSeconds;
    state.counters["us_per_colour"] = 1e6 * oursSecondsPerColour(which);
    std::printf("%-9s %-18s profile load %.1f ms, then %.2f us a colour\n", nameOf(which), "ours", 1e3 * loadSeconds,
                1e6 * oursSecondsPerColour(which));
}

// `lookup` is xicclu's direction: "-fb" the profile's own B2A table, "-fif -kr
// -l300" the inverse of its A2B table with ramp black and the same ink limit;
// the timed run gives it the colours `rounds` times over.
void argyllAccuracy(benchmark::State& state, Printer which, const char* who, const std::string& lookup, int rounds) {
    const Setup& s = setup(which);
    fs::path icc = s.argyllBase.string() + ".icc";
    if (!s.haveArgyll) {
        state.SkipWithError("xicclu not installed (Debian package argyll)");
        return;
    }
    if (!fs::exists(icc) && std::system(("colprof -qm -kr -l300 " + s.argyllBase.string() + " >/dev/null 2>&1").c_str()) != 0) {
        state.SkipWithError("colprof failed");
        return;
    }
    // xicclu's input: the first `count` colours of the list repeated without end.
    auto colourFile = [&](const char* name, int count) {
        fs::path file = s.folder / name;
        std::ofstream f(file);
        for (int i = 0; i < count; ++i) {
            const Lab& lab = s.wanted[std::size_t(i % kColours)];
            f << lab.l << " " << lab.a << " " << lab.b << "\n";
        }
        return file;
    };
    const fs::path in = colourFile("wanted.txt", kColours), timed = colourFile("wanted_timed.txt", kColours * rounds),
                   one = colourFile("wanted_one.txt", 1), out = s.folder / "argyll_cmyk.txt";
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
    if (printed.size() != s.wanted.size()) {
        state.SkipWithError("xicclu gave a different number of colours");
        return;
    }
    report(state, which, who, accuracyOf(which, printed));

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
    std::printf("%-9s %-18s xicclu with 1 colour %.1f ms (start-up and profile load), with %d colours %.1f ms: "
                "%.2f us a colour without start-up\n",
                nameOf(which), who, 1e3 * startup, timedColours, 1e3 * whole, 1e6 * perColour);
    const double ours = oursSecondsPerColour(which);
    if (ours > 0 && perColour > 0)
        std::printf("%-9s %-18s a colour, start-up apart: xicclu %.2f us, ours %.2f us (ours %.3gx the speed)\n",
                    nameOf(which), who, 1e6 * perColour, 1e6 * ours, perColour / ours);
}

void BM_SeparationAccuracyArgyll(benchmark::State& state, Printer which) {
    argyllAccuracy(state, which, "Argyll B2A", "-fb", kTimedRounds);
}

void BM_SeparationAccuracyArgyllInverse(benchmark::State& state, Printer which) {
    // about a millisecond a colour: the thousand colours time well once
    argyllAccuracy(state, which, "Argyll A2B inverse", "-fif -kr -l300", 1);
}

// Each figure on the printer the sample profiles are made on and on a second
// one of other inks and paper, so neither side is judged on one printer only.
#define VZ_ON_BOTH_PRINTERS(bench, unit)                                                                       \
    BENCHMARK_CAPTURE(bench, standard, Printer::Standard)->Iterations(1)->Unit(unit)->UseRealTime();        \
    BENCHMARK_CAPTURE(bench, alternate, Printer::Alternate)->Iterations(1)->Unit(unit)->UseRealTime()
VZ_ON_BOTH_PRINTERS(BM_CompileProfileOurs, benchmark::kSecond);
VZ_ON_BOTH_PRINTERS(BM_CompileProfileArgyll, benchmark::kSecond);
VZ_ON_BOTH_PRINTERS(BM_SeparationAccuracyOurs, benchmark::kMillisecond);
VZ_ON_BOTH_PRINTERS(BM_SeparationAccuracyArgyll, benchmark::kMillisecond);
VZ_ON_BOTH_PRINTERS(BM_SeparationAccuracyArgyllInverse, benchmark::kMillisecond);
VZ_BENCH_RATIO(BM_CompileProfileOurs/standard, BM_CompileProfileArgyll/standard);
VZ_BENCH_RATIO(BM_CompileProfileOurs/alternate, BM_CompileProfileArgyll/alternate);

}  // namespace
