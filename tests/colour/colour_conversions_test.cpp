// The colour models and their conversions: RGB, L*a*b*, the working space, the
// lookup-table coordinates, the black corrections and the monitor model.
#include "colour/colour_conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "colour/colour_assertion.h"

namespace vz {
namespace {

constexpr Xyz kBt709Red{0.4124, 0.2126, 0.0193}, kBt709Green{0.3576, 0.7152, 0.1192},
    kBt709Blue{0.1805, 0.0722, 0.9505};
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void expectXyz(const Xyz& got, const Xyz& want, double tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

void expectJab(const Jab& got, const Jab& want, double tol) {
    EXPECT_NEAR(got.j, want.j, tol);
    EXPECT_NEAR(got.ac, want.ac, tol);
    EXPECT_NEAR(got.bc, want.bc, tol);
}

// The monitor settings' defaults.
void setDefaultMonitor(ColourModels& m) {
    m.SetMonitorModel(kBt709Red, kBt709Green, kBt709Blue, {2.2, 2.2, 2.2}, {0.95, 1.0, 1.089},
                      {0.95, 1.0, 1.089}, 80.0, 0.01);
}

bool finite(const Jab& j) { return std::isfinite(j.j) && std::isfinite(j.ac) && std::isfinite(j.bc); }

TEST(RgbSpace, InputSpaceConvertsDeviceRgbToXyz) {
    const ColourModels m;
    const RgbSpace& s = m.inputSpace();
    expectXyz(s.rgbWhite, {0.9505, 1.0, 1.0890}, 1e-12);
    const struct {
        Rgb rgb;
        Xyz xyz;
    } cases[] = {
        {{255, 255, 255}, {0.9505, 1.0, 1.0890}},
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 0, 0}, kBt709Red},
        {{0, 0, 255}, kBt709Blue},
        // a pure power law: (128/255)^2.2 of the white, no linear segment
        {{128, 128, 128},
         {0.9505 * std::pow(128 / 255.0, 2.2), std::pow(128 / 255.0, 2.2), 1.089 * std::pow(128 / 255.0, 2.2)}},
        {{1, 0, 0}, {0.4124 * std::pow(1 / 255.0, 2.2), 0.2126 * std::pow(1 / 255.0, 2.2),
                     0.0193 * std::pow(1 / 255.0, 2.2)}},
        // codes outside 0..255 are taken at the nearest end
        {{300, -5, 1000}, {0.4124 + 0.1805, 0.2126 + 0.0722, 0.0193 + 0.9505}},
    };
    for (const auto& c : cases) expectXyz(RgbToXyz(s, c.rgb), c.xyz, 1e-12);
}

TEST(RgbSpace, XyzToRgbClipsAndReportsOutOfGamut) {
    const ColourModels m;
    const RgbSpace& s = m.inputSpace();
    const Xyz w = s.rgbWhite;
    const struct {
        Xyz xyz;
        Rgb rgb;
        bool out;
    } cases[] = {
        {{2, 2, 2}, {255, 255, 255}, true},
        {{1.00005 * w.x, 1.00005 * w.y, 1.00005 * w.z}, {255, 255, 255}, false},
        {{1.0002 * w.x, 1.0002 * w.y, 1.0002 * w.z}, {255, 255, 255}, true},
        {w, {255, 255, 255}, false},
        {{0, 0, 0}, {0, 0, 0}, false},
        {{-0.00005 * w.x, -0.00005 * w.y, -0.00005 * w.z}, {0, 0, 0}, false},
        {{-0.001 * w.x, -0.001 * w.y, -0.001 * w.z}, {0, 0, 0}, true},
        {kBt709Green, {0, 255, 0}, false},
        {{kNan, 0.5, 0.5}, {0, 0, 0}, true},
        {{kInf, kInf, kInf}, {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        bool out = false;
        const Rgb got = XyzToRgb(s, c.xyz, out);
        EXPECT_EQ(out, c.out) << c.xyz.x << " " << c.xyz.y << " " << c.xyz.z;
        for (int v : {got.r, got.g, got.b}) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 255);
        }
        if (std::isfinite(c.xyz.x)) {
            EXPECT_EQ(got, c.rgb) << c.xyz.x;
        }
    }
    // The flag is only ever set, never cleared.
    bool out = true;
    XyzToRgb(s, w, out);
    EXPECT_TRUE(out);
    // Middle grey: 255 (Y)^(1/2.2) rounded.
    out = false;
    const Rgb grey = XyzToRgb(s, {0.2 * w.x, 0.2 * w.y, 0.2 * w.z}, out);
    const int v = int(std::lround(255 * std::pow(0.2, 1 / 2.2)));
    EXPECT_EQ(grey, (Rgb{v, v, v}));
    EXPECT_FALSE(out);
}

TEST(RgbSpace, SingularPrimariesGiveTheZeroInverse) {
    RgbSpace s;
    s.primaries = {{{1, 2, 3}, {2, 4, 6}, {0, 1, 0}}};
    s.gamma = {2.2, 2.2, 2.2};
    prepareRgbSpace(s);
    for (const auto& row : s.inversePrimaries)
        for (double x : row) EXPECT_EQ(x, 0.0);
    bool out = false;
    EXPECT_EQ(XyzToRgb(s, {0.3, 0.4, 0.5}, out), (Rgb{0, 0, 0}));
    EXPECT_FALSE(out);
    // A regular matrix is inverted.
    const Matrix3 m = {{{2, 0, 1}, {1, 3, 0}, {0, 1, 4}}};
    const Matrix3 inv = invertMatrix(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) sum += m[i][k] * inv[k][j];
            EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-14);
        }
}

