/*
 * Supplies the halftone method texts, builds sample pictures pixel by pixel, and runs a sample
 * through the real row halftoner to show its dots. A sample picture from one of the builders, or
 * another bitmap, goes into HalftonePreview together with the driver state. There the state
 * becomes an engine configuration, and the picture is fed through as ink rows from top to bottom.
 * The dots read back after a row colour the same row of the result, which has the sample's size.
 */
#include "plugin/settings_dither_page.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "output/engine_config.h"
#include "output/row_halftoner.h"
#include "output/screen_selection.h"

namespace vz {

// Built once, on the first call. The views point at string literals, so a copied entry stays valid
// for the whole run.
const std::array<HalftoneMethod, 6>& HalftoneMethods() {
    static const std::array<HalftoneMethod, 6> methods{{
        {0, "Error Diffusion (Floyd Steinburg)", "Error Diffusion",
         "Error Diffusion (Floyd Steinburg) is a high quality dither. It is ideal for gradual blends, and detailed "
         "artwork. It is not suited for high speed applications due to increased file size, and processing time."},
        {1, "Bayer Ordered Dither ", "Ordered Dither",
         "Ordered Dither (Bayer) is a dispersed dot dither. It requires very little time to calculate, and produces "
         "very small output files, making it ideal for high speed applications. It is not suited for very subtle "
         "graduations, and suffers from slight banding."},
        {2, "Fine Dispersed Dot FM Screen", "Fine Dispersed Dot Screen",
         "Fine FM Screen is a high quality stochastic dispersed dot screen. It represents the best compromise "
         "between the quality of error diffusion, and the processing speed of Ordered dither. It offers a more "
         "uniform pattern, avoiding worm like artifacts, at the expense of appearing slightly grainy."},
        {3, "Clustered Halftone Dot", "Clustered Dot Screen",
         "Clustered Dot Screens are useful for printers that have difficulty printing individual dots. They are "
         "also less sensative to individual machines, making them suitable when no profile information is "
         "available."},
        {4, "Custom Screen (user defined)", "Custom Screen",
         "Custom Screens can be created using the Screen Editor utility. This allows application specific screens "
         "to be implimented by the user."},
        {5, "Multi-Custom Screen (user defined)", "Multi-Custom Screen",
         "Multi-Custom Screens can be created using the Screen Editor utility. Allowing precalculated screen "
         "rotations to improve both speed and output quality."},
    }};
    return methods;
}

// Matches on the stored number rather than using the mode as an index, so a negative or too large
// mode falls through to nullopt instead of reading outside the table.
std::optional<HalftoneMethod> FindHalftoneMethod(int32_t screenMode) {
    for (const HalftoneMethod& m : HalftoneMethods())
        if (m.number == screenMode) return m;
    return std::nullopt;
}

namespace {

// A fully saturated colour of hue h (0..1).
PixelColour hueColour(double h) {
    const double x = h * 6.0;
    // At h = 1, x is 6 and would open a seventh sector. Held at 5, f becomes 1 and down 0, which
    // gives the same pure red as h = 0.
    const int sector = std::min(5, int(x));
    const double f = x - sector;
    // One component rises or falls within a sector while the other two stay at 0 and 255. For h =
    // 0.25, x is 1.5, so sector 1 with f = 0.5 gives {128, 255, 0}.
    const auto up = uint8_t(std::lround(255 * f)), down = uint8_t(std::lround(255 * (1 - f)));
    switch (sector) {
        case 0: return {255, up, 0};
        case 1: return {down, 255, 0};
        case 2: return {0, 255, up};
        case 3: return {0, down, 255};
        case 4: return {up, 0, 255};
        default: return {255, 0, down};
    }
}

// Linear step from `from` (t = 0) to `to` (t = 1), rounded. t must stay within 0..1, or the result
// can leave the byte range before the narrowing.
uint8_t mix(uint8_t from, uint8_t to, double t) { return uint8_t(std::lround(from + (to - from) * t)); }

}  // namespace

Bitmap DitherSample(int32_t width, int32_t height) {
    Bitmap sample(width, height);
    // The grey ramp takes the bottom fifth, but at least one row: a height of 100 gives 80 colour
    // rows and 20 grey ones, a height of 3 gives 2 and 1.
    const int32_t ramp = std::max(1, height / 5);
    const int32_t colours = height - ramp;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Dividing by width - 1 makes the last column reach exactly 1; a single column has no
            // span to divide by and stays at 0.
            const double across = width > 1 ? double(x) / (width - 1) : 0.0;
            if (y >= colours) {
                // Runs from white at the left edge to black at the right.
                const auto g = uint8_t(std::lround(255 * (1 - across)));
                setPixel(sample.raw(), x, y, {g, g, g});
                continue;
            }
            // white at the top to the full hue in the middle, then towards black
            const PixelColour hue = hueColour(across);
            // Reaches 1 on the last colour row. With a single colour row the divisor would be 0,
            // so that row counts as the top and comes out white.
            const double down = colours > 1 ? double(y) / (colours - 1) : 0.0;
            PixelColour c;
            if (down < 0.6) {
                const double t = down / 0.6;
                c = {mix(255, hue.red, t), mix(255, hue.green, t), mix(255, hue.blue, t)};
            } else {
                // Rescales the lower 40 percent to 0..0.7, so the last colour row keeps about 30
                // percent of its hue and does not end in black.
                const double t = (down - 0.6) / 0.4 * 0.7;
                c = {mix(hue.red, 0, t), mix(hue.green, 0, t), mix(hue.blue, 0, t)};
            }
            setPixel(sample.raw(), x, y, c);
        }
    return sample;
}

