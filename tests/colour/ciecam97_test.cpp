// The CIECAM97 model: values worked from the formulas, round trips per viewing
// condition, the white and the black, and inputs the model must survive.
#include "colour/ciecam97.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "colour/colour_assertion.h"

namespace vz {
namespace {

constexpr Xyz kD50{0.9642, 1.0, 0.8249};
constexpr Xyz kInputWhite{0.95, 1.0, 1.09};
constexpr Xyz kMediaWhite{0.968, 1.0, 0.8867};

struct Condition {
    std::string name;
    int32_t surround;
    Xyz white;
    double flare, la, yb;
};

// The conditions the engine builds, and the other surrounds.
const std::vector<Condition>& conditions() {
    static const std::vector<Condition> list = {
        {"startup", kSurroundAverage, kD50, 0.0, 33.0, 0.2},
        {"input", kSurroundAverage, kInputWhite, 0.01, 80.0, 0.2},
        {"lab", kSurroundAverage, kMediaWhite, 0.01, 80.0, 0.2},
        {"dark", kSurroundDark, kD50, 0.02, 200.0, 0.1},
        {"dim", kSurroundDim, {0.98, 1.0, 1.18}, 0.0, 10.0, 0.2},
        {"cutsheet", kSurroundCutSheet, kInputWhite, 0.05, 500.0, 0.001},
    };
    return list;
}

CiecamModel build(const Condition& c) {
    CiecamModel m;
    InitModel(m, c.surround, c.white, c.white, c.flare, c.la, c.yb);
    return m;
}

// Ordinary colours: mixtures of the BT.709 primaries, scaled to the white.
std::vector<Xyz> ordinaryColours(const Xyz& white) {
    static const double p[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
    std::vector<Xyz> out;
    const double levels[] = {0.02, 0.1, 0.3, 0.6, 1.0};
    for (double r : levels)
        for (double g : levels)
            for (double b : levels) {
                const double lin[3] = {r, g, b};
                double x[3];
                for (int i = 0; i < 3; ++i) x[i] = p[i][0] * lin[0] + p[i][1] * lin[1] + p[i][2] * lin[2];
                out.push_back({x[0] * white.x / 0.9505, x[1] * white.y, x[2] * white.z / 1.089});
            }
    return out;
}

TEST(HueEccentricity, InterpolatesBetweenTheTablePoints) {
    const struct {
        double hue, e;
    } cases[] = {
        {0.0, 0.8565},
        {20.14, 0.8},
        {55.07, 0.75},  // half way from 20.14 to 90
        {90.0, 0.7},
        {164.25, 1.0},
        {237.53, 1.2},
        {300.0, 1.2 + (0.8565 - 1.2) * (300.0 - 237.53) / (360.0 - 237.53)},
        {360.0, 0.8565},
    };
    for (const auto& c : cases) EXPECT_NEAR(HueEccentricity(c.hue), c.e, 1e-12) << c.hue;
    EXPECT_TRUE(std::isnan(HueEccentricity(std::nan(""))));  // no walk off the table
}

// Expected values are the formulas worked through independently (a plain
// transcription with a power function at every step), to 1e-9.
TEST(XyzToJab, MatchesValuesWorkedFromTheFormulas) {
    const struct {
        int condition;
        Xyz xyz;
        Jab jab;
    } cases[] = {
        {1, {0.475, 0.5, 0.545}, {68.43741884247888, -0.5169924534788304, -0.31078404340076604}},
        {1, {0.3, 0.2, 0.1}, {42.64636631095363, 89.06104426925573, 37.90933324251772}},
        {0, {0.4821, 0.5, 0.41245}, {66.79206229400285, -0.4984072835858018, 1.2040589156768104}},
        {3, {0.3, 0.2, 0.1}, {56.96531667223679, 67.76165996326863, 21.722510826810083}},
        {3, {0.02, 0.01, 0.08}, {22.25532383012637, 11.99243629019746, -71.53589483807139}},
        // far outside the real colours the saturation denominator is floored
        {1, {100, 0, 0}, {107.98800073978792, 33109.58404838215, 734.7405926835374}},
    };
    for (const auto& c : cases) {
        const Jab got = XyzToJab(build(conditions()[c.condition]), c.xyz);
        EXPECT_NEAR(got.j, c.jab.j, 1e-9 * std::fmax(1.0, std::fabs(c.jab.j))) << conditions()[c.condition].name;
        EXPECT_NEAR(got.ac, c.jab.ac, 1e-9 * std::fmax(1.0, std::fabs(c.jab.ac))) << conditions()[c.condition].name;
        EXPECT_NEAR(got.bc, c.jab.bc, 1e-9 * std::fmax(1.0, std::fabs(c.jab.bc))) << conditions()[c.condition].name;
        // and the inverse takes the floor into account
        const Xyz back = JabToXyz(build(conditions()[c.condition]), got);
        EXPECT_NEAR(back.x, c.xyz.x, 1e-9 * std::fmax(1.0, c.xyz.x));
        EXPECT_NEAR(back.y, c.xyz.y, 1e-9);
        EXPECT_NEAR(back.z, c.xyz.z, 1e-9);
    }
}

TEST(JabToXyz, MatchesValuesWorkedFromTheFormulas) {
    const struct {
        int condition;
        Jab jab;
        Xyz xyz;
    } cases[] = {
        {1, {50, 20, -10}, {0.3099520533616984, 0.2877551974623668, 0.3680601078599268}},
        {3, {60, -30, 25}, {0.19746848821596194, 0.25950180665261574, 0.12469899019308078}},
    };
    for (const auto& c : cases) {
        const Xyz got = JabToXyz(build(conditions()[c.condition]), c.jab);
        EXPECT_NEAR(got.x, c.xyz.x, 1e-12);
        EXPECT_NEAR(got.y, c.xyz.y, 1e-12);
        EXPECT_NEAR(got.z, c.xyz.z, 1e-12);
    }
}

TEST(CiecamModel, TheWhiteMapsToLightness100AndBack) {
    for (const auto& c : conditions()) {
        const CiecamModel m = build(c);
        const Jab w = XyzToJab(m, c.white);
        EXPECT_NEAR(w.j, 100.0, 1e-10) << c.name;
        const Xyz back = JabToXyz(m, w);
        EXPECT_NEAR(back.x, c.white.x, 1e-10) << c.name;
        EXPECT_NEAR(back.y, c.white.y, 1e-10) << c.name;
        EXPECT_NEAR(back.z, c.white.z, 1e-10) << c.name;
    }
}

TEST(CiecamModel, InverseUndoesForwardOverOrdinaryColours) {
    for (const auto& c : conditions()) {
        const CiecamModel m = build(c);
        for (const Xyz& x : ordinaryColours(c.white)) {
            const Jab jab = XyzToJab(m, x);
            const Xyz back = JabToXyz(m, jab);
            EXPECT_NEAR(back.x, x.x, 1e-9) << c.name << " J " << jab.j << " ac " << jab.ac << " bc " << jab.bc;
            EXPECT_NEAR(back.y, x.y, 1e-9) << c.name;
            EXPECT_NEAR(back.z, x.z, 1e-9) << c.name;
        }
        // And the other way round, over a grid of (J, ac, bc), for the points that
        // are real colours (no negative tristimulus value); far outside, forward
        // and inverse treat the saturation floor differently by design.
        int real = 0, all = 0;
        for (double j : {10.0, 40.0, 75.0, 95.0})
            for (double ac : {-30.0, -5.0, 0.0, 12.0, 40.0})
                for (double bc : {-30.0, 0.0, 7.0, 35.0}) {
                    ++all;
                    const Xyz x = JabToXyz(m, {j, ac, bc});
                    if (x.x < 0 || x.y < 0 || x.z < 0) continue;
                    ++real;
                    const Jab back = XyzToJab(m, x);
                    EXPECT_NEAR(back.j, j, 1e-8) << c.name;
                    EXPECT_NEAR(back.ac, ac, 1e-8) << c.name << " J " << j << " ac " << ac << " bc " << bc;
                    EXPECT_NEAR(back.bc, bc, 1e-8) << c.name;
                }
        EXPECT_GE(real, all / 2) << c.name;
    }
}

TEST(CiecamModel, NeutralGreysAreAchromaticUnderFullAdaptation) {
    // A very bright field makes the adaptation complete (D -> 1); a grey of the
    // white's chromaticity then has no chroma, with flare or without, apart from
    // a trace from the first row of the adapted-to-HPE matrix summing to 1.00001.
    for (double flare : {0.0, 0.03}) {
        CiecamModel m;
        InitModel(m, kSurroundAverage, kD50, kD50, flare, 1e7, 0.2);
        for (double k : {0.01, 0.2, 0.5, 1.0}) {
            const Jab g = XyzToJab(m, {k * kD50.x, k * kD50.y, k * kD50.z});
            EXPECT_LT(std::hypot(g.ac, g.bc), 0.01) << k;
        }
    }
}

TEST(CiecamModel, BlackWithoutFlareHasNoLightnessOrChroma) {
    const Jab black = XyzToJab(build(conditions()[0]), {0, 0, 0});
    EXPECT_NEAR(black.j, 0.0, 1e-9);
    EXPECT_NEAR(std::hypot(black.ac, black.bc), 0.0, 1e-9);
    // Flare lifts it above zero.
    EXPECT_GT(XyzToJab(build(conditions()[1]), {0, 0, 0}).j, 1.0);
}

TEST(JabToXyz, LightnessAtOrBelowZeroUsesTheFloor) {
    const CiecamModel m = build(conditions()[1]);
    const Xyz floor = JabToXyz(m, {0.01, 5, -5});  // j = 1e-4
    for (double j : {0.0, -20.0, -1e300}) {
        const Xyz x = JabToXyz(m, {j, 5, -5});
        EXPECT_DOUBLE_EQ(x.x, floor.x) << j;
        EXPECT_DOUBLE_EQ(x.y, floor.y) << j;
        EXPECT_DOUBLE_EQ(x.z, floor.z) << j;
    }
    EXPECT_TRUE(std::isfinite(floor.x) && std::isfinite(floor.y) && std::isfinite(floor.z));
}

TEST(XyzToJab, NegativeAndExtremeInputsGiveNumbers) {
    // Negative tristimulus values take the signed branches; where the saturation
    // denominator would reach zero or below, the floor keeps the power defined.
    const CiecamModel m = build(conditions()[1]);
    const Xyz cases[] = {{-0.1, -0.1, -0.1}, {-1, -1, -1}, {-5, 0.1, 0.2}, {0.5, -2, 0.5},
                         {0.2, 0.2, -3},     {20, 20, 20}, {1e6, 0, 0},   {0, 0, 1e6}};
    for (const Xyz& x : cases) {
        const Jab j = XyzToJab(m, x);
        EXPECT_TRUE(std::isfinite(j.j) && std::isfinite(j.ac) && std::isfinite(j.bc))
            << x.x << " " << x.y << " " << x.z << " -> " << j.j << " " << j.ac << " " << j.bc;
    }
    // Far outside: lightness is negative, the inverse still answers with numbers.
    EXPECT_LT(XyzToJab(m, {-1, -1, -1}).j, 0.0);
    for (const Jab& j : {Jab{100, 1e6, 0}, Jab{50, 0, -1e6}, Jab{1e6, 10, 10}, Jab{20, -400, 300}}) {
        const Xyz x = JabToXyz(m, j);
        EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.z)) << j.j << " " << j.ac;
    }
}

TEST(XyzToJab, NotANumberPropagatesWithoutHarm) {
    const CiecamModel m = build(conditions()[1]);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(XyzToJab(m, {nan, 0.5, 0.5}).j));
    EXPECT_TRUE(std::isnan(JabToXyz(m, {50, nan, 0}).x));
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(std::isfinite(XyzToJab(m, {inf, inf, inf}).j));
}