TEST(RgbSpace, ColourRefToRgbTakesRedFromTheLowByte) {
    EXPECT_EQ(ColourRefToRgb(0x00332211), (Rgb{0x11, 0x22, 0x33}));
    EXPECT_EQ(ColourRefToRgb(0xFF0000FF), (Rgb{255, 0, 0}));
}

TEST(CieLab, WorkedValues) {
    const Xyz white{0.968, 1.0, 0.8867};
    const struct {
        Xyz xyz;
        Lab lab;
    } cases[] = {
        {white, {100, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0.5 * 0.968, 0.5, 0.5 * 0.8867}, {116 * std::cbrt(0.5) - 16, 0, 0}},
        // the linear part near black
        {{0.005 * 0.968, 0.005, 0.005 * 0.8867}, {903.3 * 0.005, 0, 0}},
        {{0.968, 0.2, 0.8867 * 0.001},
         {116 * std::cbrt(0.2) - 16, 500 * (1 - std::cbrt(0.2)), 200 * (std::cbrt(0.2) - (7.787 * 0.001 + 16 / 116.0))}},
    };
    for (const auto& c : cases) {
        const Lab got = XyzToLab(c.xyz, white);
        EXPECT_NEAR(got.l, c.lab.l, 1e-9);
        EXPECT_NEAR(got.a, c.lab.a, 1e-9);
        EXPECT_NEAR(got.b, c.lab.b, 1e-9);
        if (c.xyz.z > 1e-3) {
            expectXyz(LabToXyz(c.lab, white), c.xyz, 1e-9);
        }
    }
    // Tiny and negative results become 0.
    expectXyz(LabToXyz({0, 0, 0}, white), {0, 0, 0}, 0);
    const Xyz dark = LabToXyz({0, -128, 127}, white);
    EXPECT_EQ(dark.x, 0.0);
    EXPECT_EQ(dark.z, 0.0);
    EXPECT_GE(LabToXyz({0, 100, -100}, white).x, 0.0);
}

TEST(CieLab, InverseUndoesForward) {
    const Xyz white{0.9642, 1.0, 0.8249};
    for (double l : {2.0, 7.0, 20.0, 50.0, 80.0, 100.0})
        for (double a : {-40.0, 0.0, 25.0})
            for (double b : {-30.0, 0.0, 45.0}) {
                const Xyz x = LabToXyz({l, a, b}, white);
                if (x.x == 0 || x.y == 0 || x.z == 0) continue;  // floored to black
                const Lab back = XyzToLab(x, white);
                EXPECT_NEAR(back.l, l, 1e-9);
                EXPECT_NEAR(back.a, a, 1e-9) << l << " " << a << " " << b;
                EXPECT_NEAR(back.b, b, 1e-9);
            }
}

