#include "colour/gamut_mapping.h"

#include <gtest/gtest.h>
#include <cmath>

#include "colour/gamut_boundary_query.h"
#include "colour/gma_section.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

constexpr double kPi = std::numbers::pi;

double distanceFrom(double focalJ, double j, double ac, double bc) { return std::hypot(j - focalJ, std::hypot(ac, bc)); }

TEST(HueParam, EntryAnglesGiveTheirEntryAndTheCycleClosesAcrossZero) {
    GmaRecord record;
    for (int h = 0; h < 12; ++h) record.hues[h].params[4] = h + 1.0;
    for (int h = 0; h < 12; ++h) EXPECT_DOUBLE_EQ(HueParam(record, 4, record.hues[h].angle), h + 1.0) << h;

    const auto& hues = record.hues;
    double middle = (hues[2].angle + hues[3].angle) / 2;
    EXPECT_DOUBLE_EQ(HueParam(record, 4, middle), 3.5);
    // Between Magenta (336.81 degrees, 12) and Maroon (6.97 degrees, 1), on both sides of 0.
    double span = hues[0].angle + 2 * kPi - hues[11].angle;
    double at0 = 12.0 + (1.0 - 12.0) * (2 * kPi - hues[11].angle) / span;
    EXPECT_NEAR(HueParam(record, 4, 0.0), at0, 1e-12);
    EXPECT_NEAR(HueParam(record, 4, 2 * kPi), at0, 1e-12);
    EXPECT_NEAR(HueParam(record, 4, -0.01), 12.0 + (1.0 - 12.0) * (2 * kPi - 0.01 - hues[11].angle) / span, 1e-12);
    EXPECT_DOUBLE_EQ(HueParam(record, 7, 1.0), 0.0);  // other parameters untouched

    // Angles out of order leave holes that read 0; equal angles take the middle.
    record.hues[5].angle = record.hues[4].angle;
    EXPECT_DOUBLE_EQ(HueParam(record, 4, record.hues[4].angle), 5.0);  // the first segment that holds it
    record.hues[11].angle = 7.0;  // past 2 pi: nothing covers the hues below 0.5
    record.hues[0].angle = 0.5;
    record.hues[1].angle = 0.6;
    EXPECT_EQ(HueParam(record, 4, 0.3), 0.0);
    EXPECT_EQ(HueParam(record, 4, NAN), 0.0);
    EXPECT_EQ(HueParam(record, 4, 1e300), 0.0);
}

TEST(ContrastCurve, ToeLinearMiddleAndShoulder) {
    GmaRecord record;  // Global[2] 0.44: toe and shoulder 0.11 wide
    struct Case {
        double x, y;
    };
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{0.055, 0.05}, Case{0.11, 0.1}, Case{0.5, 0.5}, Case{0.89, 0.9},
                   Case{1, 1}, Case{7, 1}})
        EXPECT_NEAR(ContrastCurve(record, c.x), c.y, 1e-12) << c.x;
    record.global[2] = 0;
    for (double x : {0.0, 0.3, 1.0}) EXPECT_NEAR(ContrastCurve(record, x), 0.1 + 0.8 * x, 1e-12);
    record.global[2] = 2;  // c = 0.5: the middle has no width
    EXPECT_TRUE(std::isfinite(ContrastCurve(record, 0.5)));
}

// A mapper whose record leaves stage 1 neutral: gamma 1, chroma factor 1, no
// polar bending, contrast 10 + 0.8 J with black 0 and printer black 0.
GamutMapper neutralStage1() {
    GamutMapper m;
    m.stage1Enabled = true;
    m.record.global = {0, 0.85, 0, 0.5, 0.5, 0};
    m.jb = 0;
    m.jd = 0;
    return m;
}

