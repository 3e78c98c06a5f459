#include <gtest/gtest.h>

#include "plugin/settings_dither_page.h"

namespace vz {
namespace {

// Share of pixels whose component (0 red, 1 green, 2 blue) carries a dot.
double dotShare(const Bitmap& b, int component) {
    int dots = 0;
    for (int32_t y = 0; y < b.height(); ++y)
        for (int32_t x = 0; x < b.width(); ++x) {
            const PixelColour p = pixelAt(b.raw(), x, y);
            const uint8_t v = component == 0 ? p.red : component == 1 ? p.green : p.blue;
            dots += v == 0;
        }
    return double(dots) / (b.width() * b.height());
}

bool samePixels(const Bitmap& a, const Bitmap& b) {
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (pixelAt(a.raw(), x, y) != pixelAt(b.raw(), x, y)) return false;
    return true;
}

TEST(DitherPreview, EveryMethodPrintsEachInkAsMuchAsItsByteAsks) {
    // red 64: three quarters cyan; green 192: a quarter magenta; blue 255: no yellow
    const Bitmap sample = SolidSample(96, 64, {64, 192, 255});
    DriverState state;
    state.setResolutionX(720);
    state.setResolutionY(720);
    for (int32_t mode : {0, 1, 2, 3, 7}) {
        state.setScreenMode(mode);
        const Bitmap preview = HalftonePreview(sample.raw(), state, "/nonexistent/", false);
        ASSERT_EQ(preview.width(), 96);
        ASSERT_EQ(preview.height(), 64);
        EXPECT_NEAR(dotShare(preview, 0), 0.75, 0.06) << mode;
        EXPECT_NEAR(dotShare(preview, 1), 0.25, 0.06) << mode;
        EXPECT_EQ(dotShare(preview, 2), 0.0) << mode;
    }
}

TEST(DitherPreview, MethodsScreensAnglesAndTheSingleChannel) {
    const Bitmap sample = DitherSample(120, 80);
    DriverState state;
    state.setResolutionX(720);
    state.setResolutionY(720);
    auto preview = [&](int32_t mode, bool single = false) {
        state.setScreenMode(mode);
        return HalftonePreview(sample.raw(), state, "/nonexistent/", single);
    };
    const Bitmap diffusion = preview(0), ordered = preview(1), fine = preview(2);
    EXPECT_FALSE(samePixels(diffusion, ordered));
    EXPECT_FALSE(samePixels(ordered, fine));
    // a number the page does not offer screens as a job does, with "FINEDITHER"
    EXPECT_FALSE(FindHalftoneMethod(7));
    EXPECT_TRUE(samePixels(preview(7), fine));
    // the screen angles turn the screen
    state.setScreenAngles(kDefaultScreenAngles);
    EXPECT_FALSE(samePixels(preview(1), ordered));
    // one channel: the blue byte as black dots in every component
    const Bitmap single = preview(0, true);
    for (int32_t y = 0; y < single.height(); ++y)
        for (int32_t x = 0; x < single.width(); ++x) {
            const PixelColour p = pixelAt(single.raw(), x, y);
            ASSERT_TRUE(p == (PixelColour{0, 0, 0}) || p == (PixelColour{255, 255, 255}));
        }
    const Bitmap ramp = GradientSample(120, 80);
    EXPECT_EQ(pixelAt(ramp.raw(), 5, 40), (PixelColour{127, 127, 127}));
    EXPECT_NEAR(dotShare(HalftonePreview(ramp.raw(), state, "", true), 0), 0.5, 0.05);
}

}  // namespace
}  // namespace vz