// Values worked through the formulas independently: the input model (white
// (0.95, 1, 1.09), La 80, flare 0.01, Yb 0.2), W1 and the scaling by it.
TEST(ColourModels, InputModelWorkedValues) {
    const ColourModels m;
    expectXyz(m.w1(), {0.9512399512022216, 0.9995100280215014, 1.0861083871827135}, 1e-12);
    expectXyz(m.w2(), {0.9689230723944543, 0.9998272815138612, 0.8901792586872872}, 1e-12);
    const struct {
        Rgb rgb;
        Jab jab;
    } cases[] = {
        {{0, 0, 0}, {4.774251988138708, -0.15518062622176873, -0.09333445012138782}},
        {{255, 0, 0}, {46.36732652062733, 169.90630279435794, 82.5643143011913}},
        {{0, 0, 255}, {18.929536457877912, -8.48989875056433, -163.86829728016022}},
        {{128, 128, 128}, {41.84788466623314, -0.01791642521605836, -0.010781859962056689}},
        {{255, 255, 255}, {100, 0, 0}},
    };
    for (const auto& c : cases) expectJab(m.RgbToJab(c.rgb), c.jab, 1e-9);
    expectJab(m.inputBlack(), cases[0].jab, 1e-9);
    expectJab(m.LabToJab({50, 20, -30}), {38.26625912560876, 23.434814306718188, -47.516401983591955}, 1e-9);
}

TEST(ColourModels, RgbRoundTripsThroughTheWorkingSpace) {
    ColourModels m;
    for (int r = 0; r <= 255; r += 17)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 17) {
                const Rgb rgb{r, g, b};
                m.OutOfGamut = false;
                const Rgb back = m.JabToRgb(m.RgbToJab(rgb));
                EXPECT_EQ(back, rgb);
                EXPECT_FALSE(m.OutOfGamut) << r << " " << g << " " << b;
            }
    // Outside the RGB cube: clipped and reported.
    m.OutOfGamut = false;
    const Rgb vivid = m.JabToRgb({50, 0, -150});
    EXPECT_TRUE(m.OutOfGamut);
    EXPECT_EQ(vivid.b, 255);  // a violet beyond the blue primary
    // Lightness at or below zero is raised to 0.01 first: near black, no failure.
    for (double j : {0.0, -50.0, kNan}) {
        m.OutOfGamut = false;
        const Rgb black = m.JabToRgb({j, 0, 0});
        EXPECT_EQ(black, m.JabToRgb({0.01, 0, 0})) << j;
        EXPECT_LE(black.r + black.g + black.b, 3);
    }
    m.OutOfGamut = false;
    const Rgb bad = m.JabToRgb({50, kNan, 0});
    EXPECT_TRUE(m.OutOfGamut);
    EXPECT_EQ(bad, (Rgb{0, 0, 0}));
}

TEST(ColourModels, LabRoundTripsThroughTheWorkingSpace) {
    const ColourModels m;
    for (double l : {5.0, 20.0, 50.0, 80.0, 100.0})
        for (double a : {-60.0, -20.0, 0.0, 30.0, 70.0})
            for (double b : {-60.0, 0.0, 25.0, 80.0}) {
                const Lab lab{l, a, b};
                const Xyz x = m.LabToXyz(lab);
                if (x.x == 0 || x.z == 0) continue;  // floored to black: not invertible
                const Lab back = m.JabToLab(m.LabToJab(lab));
                EXPECT_NEAR(back.l, l, 1e-7) << l << " " << a << " " << b;
                EXPECT_NEAR(back.a, a, 1e-7) << l << " " << a << " " << b;
                EXPECT_NEAR(back.b, b, 1e-7) << l << " " << a << " " << b;
            }
    // The L*a*b* white is the model's neutral white.
    expectJab(m.LabToJab({100, 0, 0}), {100, 0, 0}, 1e-9);
    const Lab w = m.JabToLab({100, 0, 0});
    EXPECT_NEAR(w.l, 100, 1e-9);
    EXPECT_NEAR(w.a, 0, 1e-9);
    EXPECT_NEAR(w.b, 0, 1e-9);
    // RGB through L*a*b*: the RGB white relative to the L*a*b* white.
    const Lab rgbWhite = m.RgbToLab({255, 255, 255});
    EXPECT_NEAR(rgbWhite.l, 100, 1e-9);
    EXPECT_NEAR(rgbWhite.a, 500 * (std::cbrt(0.9505 / 0.968) - 1), 1e-9);
    EXPECT_NEAR(rgbWhite.b, 200 * (1 - std::cbrt(1.089 / 0.8867)), 1e-9);
    ColourModels n;
    EXPECT_EQ(n.LabToRgb(rgbWhite), (Rgb{255, 255, 255}));
    EXPECT_EQ(n.LabToRgb(n.RgbToLab({10, 200, 90})), (Rgb{10, 200, 90}));
}

