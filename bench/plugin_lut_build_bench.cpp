// Building the job's 65^3 lookup table with the bundled CMYK sample profile (the
// colour engine at every node, gamut mapping on), on the cores the process may
// use and on one, beside the bare colour conversion of the same nodes on one
// core, so the time of the mapping and the table shows. Wall time throughout.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "colour/colour_engine.h"
#include "platform/user_interaction.h"
#include "plugin/colour_lookup_table.h"
#include "private_folder.h"
#include "ratio_report.h"

namespace {

// Times two loops that count the same number of nodes: a full table build with a profile named in
// the settings, and the RGB to Jab conversion alone. Each benchmark makes its engine or models
// before its timed loop, so the ratio registered at the end compares time per node without that
// setup.
const std::filesystem::path kProfile = std::filesystem::path(VZ_PROFILES_DIR) / "VEZEZU_SOL_CMYK_NORMAL.icc";

// state.range(0): cores, 0 for all the process may use.
void BM_LutBuild_SampleProfile(benchmark::State& state) {
    if (!std::filesystem::exists(kProfile)) {
        state.SkipWithError("sample profile not built");
        return;
    }
    vz::HeadlessInteraction ui;
    vz::ColourEngine engine{vz::bench::privateFolder()};
    vz::DriverState settings;
    settings.setDefaults(vz::BlackGenerationSettings(), vz::GmaRecord());
    settings.setProfileName(kProfile.string());
    vz::JobSwitches switches;
    switches.disableLutCache = true;  // always build
    vz::ColourLookupTable table;
    for (auto _ : state) {
        vz::LookupTableContext context{engine, settings, switches, ui, vz::bench::privateFolder(),
                                       vz::bench::privateFolder()};
        if (state.range(0) > 0) context.cores = unsigned(state.range(0));
        table.buildOrLoad(1, 4, context);
        benchmark::DoNotOptimize(table.plane(0)[1000]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * vz::kLookupNodes);
}

void BM_Reference_NodeConversionsOnly(benchmark::State& state) {
    vz::ColourModels models;
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 65; ++i)
            for (int j = 0; j < 65; ++j)
                for (int k = 0; k < 65; ++k) {
                    // Nodes lie 4 levels apart, so index 63 gives 252 and index 64 gives 256,
                    // which is held to 255.
                    vz::Jab jab = models.RgbToJab(std::min(4 * i, 255), std::min(4 * j, 255), std::min(4 * k, 255));
                    models.CorrectBlackChroma(jab);
                    // The sum makes each conversion's result count, so the compiler cannot drop
                    // the loops.
                    sum += jab.j;
                }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * vz::kLookupNodes);
}

}  // namespace

BENCHMARK(BM_LutBuild_SampleProfile)->Name("BM_LutBuild_SampleProfile")->Arg(0)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_LutBuild_SampleProfile)->Name("BM_LutBuild_SampleProfile_OneCore")->Arg(1)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_Reference_NodeConversionsOnly)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
VZ_BENCH_RATIO(BM_LutBuild_SampleProfile, BM_Reference_NodeConversionsOnly);
VZ_BENCH_RATIO(BM_LutBuild_SampleProfile_OneCore, BM_Reference_NodeConversionsOnly);
VZ_BENCH_RATIO(BM_LutBuild_SampleProfile, BM_LutBuild_SampleProfile_OneCore);
