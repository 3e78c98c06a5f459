// The sample profile's whole RGB table, separated the way a job builds it (the
// profile's default mapping, the reset black generation, the node separation
// with its inversion and ink curves), printed on both virtual printers (and the
// six-ink sample profile on the standard one): no holes, ramps in order without
// jumps, greys neutral against the paper, no jump from the paper to the first
// tint, mid grey at a sensible lightness, the in-gamut circle keeping its hue,
// every primary near the printer's chroma at its hue, no large step between
// neighbouring nodes or along hue circles, and no plateau along them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "colour/colour_engine.h"
#include "platform/ini_file.h"
#include "profiles/printer_gamut_figures.h"
#include "profiles/virtual_printer.h"

namespace vz {
namespace {

NodeInks separate(ColourEngine& engine, int r, int g, int b) {
    InkLevels inks = engine.ConvertColour(r, g, b, false);
    engine.GenerateBlack(inks);
    engine.LimitTotalInk(inks);
    for (int32_t& v : inks.level) v = 255 - v;
    engine.ApplyInkCurves(inks);
    auto amount = [&](Ink ink) { return uint8_t(255 - inks[ink]); };
    return {amount(Ink::K), amount(Ink::C), amount(Ink::M), amount(Ink::Y), amount(Ink::Extra1), amount(Ink::Extra2)};
}

TEST(PrintQuality, SampleTableHasNoHolesOrJumpsOnEitherPrinter) {
    const char* build = std::getenv("VZ_BUILD_DIR");
    if (!build) GTEST_SKIP() << "VZ_BUILD_DIR is not set (run the suite through ctest)";
    struct Case {
        std::filesystem::path profile;
        VirtualPrinterVariant printer;
        VirtualInkSet inks;
    };
    const std::filesystem::path shipped = std::filesystem::path(build) / "bin" / "Profiles";
    const Case cases[] = {
        {shipped / "VEZEZU_SOL_CMYK_NORMAL.icc", VirtualPrinterVariant::Standard, VirtualInkSet::Cmyk},
        {std::filesystem::path(build) / "alternate-printer" / "ALTERNATE_CMYK.icc", VirtualPrinterVariant::Alternate,
         VirtualInkSet::Cmyk},
        {shipped / "VEZEZU_SOL_CMYK_OrGr_NORMAL.icc", VirtualPrinterVariant::Standard, VirtualInkSet::CmykOrGr},
    };
    for (const Case& c : cases) {
        if (!std::filesystem::exists(c.profile)) GTEST_SKIP() << "the sample profiles are not built (target sample_profiles)";
        SCOPED_TRACE(c.profile.string());
        ColourEngine engine(c.profile.parent_path());
        engine.LoadProfile(c.profile.string(), true, 0.0);
        GmaRecord record;
        engine.mapper().ReadGmaSection(record, "GAM_0", IniFile(c.profile));
        ASSERT_EQ(record.method, 3);
        engine.SetWorkingGma(record);
        engine.ResetBlackGeneration();

        std::vector<NodeInks> nodes(std::size_t(kFigureGrid) * kFigureGrid * kFigureGrid);
        for (int i = 0; i < kFigureGrid; ++i)
            for (int j = 0; j < kFigureGrid; ++j)
                for (int k = 0; k < kFigureGrid; ++k)
                    // The job's table prints the whitest nodes as the paper.
                    nodes[std::size_t(i) * 4225 + std::size_t(j) * 65 + std::size_t(k)] =
                        std::min({i, j, k}) >= 63 ? NodeInks{}
                                                  : separate(engine, std::min(4 * i, 255), std::min(4 * j, 255), std::min(4 * k, 255));
        RgbSeparation rgb = [&](std::span<const Rgb> colours) {
            std::vector<NodeInks> out;
            for (const Rgb& x : colours) out.push_back(separate(engine, x.r, x.g, x.b));
            return out;
        };
        VirtualPrinter printer(c.inks, c.printer);
        PrintedColour print = [&](const NodeInks& x) {
            VirtualInkAmounts a{};
            std::copy(x.begin(), x.end(), a.begin());
            return printer.measure(a);
        };
        PrintQualityFigures f = measurePrintQuality(nodes, rgb, print, PrinterHueChroma(print, printer.planeCount()));

        EXPECT_EQ(f.holesOver10, 0);
        EXPECT_LE(f.holesOver5, 50);
        EXPECT_LE(f.largestStep, 4.0) << f.largestStepRamp;
        // The faulty mapping lightened blue -> black by 10 L* and more; what
        // is left is below half an L*.
        EXPECT_LT(f.largestReversal, 0.5);
        EXPECT_LE(f.greyMax, 1.0) << "at RGB " << f.greyMaxLevel;
        EXPECT_LE(f.firstTint, 4.0) << f.firstTintRamp;
        EXPECT_GE(f.grey128, 48.0);
        EXPECT_LE(f.grey128, 60.0);
        EXPECT_LE(f.circleHue, 5.0);
        EXPECT_LE(f.circleDeltaE, 2.0);
        // Every primary, not just their mean: cyan once reached 0.7.
        EXPECT_GE(f.primariesMin, 0.9);

        // Smooth across the whole table and along hue: the four CMYK levels
        // between nodes move a smooth mapping by up to about 5 Delta E 2000 (the
        // largest left is beside the grey axis); the six-ink profile's orange
        // comes in with a larger step in the reds. Along the saturated hue
        // circles no half degree moves more than 2 and, below full value, no
        // colour lies more than 6 from the mean of its neighbours 5 degrees
        // each side: the printer's sharp cusp corners once printed 8 to 13 there.
        EXPECT_LE(f.neighbourStep, c.inks == VirtualInkSet::Cmyk ? 5.0 : 7.5) << f.neighbourStepPlace;
        // The six-ink profile's green ink takes over from cyan and yellow near
        // 168 degrees with a step of up to 2.4 in half a degree.
        EXPECT_LE(f.hueCircleStep, c.inks == VirtualInkSet::Cmyk ? 2.0 : 2.5);
        // The print keeps moving through hue where the input moves: no 5 degree
        // stretch goes at less than a tenth of the fastest (printed path over
        // the input's), so nothing far beyond the printer piles up into a plateau.
        EXPECT_GE(f.hueCircleSpeedRatio, 0.1);
        for (const PrintQualityFigures::HueCircle& ring : f.hueCircles) {
            if (ring.saturation == 1.0 && ring.value < 1.0 && c.inks == VirtualInkSet::Cmyk) {
                EXPECT_LE(ring.largestBend, 6.0) << "V " << ring.value << " at hue " << ring.bendHue;
            }
        }
    }
}

}  // namespace
}  // namespace vz