TEST(InitModel, RefusesConditionsThatGiveNoModel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        Xyz white, flareWhite;
        double flare, la, yb;
    } cases[] = {
        {"white without luminance", {0.95, 0.0, 1.09}, kD50, 0.0, 80, 0.2},
        {"black white", {0, 0, 0}, kD50, 0.0, 80, 0.2},
        {"negative white", {-0.95, -1, -1.09}, kD50, 0.0, 80, 0.2},
        {"negative La", kD50, kD50, 0.0, -1, 0.2},
        {"no adapting luminance", kD50, kD50, 0.0, 0.0, 0.2},
        {"La not a number", kD50, kD50, 0.0, nan, 0.2},
        {"flare white without luminance", kD50, {0, 0, 0}, 0.01, 80, 0.2},
        {"flare cancels the white", kD50, kD50, -1.0, 80, 0.2},
    };
    for (const auto& c : cases) {
        CiecamModel m = build(conditions()[1]);
        const double awBefore = m.aw;
        try {
            InitModel(m, kSurroundAverage, c.white, c.flareWhite, c.flare, c.la, c.yb);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const ColourAssertion& e) {
            EXPECT_STREQ(e.what(), "Assertion failure") << c.name;
        }
        EXPECT_EQ(m.aw, awBefore) << c.name << ": the record was changed";
    }
    // Without flare the flare white does not matter, and a dim field is fine.
    CiecamModel m;
    EXPECT_NO_THROW(InitModel(m, kSurroundAverage, kD50, {0, 0, 0}, 0.0, 0.5, 0.0));
    EXPECT_NEAR(XyzToJab(m, kD50).j, 100.0, 1e-10);
    EXPECT_DOUBLE_EQ(m.yb, 0.005);  // the background floor
}

}  // namespace
}  // namespace vz
