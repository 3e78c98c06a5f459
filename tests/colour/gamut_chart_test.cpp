#include "colour/gamut_chart.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "colour/colour_engine.h"
#include "colour/gamut_boundary_storage.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

TEST(GamutChart, ShowsWhatThePrinterCannotReach) {
    test::TempFolder dir;
    // A printer gamut: a sphere of radius 30 around mid grey.
    GamutBoundary printer;
    ResetBoundary(printer, 30);
    std::filesystem::path profile = dir / "Sphere.icc";
    std::ofstream(profile) << "[Profile Info]\nProfile_Desc=Sphere\n";
    WriteBoundary(printer, 20, profile);
    ColourEngine engine(dir.path());
    engine.LoadProfile(profile.string(), false, 0);

    Bitmap chart = GamutComparisonChart(engine, 150, 150);
    ASSERT_EQ(chart.width(), 150);
    auto at = [&](int x, int y) { return chart.row(y) + 3 * x; };
    // Axes in black through the middle.
    EXPECT_EQ(at(75, 10)[0] + at(75, 10)[1] + at(75, 10)[2], 0);
    EXPECT_EQ(at(10, 75)[0] + at(10, 75)[1] + at(10, 75)[2], 0);
    // Just off the centre lies the printable part, at L* 65 and a* = b* = 7: a warm grey.
    const uint8_t* centre = at(78, 72);
    EXPECT_GT(centre[2], centre[1]);
    EXPECT_GT(centre[1], centre[0]);
    EXPECT_GT(centre[0], 110);
    // Far out along +a (reds) only the monitor reaches: lightened towards white, so
    // no channel stays below a third.
    const uint8_t* reds = at(75 + 40, 72);
    EXPECT_EQ(reds[2], 255);
    EXPECT_GE(std::min(reds[0], reds[1]), 85);
    EXPECT_GT(reds[2], reds[1]);
    // Corners are beyond both gamuts: white paper with the grey grid.
    EXPECT_EQ(at(3, 3)[0], 255);

    if (const char* build = std::getenv("VZ_BUILD_DIR")) {
        std::filesystem::create_directories(std::filesystem::path(build) / "screens");
        writeBmp(std::filesystem::path(build) / "screens" / "gamut_chart.bmp", chart.raw());
    }
}

TEST(GamutChart, EmptySizesGiveEmptyPictures) {
    test::TempFolder dir;
    ColourEngine engine(dir.path());
    EXPECT_EQ(GamutComparisonChart(engine, 0, 10).width(), 0);
    EXPECT_EQ(GamutComparisonChart(engine, 7, 5).height(), 5);
}

}  // namespace
}  // namespace vz
