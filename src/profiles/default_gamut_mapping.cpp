#include "profiles/default_gamut_mapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>


namespace vz {

namespace {

constexpr double kPi = std::numbers::pi;

double wrap(double a) {
    while (a > kPi) a -= 2 * kPi;
    while (a <= -kPi) a += 2 * kPi;
    return a;
}

double hueOf(const Jab& jab) { return std::atan2(jab.bc, jab.ac); }

}  // namespace

GmaRecord defaultGamutMapping(const PrinterModel& model, const ColourModels& models) {
    // The six input primaries and secondaries and the printer's matching solids.
    struct Pair {
        double input, shift;
    };
    constexpr std::array<std::array<int, 3>, 6> rgb{{{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}, {255, 0, 255}}};
    // K, C, M, Y: red = M + Y, yellow, green = C + Y, cyan, blue = C + M, magenta.
    constexpr std::array<std::array<double, 4>, 6> inks{
        {{0, 0, 1, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}, {0, 1, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0}}};
    std::array<Pair, 6> pairs;
    for (std::size_t i = 0; i < 6; ++i) {
        Jab in = models.RgbToJab(rgb[i][0], rgb[i][1], rgb[i][2]);
        models.CorrectBlackChroma(in);
        ModelInks x{};
        for (int k = 0; k < 4; ++k) x[std::size_t(k)] = inks[i][std::size_t(k)];
        Jab out = models.LabToJab(model.predict(x));
        pairs[i] = {hueOf(in), wrap(hueOf(out) - hueOf(in))};
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.input < b.input; });
    // The turn at a hue, linear between the neighbouring input primaries.
    auto shiftAt = [&](double hue) {
        hue = wrap(hue);
        for (std::size_t i = 0; i < 6; ++i) {
            const Pair& a = pairs[i];
            const Pair& b = pairs[(i + 1) % 6];
            double span = wrap(b.input - a.input);
            if (span <= 0) span += 2 * kPi;
            double along = wrap(hue - a.input);
            if (along < 0) along += 2 * kPi;
            if (along <= span) return a.shift + (b.shift - a.shift) * along / span;
        }
        return 0.0;
    };

    GmaRecord record;
    record.desc = "Perceptual";
    record.intent = kIntentPerceptual;
    record.method = 3;
    // No compression of its own: a colour still out of reach after the tone,
    // turn and cusp lightness prints as the nearest printable colour, which
    // keeps the ramps in order.
    record.global = {0.0, 1.0, 0.0, 0.5, 1.0, 1.0};
    for (GmaHueEntry& entry : record.hues) {
        const double turnDegrees = shiftAt(entry.angle) * 180 / kPi;
        entry.params[0] = std::clamp(turnDegrees / 50, -1.0, 1.0);
        entry.params[1] = 1.0;
    }
    return record;
}

std::vector<GmaRecord> intentGamutMappings(const PrinterModel& model, const ColourModels& models) {
    GmaRecord perceptual = defaultGamutMapping(model, models);
    GmaRecord saturation = perceptual;
    saturation.desc = "Saturation";
    saturation.intent = kIntentSaturation;
    saturation.global[1] = 0.8;
    saturation.global[3] = 0.55;
    GmaRecord relative;
    relative.desc = "Relative colorimetric";
    relative.intent = kIntentRelative;
    relative.method = 3;
    relative.global = {0.0, 1.0, 0.0, 0.5, 1.0, 0.0};
    GmaRecord absolute = relative;
    absolute.desc = "Absolute colorimetric";
    absolute.intent = kIntentAbsolute;
    absolute.global[4] = 0.0;
    return {perceptual, saturation, relative, absolute};
}

}  // namespace vz