Bitmap GradientSample(int32_t width, int32_t height) {
    Bitmap sample(width, height);
    for (int32_t y = 0; y < height; ++y) {
        // The product is taken in 64 bits so that it cannot overflow. Dividing by the height and
        // not by height - 1 keeps the last row just short of white: with 256 rows, row 255 gets
        // 254.
        const auto g = uint8_t(int64_t(y) * 255 / std::max(1, height));
        for (int32_t x = 0; x < width; ++x) setPixel(sample.raw(), x, y, {g, g, g});
    }
    return sample;
}

Bitmap SolidSample(int32_t width, int32_t height, PixelColour colour) {
    Bitmap sample(width, height);
    fillBitmap(sample.raw(), colour);
    return sample;
}

Bitmap HalftonePreview(const VzBitmap& sample, const DriverState& state, const std::string& dataFolder,
                       bool singleChannel) {
    checkBitmap(sample);
    const int32_t width = sample.width, height = sample.height;
    EngineConfig config;
    // A resolution that is not set falls back to 720. Both values must be in place before the
    // screens are selected below, because the search uses them.
    config.resolutionX = state.resolutionX() > 0 ? state.resolutionX() : 720;
    config.resolutionY = state.resolutionY() > 0 ? state.resolutionY() : 720;
    config.inkSet = InkSet::Cmyk;
    config.dotStyle = DotStyle::N;
    const ScreenMode mode = ScreenMode(state.screenMode());
    config.screenMode = mode;
    // Starts from an empty screen set, so the choice rests on the mode, the data folder and the
    // resolution, not on screens of a running job.
    config.screens = SelectScreens(mode, ScreenSet{}, ScreenSearch{dataFolder, config.resolutionX, config.resolutionY});
    RandomGenerator random;
    config.noise = drawNoise(random, state.noiseLevel());
    config.screenAngles = state.screenAngles();
    // Source and print width are equal, so a sample pixel maps to one dot with no scaling across.
    config.sourceWidth = width;
    config.printWidth = width;
    config.printHeight = height;
    RowHalftoner halftoner(config, random);
    halftoner.startPage();

    Bitmap preview(width, height);
    std::vector<uint8_t> ink[4];
    // 255 means no ink. Planes that the chosen mode does not write keep this value for the whole
    // picture: 1 to 3 with a single channel, 0 otherwise.
    for (auto& row : ink) row.assign(std::size_t(width), 255);
    // These pointers stay valid because the loop below overwrites the rows in place and does not
    // resize them.
    const uint8_t* rows[4] = {ink[0].data(), ink[1].data(), ink[2].data(), ink[3].data()};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const PixelColour p = pixelAt(sample, x, y);
            const auto i = std::size_t(x);
            if (singleChannel) {
                ink[0][i] = p.blue;
            } else {
                // The colour bytes serve directly as ink levels, since both count down from 255
                // for nothing: a pixel with blue 0 asks for full yellow on plane 3.
                ink[1][i] = p.red;
                ink[2][i] = p.green;
                ink[3][i] = p.blue;
            }
        }
        // Rows go in once each and in order from the top; the planes are read back before the next
        // row is passed in.
        halftoner.halftone(rows);
        for (int32_t x = 0; x < width; ++x) {
            const auto i = std::size_t(x);
            PixelColour out{255, 255, 255};
            if (singleChannel) {
                if (halftoner.plane(0)[i] != 0) out = {0, 0, 0};
            } else {
                // A dot removes the component its ink absorbs, so dots on planes 1 and 2 at one
                // pixel leave {0, 0, 255}, blue.
                if (halftoner.plane(1)[i] != 0) out.red = 0;
                if (halftoner.plane(2)[i] != 0) out.green = 0;
                if (halftoner.plane(3)[i] != 0) out.blue = 0;
            }
            setPixel(preview.raw(), x, y, out);
        }
    }
    return preview;
}

}  // namespace vz
