// What the settings dialog's "Dither" page shows: the halftoning methods with
// their captions and descriptions, the screen channels and their default angles,
// the sample picture, and the sample halftoned as a job would print it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bitmap.h"
#include "plugin/driver_state.h"

namespace vz {

struct HalftoneMethod {
    int32_t number;                // the settings block's screen mode
    std::string_view caption;      // the radio button
    std::string_view name;         // the name shown above the description
    std::string_view description;
};

// Methods 0..5 in the order the page lists them.
const std::array<HalftoneMethod, 6>& HalftoneMethods();
// The method of a screen mode; nullopt for a number the page does not offer
// (the page then keeps its texts and previews it as a screen, as a job prints it).
std::optional<HalftoneMethod> FindHalftoneMethod(int32_t screenMode);

inline constexpr std::string_view kNoiseDescription =
    "Random Noise helps breakup structured artifacts. If you apply too much noise, the result will be too "
    "grainy. For best results, use between 4 and 16.";
inline constexpr int32_t kMaxNoise = 128;

// The channel list: index = plane number.
inline constexpr std::array<std::string_view, 8> kScreenChannels{
    "0. Black",         "1. Cyan",          "2. Magenta",      "3. Yellow",
    "4. Green/Lt Cyan", "5. Orange/Lt. Mag.", "6. Med. Cyan", "7. Med. Magenta"};
// "Default (45,15,75,90)".
inline constexpr std::array<double, 8> kDefaultScreenAngles{45, 15, 75, 90, 15, 45, 55, 75};

// The page's own sample: hues across, from light to full colour down the upper
// part, and a grey ramp along the bottom.
Bitmap DitherSample(int32_t width, int32_t height);
// "Gradient": row y grey y * 255 / height.
Bitmap GradientSample(int32_t width, int32_t height);
Bitmap SolidSample(int32_t width, int32_t height, PixelColour colour);

// The sample halftoned with the settings' screen mode, noise and angles on the
// device's own kernels and screens (custom screens from `dataFolder`), one dot
// per pixel. Each pixel's red, green and blue bytes are the cyan, magenta and
// yellow inks (255 no ink), and a dot clears its component; with `singleChannel`
// the blue byte is black ink and its dots show in all three components. Draws
// from a generator of its own, so the job's noise sequence is untouched. The
// sample must be at least 2 pixels wide.
Bitmap HalftonePreview(const VzBitmap& sample, const DriverState& state, const std::string& dataFolder,
                       bool singleChannel);

}  // namespace vz