TEST(GamutMapping, AdjustLightnessChromaFollowsTheRecord) {
    GamutMapper off;
    double j = 70, c = 30;
    off.AdjustLightnessChroma(j, c, 1.0);
    EXPECT_EQ(j, 70);  // no record read yet: nothing
    EXPECT_EQ(c, 30);

    struct Case {
        double j, c, expectedJ, expectedC;
    };
    GamutMapper m = neutralStage1();
    for (Case k : {Case{0, 0, 10, 0}, Case{50, 0, 50, 0}, Case{100, 0, 90, 0}, Case{50, 20, 50, 20}}) {
        double jj = k.j, cc = k.c;
        m.AdjustLightnessChroma(jj, cc, 2.0);
        EXPECT_NEAR(jj, k.expectedJ, 1e-9) << k.j;
        EXPECT_NEAR(cc, k.expectedC, 1e-9) << k.j;
    }
    // Per-hue skew (J + C/4 * p3) and chroma gain (C * (1 + p5 C / 180)); Saturation halves.
    for (auto& hue : m.record.hues) hue.params[3] = 0.4, hue.params[5] = 0.9;
    m.record.global[3] = 0.25;
    double jj = 50, cc = 40;
    m.AdjustLightnessChroma(jj, cc, 2.0);
    EXPECT_NEAR(cc, 20 * (1 + 0.9 * 20 / 180), 1e-9);
    EXPECT_NEAR(jj, 50 + 20 * 0.25 * 0.4, 1e-9);
}

// Printer gamut: sphere of radius 20 (Jd 30); mapped source: sphere of radius 40.
GamutMapper twoSpheres(int method) {
    GamutMapper m;
    m.jd = ResetBoundary(m.destination, 20.0);
    m.js = ResetBoundary(m.mappedSource, 40.0);
    m.record.method = method;
    return m;
}

TEST(GamutMapping, KneeKeepsTheCoreAndPutsTheSourceExtentOnTheDestination) {
    GamutMapper m = twoSpheres(0);
    for (double hue : {0.3, 1.9, 3.0, 4.4, 6.0}) {
        for (double theta : {-0.9, -0.2, 0.0, 0.4, 1.0}) {
            SCOPED_TRACE(::testing::Message() << hue << " " << theta);
            // Focal point J 50 (TARGET 0, LTAR SPRD 0): rays from the centre.
            double t = DistanceToBoundary(m.destination, m.jd, 50, 10, theta, hue);
            double s = DistanceToBoundary(m.mappedSource, m.js, 50, 10, theta, hue);
            ASSERT_GT(s, t);
            for (double g : {0.3 * t, 0.85 * t}) {
                GamutPoint p = pointOf(hue, theta, g);
                double j = p.j, ac = p.ac, bc = p.bc;
                m.MapColour(j, ac, bc);
                EXPECT_NEAR(j, p.j, 1e-9);
                EXPECT_NEAR(ac, p.ac, 1e-9);
                EXPECT_NEAR(bc, p.bc, 1e-9);
            }
            GamutPoint edge = pointOf(hue, theta, s);
            double j = edge.j, ac = edge.ac, bc = edge.bc;
            m.MapColour(j, ac, bc);
            EXPECT_NEAR(distanceFrom(50, j, ac, bc), t, 1e-9);
            EXPECT_NEAR(std::remainder(std::atan2(bc, ac) - hue, 2 * kPi), 0.0, 1e-9);  // hue kept
            // Between the knee and the extent the order of distances is kept.
            GamutPoint mid = pointOf(hue, theta, 0.5 * (0.85 * t + s));
            double j2 = mid.j, ac2 = mid.ac, bc2 = mid.bc;
            m.MapColour(j2, ac2, bc2);
            double d = distanceFrom(50, j2, ac2, bc2);
            EXPECT_GT(d, 0.85 * t);
            EXPECT_LT(d, t);
        }
    }
}

TEST(GamutMapping, HueShiftTurnsTheOutputHue) {
    GamutMapper m = twoSpheres(0);
    for (auto& hue : m.record.hues) hue.params[0] = 0.2;  // 10 degrees
    double j = 50, ac = 5, bc = 0;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(std::atan2(bc, ac), 10 * kPi / 180, 1e-9);
    EXPECT_NEAR(std::hypot(ac, bc), 5, 1e-9);
}

TEST(GamutMapping, BeforeTheFirstRefreshOnlyOutOfGamutColoursMove) {
    GamutMapper m;  // mapped source still at the centre, Js 0
    m.jd = ResetBoundary(m.destination, 20.0);
    GamutPoint inside = pointOf(1.0, 0.3, 12.0), outside = pointOf(1.0, 0.3, 70.0);
    double t = DistanceToBoundary(m.destination, m.jd, 50, 10, 0.3, 1.0);
    for (int method : {0, 1}) {
        m.record.method = method;
        double j = inside.j, ac = inside.ac, bc = inside.bc;
        m.MapColour(j, ac, bc);
        EXPECT_NEAR(j, inside.j, 1e-9) << method;
        EXPECT_NEAR(ac, inside.ac, 1e-9) << method;
    }
    m.record.method = 0;
    double j = outside.j, ac = outside.ac, bc = outside.bc;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(distanceFrom(50, j, ac, bc), t, 1e-9);
}

