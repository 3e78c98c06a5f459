// What the tools print: the L*a*b* encoding, the colour chart and its spot
// colour list, the sample sheet's layout and composition, INSPECT, and a chart
// printed through the plug-in's bitmap job and read back from the device stream.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "colour/colour_engine.h"
#include "colour/delta_e.h"
#include "colour/gamut_boundary.h"
#include "gma/colour_chart.h"
#include "gma/gma_inspect.h"
#include "gma/sample_print.h"
#include "host/device_stream_reader.h"
#include "host/stream_preview.h"
#include "platform/ini_file.h"
#include "plugin/plugin_fixture.h"
#include "profiles/virtual_printer.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

std::filesystem::path buildDir() {
    const char* build = std::getenv("VZ_BUILD_DIR");
    return build ? std::filesystem::path(build) : std::filesystem::current_path();
}
const char* kProfile = "VEZEZU_SOL_CMYK_NORMAL";

TEST(LabEncoding, BytesAreLightnessThenAThenB) {
    struct Case {
        Lab lab;
        PixelColour pixel;
    } cases[] = {{{100, 0, 0}, kLabWhite},
                 {{0, 0, 0}, kLabBlack},
                 {{60, -20.4, 30.6}, {159, 108, 153, 0}},  // rounded
                 {{120, -200, 200}, {255, 0, 255, 0}}};    // clamped
    for (const Case& c : cases) EXPECT_EQ(LabPixel(c.lab), c.pixel) << c.lab.l;
    EXPECT_NEAR(PixelLab(kLabWhite).l, 100, 1e-9);
}

TEST(ColourChart, NearestStandardColourIsCircular) {
    struct Case {
        double hue;
        const char* name;
    } cases[] = {{0, "Maroon"}, {350, "Magenta"}, {27.1, "Red"}, {110, "Yellow"}, {120, "Lime"}, {300, "Purple"}, {360, "Maroon"}};
    for (const Case& c : cases) EXPECT_STREQ(kStandardColours[std::size_t(NearestStandardColour(c.hue))].name, c.name) << c.hue;
}

TEST(ColourChart, RowsRunToWhatTheirLightnessReachesAndTheListMatchesThePrint) {
    test::TempFolder dir;
    ColourEngine engine(dir.path());
    // A sphere of radius 40 about J 50 with its black at J 10.
    GamutBoundary printer;
    ResetBoundary(printer, 40);
    ColourChart chart = DrawColourChart(engine.models(), printer, 10, kChartPrintWidth, kChartPrintHeight, "Test",
                                        ChartEncoding::Lab, true, 27.1, nullptr);
    EXPECT_NEAR(chart.cmax, 40, 0.5);
    ASSERT_EQ(chart.lines.size(), 3u + 320u);
    EXPECT_EQ(chart.lines[0], "[ColorChart Info]");
    EXPECT_EQ(chart.lines[1], "ChartName=Test");
    EXPECT_EQ(chart.lines[2], "[Colors]");
    EXPECT_EQ(chart.lines[3].rfind("A1=", 0), 0u);
    EXPECT_EQ(chart.lines[3 + 16].rfind("B1=", 0), 0u);
    EXPECT_EQ(chart.lines.back().rfind("T16=", 0), 0u);

    // Each row runs as far as the sphere reaches at its lightness: nothing
    // below the black, the most at the middle, hardly anything near the white
    // (the boundary closes from its top ring to the white pole at J 100).
    for (int r = 0; r < kChartRows; ++r) {
        const double j = ChartRowLightness(r);
        if (j > 15 && j < 85) {
            EXPECT_NEAR(chart.rowChroma[std::size_t(r)], std::sqrt(1600 - (j - 50) * (j - 50)), 1.0) << j;
        }
        const Jab last = ChartPatchColour(r, kChartColumns - 1, chart.rowChroma[std::size_t(r)], 27.1);
        EXPECT_NEAR(std::hypot(last.ac, last.bc), chart.rowChroma[std::size_t(r)] * 15.5 / 16, 1e-9);
    }
    EXPECT_EQ(chart.rowChroma[0], 0.0);
    EXPECT_LT(chart.rowChroma[kChartRows - 1], 1.0);

    auto labOf = [](const std::string& line) {
        Lab lab;
        std::sscanf(line.c_str() + line.find('=') + 1, "%lf,%lf,%lf", &lab.l, &lab.a, &lab.b);
        return lab;
    };
    // A1 the darkest, T16 the lightest; along a row the chroma grows.
    Lab a1 = labOf(chart.lines[3]), t16 = labOf(chart.lines.back());
    EXPECT_LT(a1.l, 5);
    EXPECT_GT(t16.l, 95);
    Lab j1 = labOf(chart.lines[3 + 9 * 16]), j16 = labOf(chart.lines[3 + 9 * 16 + 15]);
    EXPECT_LT(std::hypot(j1.a, j1.b) * 10, std::hypot(j16.a, j16.b));

    // The printed patch holds the listed colour in the encoding; the paper stays white.
    const int b = kChartPrintWidth / 17;
    const int q = b * 7 / 8;
    PixelColour t16Pixel = pixelAt(chart.bitmap.raw(), b + b * 15 + q / 2, 2 * b + b * 19 + q / 2);
    EXPECT_EQ(t16Pixel, LabPixel(t16));
    EXPECT_EQ(pixelAt(chart.bitmap.raw(), 2, 2), kLabWhite);

    std::filesystem::path file = ColourChartFile(dir.path(), "Test");
    EXPECT_EQ(file, dir / "ColorCharts" / "Test.ini");
    ASSERT_TRUE(WriteColourChartFile(file, chart.lines));
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "[ColorChart Info]\r");
    EXPECT_FALSE(WriteColourChartFile(dir / "ColorCharts" / "Test.ini" / "x.ini", chart.lines));
}

