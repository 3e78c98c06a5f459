// Row separation through the job's 65^3 lookup table, 4, 6 and 8 planes, in
// pixels per second, beside LittleCMS transforming the same RGB rows to a CMYK
// profile (8 bits, default precalculation) and beside a plain nearest-node loop
// with the carry from pixel to pixel doing the same work: the same table, the
// same nodes, the same ink rows (width + 8 bytes a plane), checked byte for byte
// against ours before it is timed.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "colour/colour_engine.h"
#include "platform/user_interaction.h"
#include "plugin/colour_lookup_table.h"
#include "plugin/row_separation.h"
#include "private_folder.h"
#include "ratio_report.h"

namespace {

// Pushes one row of kWidth pixels per iteration through three routes: the row separator, a direct
// table lookup and a LittleCMS transform. The source row and the two lookup tables are built once,
// on first use, and shared by the benchmarks that need them. Each benchmark fetches them before
// its timed loop, so that cost stays out of the figures. All count pixels as items, which makes
// their times per item comparable.
constexpr int kWidth = 37440;

// A photo-like row: smooth gradients with some texture.
struct Rows {
    std::vector<uint8_t> rgb;  // interleaved, for LittleCMS
    std::vector<uint8_t> blue, green, red;
    Rows() : rgb(3 * kWidth), blue(kWidth), green(kWidth), red(kWidth) {
        for (int x = 0; x < kWidth; ++x) {
            double u = double(x) / kWidth;
            // The waves stay within 127 plus or minus 120, so values run from 7 to 247 and the
            // cast cannot wrap. The channels differ in frequency, so they do not move together:
            // pixel 0 is red 127, green 227, blue 247.
            red[x] = uint8_t(127 + 120 * std::sin(u * 31));
            green[x] = uint8_t(127 + 120 * std::sin(u * 17 + 1));
            blue[x] = uint8_t(127 + 120 * std::cos(u * 23) * std::cos(u * 5));
            rgb[3 * x] = red[x], rgb[3 * x + 1] = green[x], rgb[3 * x + 2] = blue[x];
        }
    }
};

const Rows& rows() {
    static const Rows r;
    return r;
}

struct Tables {
    vz::HeadlessInteraction ui;
    vz::ColourEngine engine{vz::bench::privateFolder()};
    vz::DriverState state;
    vz::JobSwitches switches;
    vz::ColourLookupTable four, six, eight;
    Tables() {
        state.setDefaults(vz::BlackGenerationSettings(), vz::GmaRecord());
        switches.disableLutCache = true;
        switches.useDefaultSeparation = true;
        vz::LookupTableContext context{engine, state, switches, ui, vz::bench::privateFolder(),
                                       vz::bench::privateFolder()};
        four.buildOrLoad(1, 4, context);
        six.buildOrLoad(1, 6, context);
        eight.buildOrLoad(1, 8, context);
    }
    const vz::ColourLookupTable& table(int planes) const { return planes == 4 ? four : planes == 6 ? six : eight; }
};

Tables& tables() {
    // Building happens inside the first call, so callers must reach this before their timed loop
    // starts.
    static Tables t;
    return t;
}

void separate(benchmark::State& state, int planes) {
    Tables& t = tables();
    const Rows& r = rows();
    vz::RowSeparator separator;
    separator.allocate(kWidth, planes);
    const vz::ColourLookupTable& table = t.table(planes);
    for (auto _ : state) {
        separator.separate(1, r.blue.data(), r.green.data(), r.red.data(), nullptr, kWidth, table);
        benchmark::DoNotOptimize(separator.inkRow(0)[kWidth / 2]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth);
}

void BM_Separate_4Planes(benchmark::State& state) { separate(state, 4); }
void BM_Separate_6Planes(benchmark::State& state) { separate(state, 6); }
void BM_Separate_8Planes(benchmark::State& state) { separate(state, 8); }

// The like-for-like reference: a value plus the carry of the previous pixel of
// its channel takes node (sum) div 4 and passes (sum) mod 4 on, a sum above 254
// takes node 64 and passes nothing; one byte read and one written per plane.
template <int Planes>
void nearestNodeRow(const Rows& r, const vz::ColourLookupTable& table, uint8_t* out, std::size_t stride) {
    int ci = 0, cj = 0, ck = 0;
    auto step = [](int value, int& carry) {
        const int sum = value + carry > 254 ? 256 : value + carry;
        carry = sum & 3;
        return sum >> 2;
    };
    // the planes lie one after the other: one base pointer, held in a register
    const uint8_t* planes = table.plane(0);
    for (int x = 0; x < kWidth; ++x) {
        const int node = step(r.red[x], ci) * 4225 + step(r.green[x], cj) * 65 + step(r.blue[x], ck);
        for (int p = 0; p < Planes; ++p)
            out[std::size_t(p) * stride + std::size_t(x)] = planes[std::size_t(p) * vz::kLookupNodes + std::size_t(node)];
    }
}

template <int Planes>
void nearestNodeReference(benchmark::State& state) {
    const Rows& r = rows();
    const vz::ColourLookupTable& table = tables().table(Planes);
    const std::size_t stride = std::size_t(kWidth) + 8;
    std::vector<uint8_t> out(Planes * stride, 255);
    // the same bytes as ours, or the comparison means nothing
    vz::RowSeparator ours;
    ours.allocate(kWidth, Planes);
    ours.separate(1, r.blue.data(), r.green.data(), r.red.data(), nullptr, kWidth, table);
    nearestNodeRow<Planes>(r, table, out.data(), stride);
    if (!std::equal(out.begin(), out.end(), ours.inkRow(0))) {
        state.SkipWithError("the reference's ink rows differ from ours");
        return;
    }
    for (auto _ : state) {
        nearestNodeRow<Planes>(r, table, out.data(), stride);
        benchmark::DoNotOptimize(out[kWidth / 2]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth);
}

void BM_Reference_NearestNodeWithCarry4(benchmark::State& state) { nearestNodeReference<4>(state); }
void BM_Reference_NearestNodeWithCarry6(benchmark::State& state) { nearestNodeReference<6>(state); }
void BM_Reference_NearestNodeWithCarry8(benchmark::State& state) { nearestNodeReference<8>(state); }

// A CMYK output profile for LittleCMS: Lab -> CMYK and back through 17-point tables.
int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    double L = in[0] / 65535.0, a = in[1] / 65535.0 - 0.5, b = in[2] / 65535.0 - 0.5;
    // Black takes over below lightness 0.8 and is subtracted from the other inks. With L 0.5 and a
    // and b zero, k is 0.3 and c, m and y are 0.2 each.
    double k = std::max(0.0, 0.8 - L), c = std::clamp(1 - L - a * 0.5 - k, 0.0, 1.0),
           m = std::clamp(1 - L + a - k, 0.0, 1.0), y = std::clamp(1 - L + b - k, 0.0, 1.0);
    out[0] = cmsUInt16Number(c * 65535), out[1] = cmsUInt16Number(m * 65535);
    out[2] = cmsUInt16Number(y * 65535), out[3] = cmsUInt16Number(k * 65535);
    // A sampler that returns 0 stops LittleCMS from filling the table.
    return 1;
}
int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    // Undoes the split for neutrals: 0.2 of each colour plus 0.3 black sums to 0.5, giving L 0.5
    // again. The sum can reach 2, hence the clamp below.
    double ink = (in[0] + in[1] + in[2]) / 3.0 / 65535.0 + in[3] / 65535.0;
    out[0] = cmsUInt16Number(std::clamp(1 - ink, 0.0, 1.0) * 65535);
    // Dividing by 131070, twice 65535, limits the ink difference to half the range either side of
    // the 0.5 centre.
    out[1] = cmsUInt16Number(std::clamp(0.5 + (in[1] - in[0]) / 131070.0, 0.0, 1.0) * 65535);
    out[2] = cmsUInt16Number(std::clamp(0.5 + (in[2] - in[1]) / 131070.0, 0.0, 1.0) * 65535);
    return 1;
}

cmsHPROFILE cmykProfile() {
    cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(p, 4.3);
    cmsSetDeviceClass(p, cmsSigOutputClass);
    cmsSetColorSpace(p, cmsSigCmykData);
    cmsSetPCS(p, cmsSigLabData);
    auto table = [](int in, int out, cmsSAMPLER16 sampler) {
        cmsPipeline* pipe = cmsPipelineAlloc(nullptr, cmsUInt32Number(in), cmsUInt32Number(out));
        // The null table leaves the nodes for the sampler to fill: 17^3 for the Lab input, 17^4
        // for CMYK.
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, cmsUInt32Number(in), cmsUInt32Number(out), nullptr);
        cmsStageSampleCLut16bit(clut, sampler, nullptr, 0);
        // The pipeline owns the stage from here, so freeing the pipeline frees both.
        cmsPipelineInsertStage(pipe, cmsAT_BEGIN, clut);
        return pipe;
    };
    cmsPipeline* b2a = table(3, 4, labToCmyk);
    cmsPipeline* a2b = table(4, 3, cmykToLab);
    cmsWriteTag(p, cmsSigBToA0Tag, b2a);
    cmsWriteTag(p, cmsSigAToB0Tag, a2b);
    // Writing a tag stores a copy, so these pipelines are still ours to free. The caller closes
    // the returned profile.
    cmsPipelineFree(b2a);
    cmsPipelineFree(a2b);
    return p;
}