TEST(GamutMapping, KClipLeavesNeutralsAndClipsTowardsTheCusp) {
    GamutMapper m = twoSpheres(1);
    for (double j0 : {0.0, 15.0, 50.0, 99.5, 120.0}) {
        for (GamutPoint p : {GamutPoint{j0, 0.0, 0.0}, GamutPoint{j0, 0.6, -0.7}}) {
            double j = p.j, ac = p.ac, bc = p.bc;
            m.MapColour(j, ac, bc);
            EXPECT_EQ(j, p.j);
            EXPECT_EQ(ac, p.ac);
            EXPECT_EQ(bc, p.bc);
        }
    }
    // Cusp at J 50, chroma 50 by default: a colour at J 50 lies between the lines
    // to black and white, and is clipped along its ray from (50, 0).
    double j = 50, ac = 0, bc = 10;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(bc, 10, 1e-9);
    j = 50, ac = 0, bc = 35;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(j, 50, 1e-9);
    EXPECT_NEAR(bc, DistanceToBoundary(m.destination, m.jd, 50, 35, 0, kPi / 2), 1e-9);
    EXPECT_NEAR(ac, 0, 1e-9);
    // Below the line from black to a very light cusp (J 99.75, chroma 1) but not
    // above the one to white, with J above 98: the chroma goes.
    j = 98.5, ac = 0, bc = -3;
    for (auto& hue : m.record.hues) hue.params[2] = 0.995, hue.params[1] = -1;
    m.MapColour(j, ac, bc);
    EXPECT_EQ(j, 98.5);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(bc, 0);
}

// A paper darker than J 99 puts K Clip's old focal point (J 99) outside the
// printer's gamut: its distance to the boundary came back near 0 and dark
// saturated colours printed beside the white. They stay dark now.
TEST(GamutMapping, KClipLowBranchKeepsDarkColoursAwayFromTheWhite) {
    GamutMapper m = twoSpheres(1);  // printer gamut J 30 .. 70
    m.SetPaper({70.0, 0.0, 0.0});
    for (auto& hue : m.record.hues) hue.params[1] = -0.6, hue.params[2] = 0.2;  // cusp C 20, J 60
    for (double j0 : {32.0, 40.0, 48.0}) {
        double j = j0, ac = 0, bc = 45;  // below the line from black to the cusp
        m.MapColour(j, ac, bc);
        EXPECT_LT(j, 62.0) << j0;
        EXPECT_GT(std::hypot(ac, bc), 5.0) << j0;
    }
}

// Method 3 on a printer gamut of J 20 .. 90 (paper J 90, a little blue) and a
// larger source: the tone maps the source's black and white onto the
// printer's, greys lean onto the paper, in-gamut colours keep their hue
// however strong the record's turn, and the primaries turn.
TEST(GamutMapping, PerceptualMethodMapsToneKeepsHuesAndLeansGreysOntoThePaper) {
    GamutMapper m;
    m.jd = ResetBoundary(m.destination, 30.0) + 0.0;  // J 20 .. 80 about J 50
    ResetBoundary(m.source, 50.0);
    m.jb = 0.0;
    m.record.method = 3;
    m.record.global = {0.0, 1.0, 0.0, 0.5, 1.0, 1.0};
    for (auto& hue : m.record.hues) hue.params[0] = 0.6, hue.params[1] = 1.0;  // a 30 degree turn
    m.SetPaper({90.0, 0.0, -2.0});

    struct Grey {
        double j, expectedJ;
    };
    for (Grey g : {Grey{0, 20}, Grey{50, 55}, Grey{100, 90}}) {
        double j = g.j, ac = 0, bc = 0;
        m.MapColour(j, ac, bc);
        EXPECT_NEAR(j, g.expectedJ, 1e-9) << g.j;
        EXPECT_NEAR(ac, 0.0, 1e-9);
        EXPECT_NEAR(bc, -2.0 * g.expectedJ / 90.0, 1e-9) << g.j;
    }
    // A colour of a fifth of the source's chroma turns by under a degree.
    double j = 50, ac = 10, bc = 0;
    m.MapColour(j, ac, bc);
    EXPECT_LT(std::fabs(std::atan2(bc + 2.0 * j / 90.0, ac)) * 180 / kPi, 1.0);
    // The source's most saturated colours take the whole turn.
    j = 50, ac = 50, bc = 0;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(std::atan2(bc + 2.0 * j / 90.0, ac) * 180 / kPi, 30.0, 1.5);

    // Absolute colorimetric: nothing moves.
    m.record.global = {0.0, 1.0, 0.0, 0.5, 0.0, 0.0};
    for (auto& hue : m.record.hues) hue.params[0] = 0, hue.params[1] = 0;
    j = 37, ac = 12, bc = -5;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(j, 37, 1e-9);
    EXPECT_NEAR(ac, 12, 1e-9);
    EXPECT_NEAR(bc, -5, 1e-9);
}