// The chart separated as a job with the profile's default mapping separates
// it, printed on the virtual printer the profile was made for and measured:
// every patch within reach prints near the colour the list names for it. The
// rows of the lightest, most saturated reds once ran to the printer's cusp
// chroma, which they cannot reach, and printed as one orange.
TEST(ColourChart, PrintsNearItsListedColoursOnBothPrinters) {
    const std::filesystem::path build = buildDir();
    struct Printer {
        std::filesystem::path profile;
        VirtualPrinterVariant model;
    } printers[] = {{build / "bin" / "Profiles" / "VEZEZU_SOL_CMYK_NORMAL.icc", VirtualPrinterVariant::Standard},
                    {build / "alternate-printer" / "ALTERNATE_CMYK.icc", VirtualPrinterVariant::Alternate}};
    for (const Printer& p : printers) {
        if (!std::filesystem::exists(p.profile)) GTEST_SKIP() << "the sample profiles are not built";
        ColourEngine engine(p.profile.parent_path());
        engine.LoadProfile(p.profile.string(), true, 0.0);
        GmaRecord record;
        engine.mapper().ReadGmaSection(record, "GAM_0", IniFile(p.profile));
        engine.SetWorkingGma(record);
        engine.ResetBlackGeneration();
        const VirtualPrinter printer(VirtualInkSet::Cmyk, p.model);
        for (const StandardColour& hue : {kStandardColours[1], kStandardColours[3], kStandardColours[9]}) {
            SCOPED_TRACE(p.profile.filename().string() + " " + hue.name);
            ColourChart chart = DrawColourChart(engine.models(), engine.mapper().destination, engine.mapper().jd,
                                                kChartPrintWidth, kChartPrintHeight, "x", ChartEncoding::Lab, true,
                                                hue.hue, nullptr);
            const int b = kChartPrintWidth / 17, q = b * 7 / 8;
            double sum = 0, worst = 0;
            int count = 0;
            // Rows D to T: the rows above are darker than either printer's black.
            for (int r = 3; r < kChartRows; ++r)
                for (int i = 0; i < kChartColumns; ++i) {
                    const Lab sent = PixelLab(pixelAt(chart.bitmap.raw(), b + b * i + q / 2, 2 * b + b * r + q / 2));
                    InkLevels inks = engine.ConvertColour(int32_t(std::lround(sent.l)), int32_t(std::lround(sent.a)),
                                                          int32_t(std::lround(sent.b)), true);
                    engine.GenerateBlack(inks);
                    engine.LimitTotalInk(inks);
                    for (int32_t& v : inks.level) v = 255 - v;
                    engine.ApplyInkCurves(inks);
                    VirtualInkAmounts amounts{};
                    for (Ink ink : {Ink::K, Ink::C, Ink::M, Ink::Y})
                        amounts[std::size_t(ink)] = uint8_t(255 - inks[ink]);
                    Lab listed;
                    const std::string& line = chart.lines[std::size_t(3 + r * kChartColumns + i)];
                    std::sscanf(line.c_str() + line.find('=') + 1, "%lf,%lf,%lf", &listed.l, &listed.a, &listed.b);
                    const double e = deltaE2000(listed, printer.measure(amounts));
                    sum += e, worst = std::max(worst, e), ++count;
                }
            // Before, the red rows printed 7 on average and up to 26 away.
            EXPECT_LT(sum / count, 3.5);
            EXPECT_LT(worst, 8.0);
        }
    }
}

