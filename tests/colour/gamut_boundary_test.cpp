/*
 * Checks a gamut boundary kept as a grid of 21 hue sectors by 21 elevation rings around J 50, in
 * which a cell holds the outermost colour found in its direction. The tests follow a boundary
 * through its life: reset to a sphere, samples added, points held to their sectors, gaps filled,
 * then queried, stored in an ini section, read back and smoothed. Expected values come from
 * geometry, since cells lie on spheres and repaired cells on chords between them. Each test builds
 * its own boundaries, so no state passes from one to another.
 */
#include "colour/gamut_boundary.h"

#include <gtest/gtest.h>
#include <functional>
#include <cmath>

#include "colour/gamut_boundary_query.h"
#include "colour/gamut_boundary_smoothing.h"
#include "colour/gamut_boundary_storage.h"
#include "platform/base64.h"

namespace vz {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr int kHues = GamutBoundary::kHueSectors, kRings = GamutBoundary::kElevationSectors;

// A stand-in for the input conversion: the RGB cube turned so that its grey axis
// is the J axis, then pushed out onto a sphere of radius 40 about (J 50, 0, 0).
// Black lands at J 10, white at J 90.
GamutPoint sphereRgb(int r, int g, int b) {
    // Moves the middle of the cube to the origin, so that dividing by n leaves a pure direction.
    double x = r / 255.0 - 0.5, y = g / 255.0 - 0.5, z = b / 255.0 - 0.5;
    double n = std::sqrt(x * x + y * y + z * z);
    if (n == 0) return {50, 0, 0};
    x /= n, y /= n, z /= n;
    // The three combinations are perpendicular unit vectors, so the turn keeps lengths and each
    // result is exactly 40 from (50, 0, 0). Pure red gives about (36.7, 32.7, 18.9), and the
    // squares of the offsets, 178 + 1067 + 356, add up to 1600.
    return {50 + 40 * (x + y + z) / std::sqrt(3.0), 40 * (x - y) / std::sqrt(2.0), 40 * (x + y - 2 * z) / std::sqrt(6.0)};
}

// Works the radius out from the point and not from the stored r, because the two can differ:
// ConstrainCell moves the point and leaves the stored fields alone.
double radiusOf(const GamutCell& cell) { return polarOf(cell.point()).r; }

TEST(GamutBoundary, ResetPutsEveryCellAtItsCentreDirection) {
    GamutBoundary gbd;
    // The value returned is the lowest J of the sphere, 50 - 12.
    EXPECT_EQ(ResetBoundary(gbd, 12.0), 38.0);
    for (int i : {0, 7, 20}) {
        for (int j : {0, 10, 20}) {
            const GamutCell& cell = gbd.cell(i, j);
            GamutPolar p = polarOf(cell.point());
            EXPECT_NEAR(p.r, 12.0, 1e-5);
            EXPECT_NEAR(p.theta, (j + 0.5) * kPi / 21 - kPi / 2, 1e-5);
            // The remainder folds the difference into -pi..pi, so a hue given as negative or as
            // nearly a full turn compares equal.
            EXPECT_NEAR(std::remainder(p.alpha - (i + 0.5) * 2 * kPi / 21, 2 * kPi), 0.0, 1e-5);
            EXPECT_EQ(cell.count, 0);
        }
    }
}

TEST(GamutBoundary, AddSampleKeepsTheFarthestSampleOfItsCell) {
    GamutBoundary gbd;
    ResetBoundary(gbd, 5.0);
    // The chroma is hypot(0.3, 0.3) = 0.42. So near the grey axis the hue means nothing, and the
    // sample must not claim a sector.
    AddSample(gbd, 50, 0.3, 0.3);            // chroma below 0.5
    AddSample(gbd, NAN, 30, 30);             // not a number
    AddSample(gbd, 50, INFINITY, 1);         // not finite
    for (int i = 0; i < kHues; ++i)
        for (int j = 0; j < kRings; ++j) ASSERT_EQ(gbd.cell(i, j).count, 0) << i << "," << j;

    // Hue 0.1 rad, elevation 0: sector (0, 10). r 10, then r 8, then r 12.
    auto at = [](double r, double alpha, double theta) { return pointOf(alpha, theta, r); };
    for (double r : {10.0, 8.0}) {
        GamutPoint p = at(r, 0.1, 0.0);
        AddSample(gbd, p.j, p.ac, p.bc);
    }
    // The count rises only when a sample takes over the cell: the one at 8 lies inside the one at
    // 10 and leaves no trace.
    EXPECT_EQ(gbd.cell(0, 10).count, 1);
    EXPECT_NEAR(radiusOf(gbd.cell(0, 10)), 10.0, 1e-5);
    // Still the same cell: a sector is 0.299 rad wide, and ring 10 reaches 0.075 rad to either
    // side of elevation 0.
    GamutPoint p = at(12, 0.2, 0.05);
    AddSample(gbd, p.j, p.ac, p.bc);
    EXPECT_EQ(gbd.cell(0, 10).count, 2);
    EXPECT_NEAR(gbd.cell(0, 10).r, 12.0, 1e-5);

    // Sector edges: negative hues wrap to the last sector, the poles go to 0 and 20.
    struct Case {
        double alpha, theta;
        int i, j;
    };
    // A count of 1 needs a cell no earlier sample has hit, so the five cases land in five
    // different cells. Hue -0.1 is 6.183 after wrapping, and 6.183 / 0.2992 = 20.7 gives sector
    // 20. Elevation 0.3 gives (0.3 + 1.571) / 0.1496 = 12.5, ring 12.
    for (Case c : {Case{-0.1, 0.0, 20, 10}, Case{2 * kPi / 21 + 1e-6, 0.0, 1, 10}, Case{1.0, -kPi / 2 + 0.05, 3, 0},
                   Case{1.0, kPi / 2 - 0.05, 3, 20}, Case{kPi, 0.3, 10, 12}}) {
        // At radius 60 the samples 0.05 rad from a pole still have a chroma of about 3, enough not
        // to be dropped as neutral.
        GamutPoint q = at(60, c.alpha, c.theta);
        AddSample(gbd, q.j, q.ac, q.bc);
        EXPECT_EQ(gbd.cell(c.i, c.j).count, 1) << c.alpha << " " << c.theta;
    }
}

TEST(GamutBoundary, ConstrainCellMovesThePointIntoItsSector) {
    GamutBoundary gbd;
    ResetBoundary(gbd, 20.0);
    const double step = 2 * kPi / 21;
    struct Case {
        int i, j;
        GamutPoint point;
        double alpha, theta, r;  // expected afterwards
    };
    // A hue outside its sector goes to the edge it overran. Sector 3 spans 0.898 to 1.197, so 1.6
    // becomes 1.197 and 0.1 becomes 0.898. In the last sector 0.05 has to be seen as just past 2
    // pi; taken as a small hue it would go to the start, 20 * step. Elevation 0.9 is cut to the
    // top of ring 10, 0.075, with the hue kept.
    for (Case c : {
             Case{3, 10, pointOf(1.6, 0.0, 20), 4 * step, 0.0, 20},        // hue beyond the sector end
             Case{3, 10, pointOf(0.1, 0.0, 20), 3 * step, 0.0, 20},        // hue before the start
             Case{20, 10, pointOf(0.05, 0.0, 20), 2 * kPi, 0.0, 20},       // just past 2 pi in the last sector
             Case{5, 10, pointOf(5 * step + 0.1, 0.9, 20), 5 * step + 0.1, 11 * kPi / 21 - kPi / 2, 20},
             Case{5, 10, {50, 0.1, 0.1}, 5 * step, 0.0, 0.5},              // radius at least 0.5
         }) {
        GamutCell& cell = gbd.cell(c.i, c.j);
        cell.setPoint(c.point);
        // Read after setPoint, so the comparison below covers ConstrainCell alone.
        float storedR = cell.r;
        ConstrainCell(gbd, c.i, c.j);
        GamutPolar p = polarOf(cell.point());
        SCOPED_TRACE(::testing::Message() << c.i << "," << c.j);
        EXPECT_NEAR(std::remainder(p.alpha - c.alpha, 2 * kPi), 0.0, 1e-5);
        EXPECT_NEAR(p.theta, c.theta, 1e-5);
        EXPECT_NEAR(p.r, c.r, 1e-5);
        EXPECT_EQ(cell.r, storedR);  // the stored polar fields stay
    }
    GamutPoint before = gbd.cell(0, 0).point();
    ConstrainCell(gbd, 0, 21);  // outside the rings: nothing
    ConstrainCell(gbd, 0, -1);
    EXPECT_EQ(gbd.cell(0, 0).point().j, before.j);
}

TEST(GamutBoundary, BuildingFromTheRgbCubeFillsEveryCellOnTheGamut) {
    GamutBoundary gbd;
    // The result is the J of black, 50 - 40, which callers can pass on as the dark end of the
    // gamut.
    EXPECT_NEAR(BuildSourceBoundary(gbd, sphereRgb), 10.0, 1e-9);
    for (int i = 0; i < kHues; ++i) {
        for (int j = 0; j < kRings; ++j) {
            const GamutCell& cell = gbd.cell(i, j);
            ASSERT_GT(cell.count, 0) << i << "," << j;
            // Samples lie on the sphere; filled cells on chords between them.
            EXPECT_LE(radiusOf(cell), 40.0 + 1e-3);
            // A chord across an angle a dips to 40 * cos(a / 2), so 34 allows chords of up to
            // about 63 degrees, between three and four sectors.
            EXPECT_GE(radiusOf(cell), 34.0) << i << "," << j;
        }
    }
}

TEST(GamutBoundary, FillsBridgeGapsOfUpToSixCellsOnly) {
    GamutBoundary gbd;
    ResetBoundary(gbd, 5.0);
    // Ring 10: cells 0 and 4 filled at radius 30 (hue gap of three cells), and a
    // lone cell 12 with no filled neighbour within six.
    for (int i : {0, 4, 12}) {
        GamutPoint p = pointOf(GamutBoundary::hueCentre(i), 0.0, 30.0);
        AddSample(gbd, p.j, p.ac, p.bc);
    }
    FillAlongHue(gbd, 10);
    const double step = 2 * kPi / 21;
    // The chord joins hues 0.5 and 4.5 steps at radius 30, so it comes closest at the centre of
    // cell 2: 30 * cos(2 * step) = 24.8. Cells 1 and 3 look at it one step aslant and see 24.8 /
    // cos(step) = 25.9.
    for (int i = 1; i <= 3; ++i) {
        const GamutCell& cell = gbd.cell(i, 10);
        EXPECT_EQ(cell.count, 1);
        GamutPolar p = polarOf(cell.point());
        EXPECT_GE(p.alpha, i * step - 1e-6);
        EXPECT_LE(p.alpha, (i + 1) * step + 1e-6);
        // On the chord from cell 0 to cell 4, seen at the cell's centre hue.
        EXPECT_NEAR(p.r, 30 * std::cos(2 * step) / std::cos((i - 2) * step), 1e-3) << i;
    }
    // Cells 5 to 11 make a gap of seven, and 13 to 20, closed round the circle by cell 0, one of
    // eight. Both exceed six and stay empty.
    for (int i : {5, 11, 13, 20}) EXPECT_EQ(gbd.cell(i, 10).count, 0) << i;

    // Along elevation, the white pole closes the top of slice 2.
    GamutBoundary slice;
    ResetBoundary(slice, 5.0);
    GamutPoint p = pointOf(GamutBoundary::hueCentre(2), GamutBoundary::elevationCentre(16), 30.0);
    AddSample(slice, p.j, p.ac, p.bc);
    // The only filled ring is 16, at J 73.5. The four rings above it are bridged to the pole at J
    // 100, while the sixteen below are too many to bridge to the lower one.
    FillAlongElevation(slice, 2, 10.0, 100.0);
    for (int j = 17; j <= 20; ++j) {
        EXPECT_EQ(slice.cell(2, j).count, 1) << j;
        EXPECT_GE(slice.cell(2, j).j, p.j - 1e-3);
        EXPECT_LE(slice.cell(2, j).j, 100.0);
    }
    for (int j = 0; j < 16; ++j) EXPECT_EQ(slice.cell(2, j).count, 0) << j;
}

TEST(GamutBoundary, FillsReportCellsThatAreNotNumbers) {
    GamutBoundary gbd;
    ResetBoundary(gbd, 5.0);
    // Marking cells 0 and 2 as filled makes cell 1 a gap that the fill must bridge, with a chord
    // that ends in a point that is not a number.
    gbd.cell(0, 10).count = 1;
    gbd.cell(2, 10).count = 1;
    gbd.cell(2, 10).setPoint({NAN, NAN, NAN});
    try {
        FillAlongHue(gbd, 10);
        ADD_FAILURE() << "no error";
    } catch (const GamutBoundaryError& e) {
        EXPECT_STREQ(e.what(), "Assertion failure");
        EXPECT_EQ(e.kind(), GamutBoundaryError::Kind::AssertionFailure);
    }
}

// A boundary whose cells sit on the sphere of `radius` in their centre directions.
GamutBoundary sphere(double radius) {
    // All counts stay 0 here. Queries, smoothing and storage still work on such a boundary, since
    // they go by the points and not by the counts.
    GamutBoundary gbd;
    ResetBoundary(gbd, radius);
    return gbd;
}

TEST(GamutBoundaryQuery, PointsAndDistancesOnASphere) {
    GamutBoundary gbd = sphere(30.0);
    for (double hue : {0.0, 0.4, 2.0, 3.3, 5.0, 6.2, -1.0}) {
        SCOPED_TRACE(hue);
        GamutPoint p = BoundaryPointAtHue(gbd, 10, hue);
        // This is the distance of the point from the plane through the grey axis at that hue. The
        // plane also holds the opposite hue, which the next check rules out.
        EXPECT_LT(std::abs(-std::sin(hue) * p.ac + std::cos(hue) * p.bc), 0.1);  // in the hue plane
        EXPECT_GT(std::cos(hue) * p.ac + std::sin(hue) * p.bc, 0.0);            // on its side
        EXPECT_NEAR(std::hypot(p.ac, p.bc), 30.0, 1.0);
        EXPECT_NEAR(MaxChromaAtHue(gbd, hue), 30.0, 1.0);
        for (double theta : {-1.2, -0.5, 0.0, 0.7, 1.3}) {
            // The surface between cells is flat and so dips below the sphere: halfway between two
            // hue centres it is at 30 * cos(pi / 21) = 29.7. The tolerance of 1 covers this.
            EXPECT_NEAR(DistanceToBoundary(gbd, 20.0, 50.0, 10.0, theta, hue), 30.0, 1.0) << theta;
            EXPECT_NEAR(BoundaryRadius(gbd, 20.0, 10.0, theta, hue, 20.0), 30.0, 1.0) << theta;
        }
    }
    // Almost neutral directions answer with the poles.
    struct Case {
        double r, theta, centreJ, expected;
    };
    // Upwards the answer is the way to J 100: 50 from J 50 and 60 from J 40. Downwards it is the
    // way to the black J of 20, so 50 - 20 = 30. Level directions with r of 1 or less give 0.
    for (Case c : {Case{10, kPi / 2, 50, 50.0}, Case{30, -kPi / 2, 50, 30.0}, Case{10, kPi / 2 - 0.001, 40, 60.0},
                   Case{0.1, 0.0, 50, 0.0}, Case{1.0, 0.0, 50.1, 0.0}})
        EXPECT_DOUBLE_EQ(DistanceToBoundary(gbd, 20.0, c.centreJ, c.r, c.theta, 1.0), c.expected) << c.r;
    EXPECT_EQ(BoundaryRadius(gbd, 20.0, 10.0, kPi / 2, 1.0, 26.0), 50.0);
    // The lower pole is taken from the last argument, 50 - 26 = 24; the 20 given earlier would
    // have made it 30.
    EXPECT_EQ(BoundaryRadius(gbd, 20.0, 10.0, -kPi / 2, 1.0, 26.0), 24.0);

    // A boundary collapsed to the centre: a ray from below it meets nothing.
    GamutBoundary collapsed = sphere(0.0);
    // All cells sit at J 50 and the ray runs level at J 20, so they never meet. The answer for a
    // miss is -1, which callers must tell apart from a distance.
    EXPECT_EQ(DistanceToBoundary(collapsed, 50.0, 20.0, 30.0, 0.0, 1.0), -1.0);
    // Not-a-number directions give an answer, not a fault.
    EXPECT_FALSE(std::isnan(BoundaryRadius(gbd, 20.0, NAN, NAN, NAN, 20.0)));
    EXPECT_TRUE(std::isfinite(DistanceToBoundary(gbd, 20.0, 50.0, 10.0, 0.5, NAN)));
    EXPECT_EQ(DistanceToBoundary(gbd, 20.0, 50.0, NAN, 0.5, 1.0), -1.0);
}

TEST(GamutBoundaryStorage, WriteThenReadReturnsEveryPoint) {
    GamutBoundary gbd;
    BuildSourceBoundary(gbd, sphereRgb);
    auto ini = IniFile::fromText("[Profile Info]\nProfile_Desc=x\n");
    WriteBoundary(gbd, 23.5, ini);

    // The block is 20 leading bytes and 12 for each of the 441 cells, 5312 in all: 118 full lines
    // and 2 bytes over. The lower-case names also show that lookups ignore case.
    EXPECT_EQ(ini.readInteger("gbd", "count", 0), 119);  // 5312 bytes in 45-byte lines
    EXPECT_EQ(ini.readString("GBD", "0", "").size(), 60u);
    std::string last = ini.readString("GBD", "118", "");
    EXPECT_EQ(last.size(), 4u);  // the last 2 bytes: three characters and one '='
    EXPECT_EQ(last.find('='), 3u);
    EXPECT_EQ(ini.readString("GBD", "0", "").substr(0, 8), "FAAAABQA");  // 20, 20

    GamutBoundary back;
    // 23.5 differs from the 10 that this boundary was built with, so getting it back proves that
    // the written value is what returns.
    EXPECT_FLOAT_EQ(float(ReadBoundary(back, ini)), 23.5f);
    for (int i = 0; i < kHues; ++i) {
        for (int j = 0; j < kRings; ++j) {
            const GamutCell &a = gbd.cell(i, j), &b = back.cell(i, j);
            ASSERT_NEAR(a.j, b.j, 1e-4) << i << "," << j;
            ASSERT_NEAR(a.ac, b.ac, 1e-4);
            ASSERT_NEAR(a.bc, b.bc, 1e-4);
            // Counts do not survive storage: a cell that was read has 1, however many samples
            // shaped it.
            ASSERT_EQ(b.count, 1);
        }
    }
    EXPECT_NE(ini.text().find("[GBD]\nCOUNT=119\n0=FAAAABQA"), std::string::npos);
}

// A profile holding `gbd`, with `edit` applied to its GBD section afterwards.
template <class Edit>
IniFile profileWith(const GamutBoundary& gbd, Edit edit) {
    auto ini = IniFile::fromText("");
    WriteBoundary(gbd, 30.0, ini);
    edit(ini);
    return ini;
}

TEST(GamutBoundaryStorage, MissingSectionLeavesTheRadiusFiveSphere) {
    GamutBoundary gbd = sphere(30);
    auto ini = IniFile::fromText("[Other]\nCOUNT=5\n");
    // Without a section the answer is the default J of 50. The boundary starts at radius 30, so
    // finding 5 below shows that reading resets it first.
    EXPECT_EQ(ReadBoundary(gbd, ini), 50.0);
    EXPECT_NEAR(radiusOf(gbd.cell(4, 4)), 5.0, 1e-5);
    EXPECT_EQ(gbd.cell(4, 4).count, 0);
}

TEST(GamutBoundaryStorage, DamagedSectionsFailWithTheirReason) {
    GamutBoundary good = sphere(30);
    std::vector<uint8_t> wrongSize = encodeBoundary(good, 30.0);
    wrongSize[0] = 21;
    std::vector<uint8_t> notANumber = encodeBoundary(good, 30.0);
    // The floats are stored low byte first, so these are the top two bytes of the first float of
    // cell 100. With 0x7FC0 on top it is not a number whatever the lower two bytes hold.
    notANumber[20 + 12 * 100 + 3] = 0x7F, notANumber[20 + 12 * 100 + 2] = 0xC0;
    auto replaceBlock = [](const std::vector<uint8_t>& block) {
        // The edit carries its own copy of the block. COUNT can stay as it is, because a changed
        // block of the same length fills the same line keys.
        return [block](IniFile& ini) {
            auto lines = encodeBase64Lines(block);
            for (std::size_t n = 0; n < lines.size(); ++n) ini.writeString("GBD", std::to_string(n), lines[n]);
        };
    };
    using Kind = GamutBoundaryError::Kind;
    struct Case {
        const char* name;
        std::function<void(IniFile&)> edit;
        Kind kind;
    };
    // Each case spoils one thing in a good section. The truncated line keeps 57 characters, not a
    // multiple of four, so it is no complete base64. A count of 100 yields 4500 bytes where 5312
    // are needed.
    const Case cases[] = {
        {"first integer 21", replaceBlock(wrongSize), Kind::WrongSize},
        {"missing line", [](IniFile& ini) { ini.deleteKey("GBD", "7"); }, Kind::Damaged},
        {"empty line", [](IniFile& ini) { ini.writeString("GBD", "7", ""); }, Kind::Damaged},
        {"not base64", [](IniFile& ini) { ini.writeString("GBD", "3", std::string(60, '*')); }, Kind::Damaged},
        {"truncated line", [](IniFile& ini) { ini.writeString("GBD", "3", ini.readString("GBD", "3", "").substr(0, 57)); },
         Kind::Damaged},
        {"too few lines", [](IniFile& ini) { ini.writeInteger("GBD", "COUNT", 100); }, Kind::Damaged},
        {"negative count", [](IniFile& ini) { ini.writeInteger("GBD", "COUNT", -5); }, Kind::Damaged},
        {"count not a number", [](IniFile& ini) { ini.writeString("GBD", "COUNT", "lots"); }, Kind::Damaged},
        {"cell not a number", replaceBlock(notANumber), Kind::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ini = profileWith(good, c.edit);
        GamutBoundary gbd = sphere(30);
        try {
            ReadBoundary(gbd, ini);
            ADD_FAILURE() << "accepted";
        } catch (const GamutBoundaryError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            if (c.kind == Kind::WrongSize) {
                // Only this kind has its exact wording checked; the damaged cases may word their
                // reasons freely.
                EXPECT_STREQ(e.what(), "GAMUT NVAL WRONG SIZE");
            }
        }
        EXPECT_NEAR(radiusOf(gbd.cell(3, 3)), 5.0, 1e-5);  // the reset sphere, never half a block
    }
}

TEST(GamutBoundaryStorage, AbsurdCountsAndExtraLinesCostNothing) {
    GamutBoundary good = sphere(30);
    // Both texts are the same number, so a count in hexadecimal has to be understood too.
    for (const char* count : {"2147483647", "0x7FFFFFFF"}) {
        auto ini = profileWith(good, [&](IniFile& f) {
            f.writeString("GBD", "COUNT", count);
            // The good block ends with key 118, so the extra lines start right behind it. Reading
            // must stop once the block is complete, as decoding even one of them would fail.
            for (int n = 119; n < 20000; ++n) f.writeString("GBD", std::to_string(n), "garbage*");
            f.writeString("GBD", "0119", "*");  // not a line key
        });
        GamutBoundary gbd;
        EXPECT_EQ(ReadBoundary(gbd, ini), 30.0) << count;
        EXPECT_NEAR(radiusOf(gbd.cell(8, 8)), 30.0, 1e-4);
    }
}

TEST(GamutBoundarySmoothing, DentsAreStraightenedAndSmoothRingsLeftAlone) {
    GamutBoundary gbd = sphere(30);
    GamutBoundary untouched = gbd;
    // This runs before the dent is made: a pass that finds nothing to straighten returns false and
    // must leave the ring in place.
    EXPECT_FALSE(SmoothAlongHue(gbd, 10, -4.0));  // no turn is below -4 radians
    EXPECT_FALSE(SmoothAlongElevation(gbd, 3, -4.0, 20.0));
    for (int i = 0; i < kHues; ++i) EXPECT_NEAR(radiusOf(gbd.cell(i, 10)), radiusOf(untouched.cell(i, 10)), 1e-4);

    // A dent in ring 10 turns inwards, so a minimum angle of 0 straightens it.
    GamutCell& dent = gbd.cell(5, 10);
    dent.setPoint(pointOf(GamutBoundary::hueCentre(5), 0.0, 15.0));
    EXPECT_TRUE(SmoothAlongHue(gbd, 10, 0.0));
    // The dented cell is moved out to the chord between its neighbours, one step away on either
    // side: 30 * cos(2 * pi / 21) = 28.7, up from 15.
    EXPECT_NEAR(radiusOf(gbd.cell(5, 10)), 30 * std::cos(2 * kPi / 21), 0.05);
    for (int i : {0, 3, 7, 15}) EXPECT_NEAR(radiusOf(gbd.cell(i, 10)), 30.0, 1e-3) << i;

    // The same along a slice of equal hue.
    gbd.cell(5, 8).setPoint(pointOf(GamutBoundary::hueCentre(5), GamutBoundary::elevationCentre(8), 12.0));
    EXPECT_TRUE(SmoothAlongElevation(gbd, 5, 0.0, 20.0));
    // Rings are half as far apart as hue sectors, so the chord lies higher here, at about 30 *
    // cos(pi / 21) = 29.7.
    EXPECT_GT(radiusOf(gbd.cell(5, 8)), 28.0);
    EXPECT_NEAR(radiusOf(gbd.cell(5, 14)), 30.0, 1e-3);
}

}  // namespace
}  // namespace vz