// A printer whose cusp holds more chroma than the source's (a source sphere
// of radius 20 inside one of 30): the saturated colours are carried out to the
// printer's cusp, the pale ones keep their chroma. Cusps measured at the
// compile (the profile's "Printer Cusps") take the place of the boundary's, and
// greys follow the axis of colours neutral against the paper.
TEST(GamutMapping, PerceptualMethodReachesThePrinterCuspAndFollowsTheNeutralAxis) {
    GamutMapper m;
    m.jd = ResetBoundary(m.destination, 30.0);
    ResetBoundary(m.source, 20.0);
    m.jb = 0.0;
    m.record.method = 3;
    m.record.global = {0.0, 1.0, 0.0, 0.5, 0.0, 0.0};  // no tone mapping, no compression
    for (auto& hue : m.record.hues) hue.params[1] = 1.0;
    m.SetPaper({100.0, 0.0, 0.0});
    struct Case {
        double c, expected;
    };
    for (Case k : {Case{20.0, 30.0}, Case{4.0, 4.0}}) {
        double j = 50, ac = 0, bc = k.c;
        m.MapColour(j, ac, bc);
        EXPECT_NEAR(j, 50.0, 1e-6) << k.c;
        EXPECT_NEAR(std::hypot(ac, bc), k.expected, 0.01) << k.c;
    }

    std::string text = "[Printer Cusps]\n";
    for (int h = 0; h < 360; ++h) text += std::to_string(h) + "=60 40\n";
    m.ReadDestination(IniFile::fromText(text));
    double j = 50, ac = 20, bc = 0;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(j, 60.0, 1e-6);
    // The source's cusp, read off its boundary, is a chord between sector
    // points: up to 1.2 % short of the sphere.
    EXPECT_NEAR(std::hypot(ac, bc), 40.0, 0.5);
    EXPECT_FALSE(ReadHueCusps(IniFile::fromText("[Printer Cusps]\n0=60 40\n")));  // 359 lines missing

    // Greys onto the paper along the given axis (here from J 10, b -1 to the
    // paper at J 90, b -2): a grey mapped to J 45 leans by b -1.4375.
    m.record.global[4] = 1.0;
    m.SetPaper({90.0, 0.0, -2.0}, {{10.0, 0.0, -1.0}, {90.0, 0.0, -2.0}});
    j = 50, ac = 0, bc = 0;
    m.MapColour(j, ac, bc);
    EXPECT_NEAR(j, 45.0, 1e-9);
    EXPECT_NEAR(ac, 0.0, 1e-9);
    EXPECT_NEAR(bc, -1.4375, 1e-9);
}

TEST(GamutMapping, KClipCompressesEveryRegionIntoTheDestinationExtent) {
    // Colours all around the hue plane, from every region of the cusp lines: the
    // result is finite and no farther out than the source was.
    GamutMapper m = twoSpheres(1);
    for (auto& hue : m.record.hues) hue.params[1] = -0.4, hue.params[2] = 0.1;  // cusp C 30, J 55
    for (double theta = -1.5; theta <= 1.5; theta += 0.25) {
        for (double r : {5.0, 15.0, 25.0, 39.0}) {
            GamutPoint p = pointOf(2.5, theta, r);
            double j = p.j, ac = p.ac, bc = p.bc;
            m.MapColour(j, ac, bc);
            ASSERT_TRUE(std::isfinite(j) && std::isfinite(ac) && std::isfinite(bc)) << theta << " " << r;
            EXPECT_LE(std::hypot(ac, bc), std::hypot(p.ac, p.bc) + 1e-9) << theta << " " << r;
        }
    }
}

