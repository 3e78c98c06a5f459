// The editor's computed commands and its hue curve plot, on a printer gamut
// whose reach and cusps are known.
#include <cmath>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>

#include "colour/gamut_boundary.h"
#include "colour/gamut_mapping.h"
#include "gma/gma_editor_commands.h"

namespace vz {
namespace {

// Checks the commands that fill a GmaRecord by calculation, along with its text form, the number
// input and the smoothing of a printer boundary. The expected numbers come from spheres of radius
// 30 made by ResetBoundary, whose cusp lies at J 50 with chroma 30, and from one such sphere
// stretched at a chosen hue. The commands write into the params of the twelve hues, where 1 unit
// stands for 50 degrees of hue shift or for 50 units of J or chroma. Several tests carry one
// record from step to step, so the order of their calls matters.
constexpr double kDegree = std::numbers::pi / 180;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Text that closes with a line break yields an extra empty string at the end, and empty text
    // yields one empty line. The count of 16 expected below therefore also fails if the text form
    // gains a closing break.
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
}

int items(const std::string& line) { return int(std::count(line.begin(), line.end(), ',')) + 1; }

// A sphere of radius 30 about J 50 whose chroma is stretched at one hue: the
// printer reaches farthest at `peak` degrees.
GamutBoundary stretchedSphere(double peak) {
    GamutBoundary b;
    ResetBoundary(b, 30);
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i)
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) {
            GamutCell& c = b.cell(i, j);
            double alpha = std::atan2(c.bc, c.ac);
            // The factor is 1.8 at the peak and falls off quickly: 20 degrees away it is about
            // 1.49. Cutting the cosine at 0 matters because an even power would otherwise raise a
            // second lobe opposite the peak.
            double stretch = 1 + 0.8 * std::pow(std::max(0.0, std::cos(alpha - peak * kDegree)), 8);
            // Scaling both components by one factor changes the chroma but keeps the cell's hue
            // angle.
            c.ac = float(c.ac * stretch), c.bc = float(c.bc * stretch);
        }
    return b;
}

TEST(GmaTextForm, DefaultRecordLinesAndItems) {
    GmaRecord record;
    record.desc = "Photo";
    record.intent = 3;
    record.method = 1;
    // The tenth parameter of hue 4 must come out as the tenth item of H#4, which has one more item
    // after it.
    record.hues[4].params[9] = -0.25;
    std::vector<std::string> l = lines(GmaTextForm(record));
    ASSERT_EQ(l.size(), 16u);
    EXPECT_EQ(l[0], "[GMA_0]");
    EXPECT_EQ(l[1], "DESC=Photo");
    EXPECT_EQ(l[2], "RI#=3");
    EXPECT_EQ(l[3], "GMA=0.0000,0.8500,0.4400,0.5000,0.5000,0.3800,0");
    EXPECT_EQ(items(l[3].substr(4)), 7);
    for (int n = 0; n < 12; ++n) {
        // The equals sign belongs to the prefix, so that H#1 cannot pass for H#10 or H#11.
        EXPECT_EQ(l[std::size_t(4 + n)].rfind("H#" + std::to_string(n) + "=", 0), 0u);
        EXPECT_EQ(items(l[std::size_t(4 + n)]), 11);
    }
    EXPECT_EQ(l[8], "H#4=0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,-0.2500,0");
    EXPECT_EQ(GmaTextForm(record).find("M#"), std::string::npos);
}