TEST(ColourModels, EveryLookupTableNodeConverts) {
    // The nodes of both lookup-table kinds (every fourth along each axis and the
    // ends), as the table build evaluates them.
    const ColourModels m;
    std::vector<int> steps;
    for (int i = 0; i <= 64; i += 4) steps.push_back(i);
    for (int i : steps)
        for (int j : steps)
            for (int k : steps) {
                const Jab rgb = m.RgbToJab(std::min(4 * i, 255), std::min(4 * j, 255), std::min(4 * k, 255));
                ASSERT_TRUE(finite(rgb)) << i << " " << j << " " << k;
                EXPECT_GE(rgb.j, 0.0);
                EXPECT_LE(rgb.j, 100.0 + 1e-9);
                const Jab lab = m.LabToJab({100.0 * (i / 64), 4.0 * j - 128, 4.0 * k - 128});
                ASSERT_TRUE(finite(lab)) << i << " " << j << " " << k;
                const LutCoords c = JabToLutCoords(lab);
                for (double x : {c.u, c.v, c.w}) {
                    EXPECT_GE(x, -1.0);
                    EXPECT_LE(x, 1.0);
                }
            }
}

TEST(ColourModels, CorrectBlackChromaRemovesTheRgbBlacksChroma) {
    const ColourModels m;
    const Jab black = m.inputBlack();
    ASSERT_GT(std::hypot(black.ac, black.bc), 0.05);  // the correction has work to do

    Jab white{100, 3, -4};
    m.CorrectBlackChroma(white);
    expectJab(white, {100, 3, -4}, 0);

    Jab b = black;
    m.CorrectBlackChroma(b);
    expectJab(b, {black.j, 0, 0}, 1e-12);

    // Half way up, half the black's chroma is taken off; below the black the
    // factor goes beyond 1 (it is not limited).
    Jab mid{(black.j + 100) / 2, 10, 10};
    m.CorrectBlackChroma(mid);
    expectJab(mid, {(black.j + 100) / 2, 10 - black.ac / 2, 10 - black.bc / 2}, 1e-12);
    const double kBelow = 1 + black.j / (100 - black.j);
    Jab below{0, 0, 0};
    m.CorrectBlackChroma(below);
    expectJab(below, {0, -kBelow * black.ac, -kBelow * black.bc}, 1e-12);

    // The RGB black after correction is neutral.
    Jab rgbBlack = m.RgbToJab(0, 0, 0);
    m.CorrectBlackChroma(rgbBlack);
    EXPECT_LT(std::hypot(rgbBlack.ac, rgbBlack.bc), 1e-12);
}