TEST(GamutMapping, NotANumberAndHugeColoursNeverFault) {
    for (int method : {0, 1}) {
        GamutMapper m = twoSpheres(method);
        m.stage1Enabled = true;
        SCOPED_TRACE(method);
        for (double bad : {double(NAN), double(INFINITY), -double(INFINITY)}) {
            double j = bad, ac = 10, bc = 10;
            m.MapColour(j, ac, bc);  // left as it is
            EXPECT_TRUE(std::isnan(bad) ? std::isnan(j) : j == bad);
            EXPECT_EQ(ac, 10);
        }
        for (GamutPoint huge : {GamutPoint{1e300, -1e300, 1e300}, GamutPoint{50, 1e12, 0}, GamutPoint{-1e200, 0, 0},
                                GamutPoint{std::numeric_limits<double>::max(), 0, 1}}) {
            double j = huge.j, ac = huge.ac, bc = huge.bc;
            m.MapColour(j, ac, bc);
            EXPECT_TRUE(std::isfinite(j) && std::isfinite(ac) && std::isfinite(bc)) << huge.j;
            EXPECT_LT(std::abs(j) + std::hypot(ac, bc), 1e5) << huge.j;
        }
        // Parameters far out of range: finite results all the same.
        for (auto& hue : m.record.hues) hue.params.fill(1e300);
        m.record.global = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
        double j = 60, ac = 30, bc = -20;
        m.MapColour(j, ac, bc);
        EXPECT_TRUE(std::isfinite(j) && std::isfinite(ac) && std::isfinite(bc));
    }
}

TEST(GamutMapping, RefreshMappedSourceRunsTheSourceThroughStage1) {
    GamutMapper m = neutralStage1();
    ResetBoundary(m.source, 30.0);
    m.jb = 0;
    EXPECT_EQ(m.mappedSource.cell(4, 4).j, 50.0f);  // at the centre until the first refresh
    m.record.global[3] = 0.25;                       // halves chroma
    m.RefreshMappedSource();
    EXPECT_NEAR(m.js, 10.0, 1e-9);  // black 0 through the contrast curve
    for (int i : {0, 9, 20}) {
        for (int jj : {1, 10, 19}) {
            const GamutCell &from = m.source.cell(i, jj), &to = m.mappedSource.cell(i, jj);
            EXPECT_NEAR(std::hypot(to.ac, to.bc), std::hypot(from.ac, from.bc) / 2, 1e-4);
            EXPECT_NEAR(to.j, 10 + 0.8 * from.j, 1e-4);
            EXPECT_NEAR(to.r, polarOf(to.point()).r, 1e-4);
            EXPECT_EQ(to.alpha, from.alpha);
            EXPECT_EQ(to.theta, from.theta);
        }
    }
    m.stage1Enabled = false;  // the editor's switch: the mapped source is the source
    m.RefreshMappedSource();
    EXPECT_NEAR(m.mappedSource.cell(3, 3).j, m.source.cell(3, 3).j, 1e-6);
    EXPECT_EQ(m.js, 0.0);
}

TEST(GamutMapping, SourceBuildSetsBlackAndOnlyAnEmptyEngineTakesJd45) {
    auto grey = [](int r, int g, int b) {
        return GamutPoint{20 + 0.25 * (r + g + b) / 3, (r - g) * 0.3, (g - b) * 0.3};
    };
    GamutMapper m;
    EXPECT_EQ(m.jd, 50.0);
    m.BuildSourceBoundary(grey);
    EXPECT_EQ(m.jb, 20.0);
    EXPECT_EQ(m.jd, 45.0);
    auto profile = IniFile::fromText("[Profile Info]\n");
    m.ReadDestination(profile);
    EXPECT_EQ(m.jd, 50.0);
    m.jd = 12.0;
    m.BuildSourceBoundary(grey);
    EXPECT_EQ(m.jd, 12.0);
}

