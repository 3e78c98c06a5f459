#include "profiles/default_gamut_mapping.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "colour/gamut_boundary_query.h"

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

GmaRecord defaultGamutMapping(const PrinterModel& model, const ColourModels& models, const GamutBoundary& printer) {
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
    record.desc = "Compiled";
    record.method = 1;  // "K Clip"
    for (GmaHueEntry& entry : record.hues) {
        const double shift = shiftAt(entry.angle);
        const double turnDegrees = shift * 180 / kPi;
        entry.params[0] = std::clamp(turnDegrees / 50, -1.0, 1.0);
        // The printer's cusp at the hue the entry's colours land on.
        const double target = entry.angle + entry.params[0] * 50 * kPi / 180;
        double bestC = 0, bestJ = 50;
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) {
            GamutPoint p = BoundaryPointAtHue(printer, j, target);
            double c = std::hypot(p.ac, p.bc);
            if (c > bestC) bestC = c, bestJ = p.j;
        }
        entry.params[1] = (bestC - 50) / 50;
        entry.params[2] = (bestJ - 50) / 50;
    }
    return record;
}

}  // namespace vz