TEST(GmaInput, NumbersAsTyped) {
    // Blanks around a number are accepted, but trailing letters, empty text and "nan" give no
    // value, although the C library's strtod would read a number from "nan" and "1.0x".
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {{"0.66", 0.66}, {" 8 ", 8.0}, {"-45", -45.0}, {"", std::nullopt}, {"abc", std::nullopt},
                 {"1.0x", std::nullopt}, {"nan", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(ParseInputNumber(c.text), c.value) << c.text;
}

TEST(GmaCuspCommands, TargetsSpreadsAndBandsFollowThePrinterCusp) {
    GamutBoundary sphere;
    ResetBoundary(sphere, 30);  // cusp at J 50 with chroma 30 at every hue
    GmaRecord record;
    SetTargetsFromCusps(record, sphere);
    SetSpreadsFromCusps(record, sphere, 0.66);
    for (const GmaHueEntry& hue : record.hues) {
        EXPECT_NEAR(hue.params[2], 0.0, 1e-6);
        // the K Clip anchor chroma 50 p + 50 is 0.66 of the cusp chroma (between
        // two cells the sphere's boundary is their chord, up to 1 % inside)
        EXPECT_NEAR(50 * hue.params[1] + 50, 0.66 * 30, 0.25);
    }

    // "?": the band of every hue spans exactly jd + d .. jd + f (cusp J - jd).
    const double jd = 20;
    // With jd 20 and the cusp at J 50, f 0.8 and d 8 give 20 + 8 = 28 up to 20 + 0.8 * 30 = 44.
    // For f 0.1 the upper end would be 23, below the lower one, so the band shrinks to the single
    // lightness 28.
    struct Case {
        double f, d, lo, hi;
    } cases[] = {{0.8, 8, 28, 44}, {0.0, 8, 28, 28}, {0.1, 8, 28, 28}, {1.0, 0, 20, 50}};
    for (const Case& c : cases) {
        SetTargetBands(record, sphere, jd, c.f, c.d);
        for (const GmaHueEntry& hue : record.hues) {
            // The band is stored as a centre and a half width: 28 to 44 becomes centre 36,
            // params[2] = -0.28, and half 8, params[1] = 0.16. This replaces the spread that
            // params[1] held before.
            double centre = 50 * hue.params[2] + 50, half = 50 * hue.params[1];
            EXPECT_NEAR(centre - half, c.lo, 1e-4) << c.f;
            EXPECT_NEAR(centre + half, c.hi, 1e-4) << c.f;
        }
    }
}

TEST(GmaCuspCommands, HueShiftFromGamutTurnsOnlyTheOddHuesTowardsTheReach) {
    GmaRecord record;
    // Red sits at 27.1 degrees, its neighbours at 6.97 and 47.78; the printer
    // reaches farthest at 40 degrees.
    SetHueShiftsFromGamut(record, stretchedSphere(40));
    for (int k = 0; k < 12; k += 2) EXPECT_EQ(record.hues[std::size_t(k)].params[0], 0.0) << k;
    double redShift = record.hues[1].params[0] * 50;
    EXPECT_GT(redShift, 5);
    // The next hue lies 47.78 - 27.1 = 20.68 degrees away, which is 21 in whole degrees.
    EXPECT_LE(redShift, 21);
    EXPECT_DOUBLE_EQ(redShift, std::round(redShift));  // whole degrees
}

TEST(GmaHueCommand, PrimariesSetOddHuesEvenOnesAreMeansAndLargeShiftsDrop) {
    GmaRecord record;
    // A shift that is already set shows that the refused call leaves it alone and that the
    // accepted one overwrites it.
    record.hues[0].params[0] = 0.3;
    const GmaRecord before = record;
    InkPrimaryHues hues;
    EXPECT_FALSE(SetHueShiftsFromPrimaries(record, hues, 0.0));
    EXPECT_EQ(record, before);

    auto at = [&](int k, double degrees) { return record.hues[std::size_t(k)].angle + degrees * kDegree; };
    hues.cyan = at(7, 25), hues.magenta = at(11, -10), hues.yellow = at(3, 5);
    hues.red = at(1, 0), hues.green = at(5, 60), hues.blue = at(9, -15);
    ASSERT_TRUE(SetHueShiftsFromPrimaries(record, hues, 1.0));
    auto shift = [&](int k) { return record.hues[std::size_t(k)].params[0]; };
    EXPECT_NEAR(shift(7), 0.5, 1e-9);
    EXPECT_NEAR(shift(11), -0.2, 1e-9);
    EXPECT_NEAR(shift(3), 0.1, 1e-9);
    EXPECT_NEAR(shift(9), -0.3, 1e-9);
    EXPECT_EQ(shift(5), 0.0);  // 60 degrees is 1.2 units: dropped
    // Green's 1.2 and cyan's 0.5 give 0.85. Dropping green first would have given 0.25.
    EXPECT_NEAR(shift(6), (1.2 + 0.5) / 2, 1e-9);  // the mean is taken before the drop
    // The hues form a circle, so hue 0 takes its mean from hue 11 at -0.2 and hue 1 at 0.
    EXPECT_NEAR(shift(0), (0.0 - 0.2) / 2, 1e-9);
    EXPECT_NEAR(shift(8), (0.5 - 0.3) / 2, 1e-9);
}

TEST(GmaHueCurve, PlotGeometryDragsAndSteps) {
    // The plot is 150 pixels high and the value is 1 - y / 75, so y 60 gives 0.2. Positions above
    // or below the plot are held at 1 and -1.
    struct YCase {
        int y;
        double value;
    } ys[] = {{-20, 1.0}, {0, 1.0}, {75, 0.0}, {150, -1.0}, {400, -1.0}, {60, 0.2}};
    for (const YCase& c : ys) EXPECT_NEAR(HueCurveValueAt(c.y), c.value, 1e-12) << c.y;
    EXPECT_EQ(HueCurveY(1.0), 0);
    EXPECT_EQ(HueCurveY(-1.0), 150);

    GmaRecord record;
    EXPECT_EQ(HueCurveNodeAt(record, 0, 27, 75), 1);   // Red at 27.1 degrees
    EXPECT_EQ(HueCurveNodeAt(record, 0, 32, 75), 1);
    EXPECT_EQ(HueCurveNodeAt(record, 0, 33, 75), -1);  // 6 pixels away
    EXPECT_EQ(HueCurveNodeAt(record, 0, 27, 81), -1);
    // Rounded to pixels the two nodes stand at 137 and 147, both 5 away from the click and so both
    // within reach.
    EXPECT_EQ(HueCurveNodeAt(record, 0, 142, 75), 5);  // Lime 136.7 and Green 147.19: the last wins

    // The last argument decides whether the drag moves the one node or sets the parameter of the
    // whole record.
    DragHueNode(record, 1, 3, -50, false);
    EXPECT_EQ(record.hues[1].params[3], 1.0);
    EXPECT_EQ(record.hues[2].params[3], 0.0);
    DragHueNode(record, 1, 3, 500, true);
    for (const GmaHueEntry& hue : record.hues) EXPECT_EQ(hue.params[3], -1.0);

    const GmaRecord before = record;
    // Node -1, which HueCurveNodeAt returns for a miss, must be accepted and change nothing.
    StepHueParam(record, -1, 3, 0.01);
    StepHueParam(record, 1, 3, -0.01);  // already at -1
    EXPECT_EQ(record, before);
    StepHueParam(record, 1, 3, 0.01);
    EXPECT_NEAR(record.hues[1].params[3], -0.99, 1e-12);
    ClearHueParam(record, 3);
    for (const GmaHueEntry& hue : record.hues) EXPECT_EQ(hue.params[3], 0.0);
}

TEST(GmaPresets, StepsOfEachPreset) {
    GamutBoundary sphere;
    ResetBoundary(sphere, 30);
    GmaRecord record;
    // Values off their defaults show that the preset resets the record before its own steps.
    record.hues[4].params[5] = 0.7;
    record.global[1] = 0.2;
    PresetOutcome ac = ApplyPreset(record, GmaPreset::Accurate, sphere, 20, {});
    EXPECT_EQ(ac.section, "GMA_1");
    EXPECT_EQ(ac.desc, "Acurate");
    EXPECT_EQ(ac.intent, 1);
    EXPECT_EQ(record.method, 0);
    EXPECT_EQ(record.global[1], 0.85);  // reset first
    EXPECT_EQ(record.hues[4].params[5], 0.0);
    EXPECT_EQ(record.global[5], 0.37);
    EXPECT_EQ(record.global[2], 0.45);
    EXPECT_EQ(record.global[3], 0.45);
    // The lower edge of the band is jd 20 plus 8, here with the options left at their defaults.
    EXPECT_NEAR(50 * record.hues[0].params[2] + 50 - 50 * record.hues[0].params[1], 28, 1e-4);

    PresetOutcome st = ApplyPreset(record, GmaPreset::Saturation, sphere, 20, {});
    EXPECT_EQ(st.section, "GMA_2");
    EXPECT_EQ(record.method, 1);
    EXPECT_EQ(record.global[3], 0.5);
    EXPECT_EQ(record.hues[7].params[0], 0.4);
    EXPECT_EQ(record.hues[9].params[0], -0.45);
    EXPECT_NEAR(50 * record.hues[3].params[1] + 50, 0.66 * 30, 0.25);

    PresetOutcome ph = ApplyPreset(record, GmaPreset::Photo, sphere, 20, {0.0, 8.0, 0.66});
    EXPECT_EQ(ph.section, "GMA_3");
    EXPECT_EQ(record.method, 0);
    EXPECT_EQ(record.hues[7].params[0], 0.37);
    // The first option, 0.0, shrinks the band to one lightness, so the half width is 0 and the
    // spread left by the Saturation preset is gone.
    EXPECT_EQ(record.hues[1].params[1], 0.0);

    const GmaRecord before = record;
    PresetOutcome df = ApplyPreset(record, GmaPreset::Default, sphere, 20, {});
    EXPECT_EQ(df.section, "GMA_0");
    EXPECT_EQ(df.desc, "Default");
    EXPECT_EQ(record, before);  // Df writes the record as it is
    EXPECT_EQ(PresetSection(GmaPreset::Accurate), "GMA_1");
    EXPECT_EQ(PresetSection(GmaPreset::Default), "GMA_0");
}

TEST(GmaSmoothing, SettlesOnASphereAndGivesUpAfterAMinute) {
    GamutBoundary sphere;
    ResetBoundary(sphere, 30);
    int pumps = 0;
    double clock = 0;
    // The result tells whether a cell was changed. The clock stands at 0, so the time limit cannot
    // end this run.
    EXPECT_FALSE(SmoothPrinterBoundary(sphere, SmoothDirection::AlongHue, -45, 20, [&] { ++pumps; },
                                       [&] { return clock; }));
    EXPECT_EQ(pumps, 21);  // one step per ring, none changed anything

    GamutBoundary dented;
    ResetBoundary(dented, 30);
    GamutCell& c = dented.cell(3, 10);
    c.ac *= 0.3f, c.bc *= 0.3f;
    EXPECT_TRUE(SmoothPrinterBoundary(dented, SmoothDirection::AlongHue, -45, 20, [] {}, [] { return 0.0; }));
    // The dented cell started with a chroma of at most 0.3 * 30 = 9, so passing 10 proves that
    // smoothing pulled it outwards.
    EXPECT_GT(std::hypot(dented.cell(3, 10).ac, dented.cell(3, 10).bc), 0.3 * 30 + 1);

    // The clock reads 60 from its first call and does not advance, so the reading itself counts as
    // the elapsed seconds, not a difference between two readings.
    EXPECT_THROW(SmoothPrinterBoundary(sphere, SmoothDirection::AlongElevation, -45, 20, [] {}, [] { return 60.0; }),
                 Error);
}

}  // namespace
}  // namespace vz