// A real press profile when the system has one (Ghostscript's default CMYK),
// else the table-built one above; the run says which.
cmsHPROFILE peerProfile(benchmark::State& state) {
    const char* press = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
    if (cmsHPROFILE p = cmsOpenProfileFromFile(press, "r")) {
        state.SetLabel("default_cmyk.icc");
        return p;
    }
    state.SetLabel("17-point table profile");
    return cmykProfile();
}

void BM_Peer_LittleCmsSrgbToCmyk(benchmark::State& state) {
    const Rows& r = rows();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile(), cmyk = peerProfile(state);
    // Created outside the timed loop, so the precalculation is not part of the time per pixel.
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_8, cmyk, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    std::vector<uint8_t> out(4 * size_t(kWidth));
    for (auto _ : state) {
        cmsDoTransform(t, r.rgb.data(), out.data(), kWidth);
        benchmark::DoNotOptimize(out[kWidth]);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth);
    cmsDeleteTransform(t);
    cmsCloseProfile(srgb);
    cmsCloseProfile(cmyk);
}

}  // namespace

BENCHMARK(BM_Separate_4Planes)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_NearestNodeWithCarry4)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Separate_6Planes)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_NearestNodeWithCarry6)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Separate_8Planes)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_NearestNodeWithCarry8)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Peer_LittleCmsSrgbToCmyk)->Repetitions(5)->ReportAggregatesOnly(true);
VZ_BENCH_RATIO(BM_Separate_4Planes, BM_Peer_LittleCmsSrgbToCmyk);
VZ_BENCH_RATIO(BM_Separate_6Planes, BM_Peer_LittleCmsSrgbToCmyk);
VZ_BENCH_RATIO(BM_Separate_4Planes, BM_Reference_NearestNodeWithCarry4);
VZ_BENCH_RATIO(BM_Separate_6Planes, BM_Reference_NearestNodeWithCarry6);
VZ_BENCH_RATIO(BM_Separate_8Planes, BM_Reference_NearestNodeWithCarry8);