TEST(LutCoords, ScaledAndClipped) {
    const struct {
        Jab jab;
        LutCoords c;
    } cases[] = {
        {{100, 180, -180}, {1, -1, 1}},
        {{0, 400, 0}, {1, 0, -1}},
        {{50, 0, 0}, {0, 0, 0}},
        {{75, -90, 45}, {-0.5, 0.25, 0.5}},
        {{-20, -1000, 1000}, {-1, 1, -1}},
        {{kNan, kNan, kInf}, {0, 1, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(JabToLutCoords(c.jab), c.c) << c.jab.j << " " << c.jab.ac;
    EXPECT_EQ(LutCoordsToJab({1, -1, 1}), (Jab{100, 180, -180}));
    EXPECT_EQ(LutCoordsToJab({-0.5, 0.25, 0.5}), (Jab{75, -90, 45}));
}

TEST(LutCoords, XyzRoundTripsThroughTheLabModel) {
    const ColourModels m;
    const Xyz white = m.labWhite();
    // (coordinates are clipped to the table, so only colours inside it come back)
    for (double k : {0.02, 0.2, 0.6, 0.85})
        for (const Xyz& tint : {Xyz{1, 1, 1}, Xyz{1.1, 1, 0.7}, Xyz{0.8, 1, 1.2}, Xyz{0.9, 0.8, 0.6}}) {
            const Xyz x{k * tint.x * white.x, k * tint.y * white.y, k * tint.z * white.z};
            expectXyz(m.LutCoordsToXyz(m.XyzToLutCoords(x)), x, 1e-9);
        }
    // The L*a*b* white is the top of the table's neutral axis.
    const LutCoords top = m.XyzToLutCoords(white);
    EXPECT_NEAR(top.w, 1.0, 1e-12);
    EXPECT_NEAR(top.u, 0.0, 1e-12);
    EXPECT_NEAR(top.v, 0.0, 1e-12);
}

TEST(SimulateBlackPoint, CompressesTowardsTheMediaBlack) {
    ColourModels m;
    const Xyz white = m.labWhite();
    const Xyz blacks[] = {{0, 0, 0}, {0.01 * white.x, 0.01 * white.y, 0.01 * white.z}, {0.03, 0.02, 0.01},
                          {0.2, 0.25, 0.3}, {0.5, 0.45, 0.2}};
    for (const Xyz& black : blacks) {
        m.setMediaBlack(black);
        const LutCoords bp = m.XyzToLutCoords(black);
        // The white end stays where it is, chroma included.
        for (const LutCoords& top : {LutCoords{0, 0, 1}, LutCoords{0.3, -0.2, 1}}) {
            LutCoords c = top;
            m.SimulateBlackPoint(c);
            EXPECT_EQ(c, top) << black.y;
        }
        // The grid level next to the black point lands on it; a neutral colour
        // there becomes the black point itself.
        LutCoords level{0, 0, std::trunc(32 * bp.w) / 32};
        m.SimulateBlackPoint(level);
        EXPECT_NEAR(level.w, bp.w, 1e-12) << black.y;
        EXPECT_NEAR(level.u, bp.u, 1e-12);
        EXPECT_NEAR(level.v, bp.v, 1e-12);
        // Lightness order is kept.
        LutCoords a{0, 0, -0.5}, b{0, 0, 0.2};
        m.SimulateBlackPoint(a);
        m.SimulateBlackPoint(b);
        EXPECT_LT(a.w, b.w);
        // Simulated coordinates to XYZ: the same steps in sequence.
        LutCoords sim{0.1, 0.1, 0.0};
        const Xyz direct = m.SimulatedLutCoordsToXyz(sim);
        m.SimulateBlackPoint(sim);
        expectXyz(direct, m.LutCoordsToXyz(sim), 0);
    }
    // A media black as light as the white leaves nothing to compress: shown as is.
    m.setMediaBlack({2 * white.x, 2 * white.y, 2 * white.z});
    LutCoords c{0.2, -0.1, -0.4};
    m.SimulateBlackPoint(c);
    EXPECT_EQ(c, (LutCoords{0.2, -0.1, -0.4}));
}

TEST(ColourModels, MonitorModelFromItsSettings) {
    ColourModels m;
    setDefaultMonitor(m);
    const RgbSpace& s = m.monitorSpace();
    expectXyz({s.primaries[0][0], s.primaries[1][0], s.primaries[2][0]}, kBt709Red, 0);
    expectXyz({s.primaries[0][2], s.primaries[1][2], s.primaries[2][2]}, kBt709Blue, 0);
    expectXyz(s.rgbWhite, {0.9505, 1.0, 1.089}, 1e-12);
    expectXyz(s.labWhite, ColourModels::kD50, 0);
    EXPECT_EQ(m.monitorModel().la, 80.0);
    EXPECT_EQ(m.monitorModel().flare, 0.01);
    EXPECT_EQ(m.monitorModel().xw, 0.95);

    // The white end of the table is not touched by the black simulation, so the
    // model's white comes out as the monitor's white (255 within a step, since the
    // monitor white is not exactly the primaries' sum).
    m.OutOfGamut = false;
    const Rgb white = m.JabToMonitorRgb({100, 0, 0});
    for (int v : {white.r, white.g, white.b}) EXPECT_GE(v, 254);
    // Compared with the input path, a colour keeps its look: each channel within
    // a few steps apart from the black simulation's lift in the shadows.
    for (const Rgb& rgb : {Rgb{200, 40, 40}, Rgb{40, 180, 60}, Rgb{128, 128, 128}, Rgb{230, 230, 60}}) {
        Jab jab = m.RgbToJab(rgb);
        const Rgb shown = m.JabToMonitorRgb(jab);
        EXPECT_NEAR(shown.r, rgb.r, 12) << rgb.r << " " << rgb.g << " " << rgb.b;
        EXPECT_NEAR(shown.g, rgb.g, 12);
        EXPECT_NEAR(shown.b, rgb.b, 12);
    }
    // Lightness at or below zero is raised first; bad numbers give a clipped colour.
    m.OutOfGamut = false;
    const Rgb dark = m.JabToMonitorRgb({-10, 0, 0});
    EXPECT_LE(dark.r + dark.g + dark.b, 60);
    m.OutOfGamut = false;
    const Rgb bad = m.JabToMonitorRgb({50, kNan, kInf});
    EXPECT_TRUE(m.OutOfGamut);
    for (int v : {bad.r, bad.g, bad.b}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 255);
    }

    // An unusable setting changes nothing.
    const CiecamModel before = m.monitorModel();
    EXPECT_THROW(m.SetMonitorModel(kBt709Red, kBt709Green, kBt709Blue, {2.2, 2.2, 2.2}, {0, 0, 0}, {0, 0, 0},
                                   80.0, 0.01),
                 ColourAssertion);
    EXPECT_EQ(m.monitorModel().aw, before.aw);
    EXPECT_EQ(m.monitorSpace().modelWhite, (Xyz{0.95, 1.0, 1.089}));
}

TEST(ColourModels, ReinitModelsTakesTheMediaWhite) {
    ColourModels m;
    const CiecamModel labBefore = m.labModel();
    // Stored, not used until the models are re-initialised; normalised to Y = 1.
    m.setMediaWhite({1.8, 2.0, 1.6});
    EXPECT_EQ(m.labModel().xw, labBefore.xw);
    m.ReinitModels();
    EXPECT_DOUBLE_EQ(m.labModel().xw, 0.9);
    EXPECT_DOUBLE_EQ(m.labModel().yw, 1.0);
    EXPECT_DOUBLE_EQ(m.labModel().zw, 0.8);
    expectXyz(JabToXyz(m.labModel(), {100, 0, 0}), m.w2(), 0);
    // The input model and its black do not depend on it.
    expectJab(m.inputBlack(), m.RgbToJab(0, 0, 0), 0);

    // A media white without luminance cannot be normalised: refused, nothing changes.
    const CiecamModel labNow = m.labModel();
    const Xyz w2Now = m.w2();
    for (const Xyz& bad : {Xyz{0.9, 0.0, 0.8}, Xyz{0.9, -1.0, 0.8}, Xyz{kNan, 1, 1}}) {
        m.setMediaWhite(bad);
        EXPECT_THROW(m.ReinitModels(), ColourAssertion);
        EXPECT_EQ(m.labModel().xw, labNow.xw);
        EXPECT_EQ(m.w2(), w2Now);
    }

    // InitColourSpaces brings back the start values.
    m.setLabWhite({0.9505, 1.0, 1.089});
    m.InitColourSpaces();
    EXPECT_EQ(m.mediaWhite(), ColourModels::kDefaultMediaWhite);
    EXPECT_EQ(m.mediaBlack(), (Xyz{0, 0, 0}));
    EXPECT_EQ(m.labWhite(), ColourModels::kDefaultMediaWhite);
    EXPECT_EQ(m.labModel().zw, 0.8867);
}

TEST(ColourModels, LabWhiteCanBeSwapped) {
    // The soft-proof renders swap the L*a*b* white for a while.
    ColourModels m;
    const Xyz rgbWhite = m.inputSpace().rgbWhite;
    m.setLabWhite(rgbWhite);
    const Lab w = m.RgbToLab({255, 255, 255});
    EXPECT_NEAR(w.l, 100, 1e-12);
    EXPECT_NEAR(w.a, 0, 1e-12);
    EXPECT_NEAR(w.b, 0, 1e-12);
    // LabToJab keeps (L 100, 0, 0) neutral whatever the L*a*b* white.
    expectJab(m.LabToJab({100, 0, 0}), {100, 0, 0}, 1e-9);
}

TEST(ColourModels, StartUpState) {
    // Until the monitor settings arrive the monitor model has the start-up
    // condition: D50, La 33, no flare.
    const ColourModels m;
    EXPECT_EQ(m.monitorModel().xw, 0.9642);
    EXPECT_EQ(m.monitorModel().la, 33.0);
    EXPECT_EQ(m.monitorModel().flare, 0.0);
    EXPECT_EQ(m.inputModel().la, 80.0);
    EXPECT_EQ(m.inputModel().flare, 0.01);
    EXPECT_EQ(m.labModel().xw, 0.968);
    EXPECT_FALSE(m.OutOfGamut);
}

}  // namespace
}  // namespace vz