TEST(SampleLayout, FourSmallTilesOnALetterPage) {
    SampleLayout l = LayoutSamples(320, 240, kSmallTileMm, kDefaultGapMm, kLetterPageMm, false, 4);
    EXPECT_DOUBLE_EQ(l.mmPerPixel, 0.079375);
    EXPECT_EQ(l.gap, 160);
    EXPECT_EQ(l.pageWidth, 2520);
    EXPECT_EQ(l.tileWidth, 320);
    EXPECT_EQ(l.tileHeight, 280);
    EXPECT_EQ(l.totalWidth, 1760);
    EXPECT_EQ(l.totalHeight, 320);
    EXPECT_EQ(l.arrangement(), "4 x 1 tiles.");
    EXPECT_NEAR(l.totalWidthMm(), 139.7, 1e-9);
    EXPECT_NEAR(l.totalHeightMm(), 25.4, 1e-9);
    EXPECT_NEAR(SampleResolution(l, kSmallTileMm), 320, 1e-9);

    struct Case {
        int width, height, count;
        double tile, page;
        bool header;
        int columns, rows, totalW, totalH;
    } cases[] = {
        {320, 240, 4, kSmallTileMm, 100, false, 2, 2, 800, 760},      // two per row
        {200, 100, 3, kLargeTileMm, kLetterPageMm, true, 2, 2, 520, 600},  // tiles at least 240 wide; header + 120
        {320, 240, 0, kSmallTileMm, kLetterPageMm, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SampleLayout m = LayoutSamples(c.width, c.height, c.tile, kDefaultGapMm, c.page, c.header, c.count);
        EXPECT_EQ(m.columns, c.columns) << c.count;
        EXPECT_EQ(m.rows, c.rows) << c.count;
        EXPECT_EQ(m.totalWidth, c.totalW) << c.count;
        EXPECT_EQ(m.totalHeight, c.totalH) << c.count;
    }
    EXPECT_EQ(LayoutSamples(320, 240, 0, 12.7, 200, false, 1).mmPerPixel, 1.0);
    EXPECT_EQ(RollWidthMm(0), 1200);
    EXPECT_EQ(RollWidthMm(914000), 914);
}

// An RGB picture of two halves: red and grey.
Bitmap halves(int w, int h) {
    Bitmap picture(w, h, 24);
    fillBitmap(picture.raw(), {128, 128, 128, 0});
    fillRectangle(picture.raw(), 0, 0, w / 2, h, {230, 20, 20, 0});
    return picture;
}

TEST(SampleSheet, TilesCarryEachVariantAndTheWorkingRecordIsKept) {
    test::TempFolder dir;
    std::filesystem::create_directories(dir / "Profiles");
    std::filesystem::copy_file(buildDir() / "bin" / "Profiles" / (std::string(kProfile) + ".icc"),
                               dir / "Profiles" / (std::string(kProfile) + ".icc"));
    ColourEngine engine(dir.path());
    engine.LoadProfile(std::string(kProfile) + ".icc", false, 0);
    engine.BuildSoftProof(halves(320, 240).raw(), 500);
    GmaRecord working;
    working.desc = "Working";
    engine.SetWorkingGma(working);
    GmaRecord pale, vivid;
    pale.desc = "Pale";
    pale.global[3] = 0.2;  // chroma scaled to 0.4
    vivid.desc = "Vivid";
    SampleSheetJob job;
    job.layout = LayoutSamples(320, 240, kSmallTileMm, kDefaultGapMm, kLetterPageMm, false, 2);
    job.records = {pale, vivid};
    job.title = "[set]  24.12.2026";
    std::vector<std::string> labels;
    std::vector<int> progress;
    job.progress = [&](int done, int) { progress.push_back(done); };
    Bitmap sheet = ComposeSampleSheet(engine, job, [&](const std::string& text) {
        labels.push_back(text);
        Bitmap label(kLabelWidth, kLabelHeight, 24);
        fillBitmap(label.raw(), kLabBlack);
        return label;
    });
    ASSERT_EQ(sheet.width(), job.layout.totalWidth);
    ASSERT_EQ(sheet.height(), job.layout.totalHeight);
    EXPECT_EQ(labels, (std::vector<std::string>{"[set]  24.12.2026", "Pale", "Vivid"}));
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));
    EXPECT_EQ(engine.workingGma().desc, "Working");

    // Red half of each tile: the pale variant carries less chroma than the vivid one.
    auto chroma = [&](int x, int y) {
        Lab lab = PixelLab(pixelAt(sheet.raw(), x, y));
        return std::hypot(lab.a, lab.b);
    };
    const int tile2 = job.layout.tileWidth + job.layout.gap;
    EXPECT_LT(chroma(80, 160), chroma(tile2 + 80, 160) - 10);
    EXPECT_EQ(pixelAt(sheet.raw(), 5, 20), kLabBlack);                   // the title label, 10 pixels cut off
    EXPECT_EQ(pixelAt(sheet.raw(), 5, 40 + 240 + 5), kLabBlack);         // the description below the proof
    EXPECT_EQ(pixelAt(sheet.raw(), 320 + 80, 100), kLabWhite);           // the gap
}

