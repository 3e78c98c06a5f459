/*
 * Checks the engine's soft proof from building to release. BuildSoftProof reduces a picture to a
 * table of colours and a map with one index per pixel; the store then draws from these at any
 * size, and the working mapping record decides the mapped colours. The Lab renders share the
 * engine's colour models, so the tests also check that the white point there is unchanged
 * afterwards.
 */
#include "colour/colour_engine.h"

#include <cmath>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vz {
namespace {

// Red grows from left to right and blue from top to bottom. The lower limit of 1 keeps a picture
// of one row or column from dividing by zero.
Bitmap gradient(int w, int h) {
    Bitmap b(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = b.row(y) + 3 * x;
            p[0] = uint8_t(255 * y / std::max(1, h - 1));  // blue
            p[1] = uint8_t(128);
            p[2] = uint8_t(255 * x / std::max(1, w - 1));  // red
        }
    return b;
}

struct SoftProof : ::testing::Test {
    // Declared before the engine, which takes its path; members are destroyed in reverse order, so
    // the folder outlasts the engine.
    test::TempFolder dir;
    ColourEngine engine{dir.path()};
};

TEST_F(SoftProof, BuildsATableAndRendersAtAnySize) {
    Bitmap picture = gradient(64, 48);
    engine.BuildSoftProof(picture.raw(), 100);
    const SoftProofStore& store = engine.softProof();
    // Two fixed entries precede the 100 requested colours, which is why the loop below skips
    // indices under 2.
    ASSERT_EQ(store.entries().size(), 102u);
    EXPECT_EQ(store.entries()[0].picture, (PaletteColour{255, 0, 0}));
    EXPECT_EQ(store.entries()[1].picture, (PaletteColour{0, 0, 0}));
    EXPECT_EQ(store.indexMap().size(), 64u * 48u);
    // Mapping off: the mapped colour is the source colour, and what the monitor
    // shows is close to the picture (same primaries as the input space).
    GmaRecord off;
    off.disabled = true;
    engine.SetWorkingGma(off);
    double error = 0;
    for (const SoftProofEntry& e : store.entries()) {
        if (e.index < 2) continue;
        EXPECT_EQ(e.mapped, e.source);
        error += std::abs(e.display.red - e.picture.red) + std::abs(e.display.green - e.picture.green) +
                 std::abs(e.display.blue - e.picture.blue);
    }
    // The mean difference per channel, over three channels of 100 colours.
    EXPECT_LT(error / (3 * 100), 12.0);
    Bitmap shown = store.renderDisplay(32, 24);
    EXPECT_EQ(shown.width(), 32);
    EXPECT_EQ(shown.height(), 24);
    // The left column is dark red, the right one bright red.
    EXPECT_LT(shown.row(12)[2], shown.row(12)[3 * 31 + 2]);
}

TEST_F(SoftProof, LabRendersKeepTheLabWhite) {
    Bitmap picture = gradient(16, 16);
    engine.BuildSoftProof(picture.raw(), 0);
    Xyz before = engine.models().labWhite();
    Bitmap lab = engine.RenderSoftProofLab(GmaRecord());
    EXPECT_EQ(engine.models().labWhite(), before);
    EXPECT_EQ(lab.width(), 16);

    // White and a neutral grey as L*a*b* codes: neutral, white at the top.
    Bitmap two(2, 1, 24);
    std::fill(two.row(0), two.row(0) + 3, uint8_t(255));
    std::fill(two.row(0) + 3, two.row(0) + 6, uint8_t(119));
    Bitmap codes = engine.PictureToLab(two.raw());
    EXPECT_EQ(engine.models().labWhite(), before);
    // The first byte holds L* scaled to 255; the other two hold a* and b* offset by 128, so 128
    // means neutral.
    EXPECT_NEAR(codes.row(0)[0], 255, 1);
    EXPECT_NEAR(codes.row(0)[1], 128, 1);
    EXPECT_NEAR(codes.row(0)[2], 128, 1);
    EXPECT_NEAR(codes.row(0)[3], 0.50 * 255, 8);  // sRGB 119 is about L* 50
    EXPECT_NEAR(codes.row(0)[4], 128, 1);
}

TEST_F(SoftProof, EmptyAndOneRowPictures) {
    Bitmap none(0, 0, 24);
    engine.BuildSoftProof(none.raw(), 50);
    EXPECT_EQ(engine.softProof().indexMap().size(), 0u);
    // Even an empty index map yields a picture of the requested size.
    EXPECT_EQ(engine.softProof().renderDisplay(10, 10).width(), 10);
    Bitmap wide = gradient(100000, 1);
    engine.BuildSoftProof(wide.raw(), 500);
    EXPECT_EQ(engine.softProof().indexMap().size(), 100000u);
    // Releasing the preview empties the store, after which a Lab render returns an empty bitmap.
    engine.FreePreviewImage();
    EXPECT_TRUE(engine.softProof().empty());
    EXPECT_FALSE(engine.RenderSoftProofLab(GmaRecord()));
}

}  // namespace
}  // namespace vz