TEST(GmaSection, WriteThenReadKeepsTheRecordToFourDecimals) {
    GmaRecord record;
    record.desc = "Vivid poster";
    record.intent = 2;
    record.method = 1;
    record.global = {0.123456, 0.9, -0.25, 0.61234, 0.5, 0.00004};
    for (int h = 0; h < 12; ++h)
        for (int k = 0; k < 10; ++k) record.hues[h].params[k] = (h - 5) * 0.1 + k * 0.01234;
    record.hues[3].angle = 1.0;  // angles, colours and names are not stored
    record.hues[3].name = "Mine";
    record.disabled = true;

    auto ini = IniFile::fromText("");
    WriteGmaSection(record, "GMA_3", ini);
    EXPECT_EQ(ini.readString("gma_3", "GMA", ""), "0.1235,0.9000,-0.2500,0.6123,0.5000,0.0000,0");
    EXPECT_EQ(ini.readString("GMA_3", "H#0", "").substr(0, 15), "-0.5000,-0.4877");
    EXPECT_FALSE(ini.keyExists("GMA_3", "DISSABLED"));
    EXPECT_EQ(ini.keys("GMA_3").size(), 16u);

    GmaRecord back;
    ReadGmaSection(back, "GMA_3", ini);
    EXPECT_EQ(back.desc, record.desc);
    EXPECT_EQ(back.intent, 2);
    EXPECT_EQ(back.method, 1);
    for (int n = 0; n < 6; ++n) EXPECT_NEAR(back.global[n], record.global[n], 5e-5) << n;
    for (int h = 0; h < 12; ++h)
        for (int k = 0; k < 10; ++k) ASSERT_NEAR(back.hues[h].params[k], record.hues[h].params[k], 5e-5);
    GmaRecord reset;
    EXPECT_EQ(back.hues[3].angle, reset.hues[3].angle);
    EXPECT_EQ(back.hues[3].name, "Yellow");
    EXPECT_EQ(back.hues[3].colour, reset.hues[3].colour);
    EXPECT_FALSE(back.disabled);  // not written, so the reader's record keeps its own
}

TEST(GmaSection, ShortLongAndBadValuesTakeTheirFallbacks) {
    auto ini = IniFile::fromText(
        "[GMA_1]\n"
        "DESC=A description that runs on well past forty characters\n"
        "RI#=x\n"
        "DISSABLED=1\n"
        "GMA=0.1,0.2,0.3,0.4,0.5\n"           // five items: Global stays reset
        "H#3=1,2,3,4,5\n"                      // Params[5..9] become 0
        "H#4=1,,abc,4,5,6,7,8,9,10,11,12,13\n" // bad items 0, extra items ignored
        "h#5=\n"
        "[GMA_2]\n"
        "GMA=0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8\n"
        "[GMA_3]\n"
        "DESC=Broken\n"
        "M#=1\n"
        "GMA=0.1,0.2,zero,0.4,0.5,0.6,0\n");
    GmaRecord record;
    record.global[0] = 0.77;  // kept by the reset
    for (auto& hue : record.hues) hue.params.fill(9);
    ReadGmaSection(record, "gma_1", ini);
    EXPECT_EQ(record.desc, "A description that runs on well past for");
    EXPECT_EQ(record.intent, 0);
    EXPECT_TRUE(record.disabled);
    EXPECT_EQ(record.global, (std::array<double, 6>{0.77, 0.85, 0.44, 0.5, 0.5, 0.38}));
    EXPECT_EQ(record.hues[3].params, (std::array<double, 10>{1, 2, 3, 4, 5, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record.hues[4].params, (std::array<double, 10>{1, 0, 0, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(record.hues[5].params, (std::array<double, 10>{}));
    EXPECT_EQ(record.hues[6].params, (std::array<double, 10>{}));  // reset, absent key

    ReadGmaSection(record, "GMA_2", ini);
    EXPECT_EQ(record.global, (std::array<double, 6>{0.1, 0.2, 0.3, 0.4, 0.5, 0.6}));
    EXPECT_EQ(record.desc, "UNTITLED");
    EXPECT_TRUE(record.disabled);  // absent: the record's own value stays

    GamutMapper mapper;
    EXPECT_THROW(mapper.ReadGmaSection(record, "GMA_3", ini), GmaSectionError);
    EXPECT_EQ(record.desc, "Broken");  // read up to the bad value, the rest reset
    EXPECT_EQ(record.method, 1);
    EXPECT_EQ(record.global[1], 0.85);
    EXPECT_TRUE(mapper.stage1Enabled);
}

TEST(GmaSection, SectionsGoThroughTheFile) {
    test::TempFolder dir;
    auto path = dir / "sample.icc";
    GmaRecord record;
    record.desc = "File";
    WriteGmaSection(record, "GAM_0", path);
    GmaRecord back;
    ReadGmaSection(back, "gam_0", path);
    EXPECT_EQ(back.desc, "File");
}

}  // namespace
}  // namespace vz