TEST(Inspect, TracesAColourWithoutADeviceTable) {
    test::TempFolder dir;
    ColourEngine engine(dir.path());
    InspectResult r = InspectColour(engine, 200, 100, 50);
    ASSERT_EQ(r.lines.size(), 12u);
    EXPECT_EQ(r.lines[0], "RGB  : 200 , 100 , 50");
    EXPECT_EQ(r.lines[1], "RGB/4: 50 , 25 , 12");
    EXPECT_EQ(r.lines[2].rfind("JAB  : ", 0), 0u);
    EXPECT_EQ(r.lines[5], "INK     : 0 , 0 , 0 , 0 , 0 , 0");
    EXPECT_EQ(r.lines[10], "00,00,00,00,00,00,C,0,0,0," + std::to_string(200 + 100 * 256 + 50 * 65536));
    EXPECT_EQ(r.inks, (std::array<int32_t, 6>{}));
    EXPECT_EQ(r.text().find("RGB  : 200 , 100 , 50\r\nRGB/4"), 0u);
}

TEST(Inspect, TracesAColourThroughTheSampleProfile) {
    test::TempFolder dir;
    std::filesystem::create_directories(dir / "Profiles");
    for (const char* ext : {".icc", ".LUT"})
        std::filesystem::copy_file(buildDir() / "bin" / "Profiles" / (std::string(kProfile) + ext),
                                   dir / "Profiles" / (std::string(kProfile) + ext));
    ColourEngine engine(dir.path());
    engine.LoadProfile(std::string(kProfile) + ".icc", true, 0);
    InspectResult blue = InspectColour(engine, 0, 0, 255);
    // Blue prints with cyan and magenta and hardly any yellow.
    EXPECT_GT(blue.inks[1], 100);
    EXPECT_GT(blue.inks[2], 100);
    EXPECT_LT(blue.inks[3], 60);
    // The mapped colour's L*a*b* is blue: b* well below 0.
    double l, a, b;
    ASSERT_EQ(std::sscanf(blue.lines[9].c_str(), "LAB  : %lf , %lf , %lf", &l, &a, &b), 3);
    EXPECT_LT(b, -30);
    // Mapping switched off: JAB<- is the input colour.
    GmaRecord off = engine.workingGma();
    off.disabled = true;
    engine.SetWorkingGma(off);
    InspectResult raw = InspectColour(engine, 0, 0, 255);
    EXPECT_EQ(raw.lines[3].substr(7), raw.lines[2].substr(7));

    // The ink primaries for the editor's "Hue" lie near the record's hues of the
    // same names, and the working record is left as it was.
    std::optional<InkPrimaryHues> primaries = InkPrimaryHuesFromDeviceTable(engine);
    ASSERT_TRUE(primaries);
    EXPECT_TRUE(engine.workingGma().disabled);
    const GmaRecord reset;
    struct Case {
        double hue;
        int entry;
    } cases[] = {{primaries->cyan, 7},  {primaries->magenta, 11}, {primaries->yellow, 3},
                 {primaries->red, 1},   {primaries->green, 5},    {primaries->blue, 9}};
    for (const Case& c : cases) {
        double d = std::fabs(c.hue - reset.hues[std::size_t(c.entry)].angle) * 180 / std::numbers::pi;
        EXPECT_LT(std::min(d, 360 - d), 35) << reset.hues[std::size_t(c.entry)].name << " " << c.hue * 180 / std::numbers::pi;
    }
    ColourEngine bare(dir.path());
    EXPECT_FALSE(InkPrimaryHuesFromDeviceTable(bare));
}

// The chart as the host's action 2 prints it: through the bitmap job in the
// L*a*b* input mode, at 100 pixels per inch.
struct ChartPrint : test::PluginFixture {};

TEST_F(ChartPrint, PrintsThroughTheBitmapJobInLabAndReadsBackOnBothPrinters) {
    struct Printer {
        const char* profile;
        int32_t inkSet;
    } printers[] = {{"VEZEZU_SOL_CMYK_NORMAL", 0}, {"VEZEZU_SOL_CMYK_OrGr_NORMAL", 1}};
    plugin->initialize(0);
    std::filesystem::create_directories(dir / "host" / "Profiles");
    for (const Printer& p : printers) {
        SCOPED_TRACE(p.profile);
        for (const char* ext : {".icc", ".LUT"})
            std::filesystem::copy_file(buildDir() / "bin" / "Profiles" / (std::string(p.profile) + ext),
                                       dir / "host" / "Profiles" / (std::string(p.profile) + ext));
        plugin->state().setInkSet(p.inkSet);
        plugin->state().setProfileName(std::string(p.profile) + ".icc");
        plugin->state().setOutputFile((dir / "chart.prn").string());
        ColourEngine& engine = plugin->colourEngine();
        engine.LoadProfile(std::string(p.profile) + ".icc", false, 0);
        ColourChart chart = DrawColourChart(engine.models(), engine.mapper().destination, engine.mapper().jd, kChartPrintWidth,
                                            kChartPrintHeight, "Red", ChartEncoding::Lab, false, 27.1, nullptr);
        const std::size_t before = spooler.documents.size();
        ASSERT_FALSE(plugin->ripBitmap(chart.bitmap.raw(), VZ_INPUT_LAB, kChartPrintResolution,
                                       kChartPrintResolution, false, "GMA Samples", "GMA Samples"));
        ASSERT_EQ(spooler.documents.size(), before + 1);
        const std::vector<uint8_t>& bytes = spooler.documents.back().bytes;
        std::string text(bytes.begin(), bytes.end());

        // Read the rows back: ink in the patch area, none on the paper around it.
        struct Counter final : riphost::StreamHandler {
            riphost::StreamGeometry geometry;
            std::vector<int64_t> inkPerRow;
            void startRaster(const riphost::StreamGeometry& g) override { geometry = g; }
            void row(std::span<const std::vector<uint8_t>> planes) override {
                int64_t dots = 0;
                for (const auto& plane : planes)
                    for (uint8_t v : plane) dots += __builtin_popcount(v);
                inkPerRow.push_back(dots);
            }
            void cut(bool, int32_t, int32_t) override {}
        } counter;
        std::istringstream in(text);
        riphost::StreamSummary summary = riphost::readDeviceStream(in, counter);
        EXPECT_TRUE(summary.footer);
        EXPECT_EQ(counter.geometry.planes, p.inkSet == 0 ? 4 : 6);
        const int dpi = counter.geometry.resolution;
        ASSERT_GT(dpi, 0);
        EXPECT_NEAR(double(counter.geometry.rasterWidth - 2), 8.1 * dpi, 2);
        EXPECT_NEAR(double(summary.rows), 10.35 * dpi, 2);
        const int b = kChartPrintWidth / 17;
        auto rowAt = [&](int chartY) { return std::size_t(int64_t(chartY) * dpi / kChartPrintResolution); };
        EXPECT_EQ(counter.inkPerRow[rowAt(b / 4)], 0);             // paper above the title row
        EXPECT_GT(counter.inkPerRow[rowAt(2 * b + b / 2)], 1000);  // row A: dark patches
        EXPECT_GT(counter.inkPerRow[rowAt(2 * b + b / 2)], counter.inkPerRow[rowAt(2 * b + 19 * b + b / 2)]);

        // The picture the user looks at.
        std::istringstream again(text);
        std::filesystem::create_directories(buildDir() / "screens");
        const std::filesystem::path png = buildDir() / "screens" / ("colour_chart_print_" + std::string(p.profile) + ".png");
        riphost::StreamPreview preview(png.string(), {600, 1, ""});
        riphost::readDeviceStream(again, preview);
        preview.finish();
        EXPECT_TRUE(std::filesystem::exists(png));
    }
}

}  // namespace
}  // namespace vz
