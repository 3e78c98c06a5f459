/*
 * Takes a colour through the device table to ink amounts, then reshapes those amounts in place.
 * The functions keep no state: settings, tables and inks all come from the caller. GenerateBlack
 * changes K, so LimitTotalInk has to follow it to measure the room really left.
 */
#include "colour/separation_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vz {

InkLevels ConvertThroughDeviceLut(const ColourModels& models, const GamutMapper& mapper, const DeviceLut* deviceLut,
                                  int32_t c1, int32_t c2, int32_t c3, bool labInput) {
    InkLevels out;
    if (deviceLut == nullptr) return out;
    Jab jab;
    if (labInput) {
        jab = models.LabToJab(Lab{double(c1), double(c2), double(c3)});
    } else {
        jab = models.RgbToJab(c1, c2, c3);
        models.CorrectBlackChroma(jab);
    }
    if (!mapper.record.disabled) mapper.MapColour(jab.j, jab.ac, jab.bc);
    LutCoords at = JabToLutCoords(jab);
    InkAmounts inks = deviceLut->lookup(std::clamp(at.u, -1.0, 1.0), std::clamp(at.v, -1.0, 1.0),
                                        std::clamp(at.w, -1.0, 1.0));
    for (std::size_t n = 0; n < inks.size(); ++n) out.level[n] = inks[n];
    return out;
}

double BlackGenerationCurve(const BlackGenerationSettings& s, double x) {
    // Testing the end first also covers an end at or below begin: no x then reaches the division.
    if (x >= s.transitionEnd) return s.effect;
    if (x <= s.begin) return 0.0;
    // The exponent makes the curve pass through smoothing * effect halfway: 0.25 gives e = 2, and
    // 0.5^2 = 0.25.
    double e = s.smoothing != 0 ? std::log(s.smoothing) / std::log(0.5) : 999.0;
    return std::pow((x - s.begin) / (s.transitionEnd - s.begin), e) * s.effect;
}

void GenerateBlack(const BlackGenerationSettings& settings, const BlackBlendTables* blendTables, InkLevels& inks) {
    int32_t& K = inks[Ink::K];
    double fraction = BlackGenerationCurve(settings, (255 - K) / 255.0);
    if (!std::isfinite(fraction)) fraction = 0;
    int32_t moved = int32_t(std::nearbyint(std::clamp(fraction, 0.0, 1.0) * K));
    int32_t kept = K - moved;
    // Raises the rest so that its union with the moved part restores K: for K = 200 and moved =
    // 100, kept becomes 100 * 255 / 155 = 164, and 100 + 164 - 100 * 164 / 255 is about 200.
    if (moved < 255) kept = kept * 255 / (255 - moved);
    BlendBlackIntoCmy(blendTables, inks[Ink::C], inks[Ink::M], inks[Ink::Y], moved);
    K = std::min(kept + moved, 255);
}

void LimitTotalInk(const BlackGenerationSettings& settings, InkLevels& inks) {
    // A limit below the black itself leaves no room for the other inks.
    constexpr std::array limited{Ink::C, Ink::M, Ink::Y, Ink::Extra1, Ink::Extra2};
    int64_t allowance = std::max<int64_t>(int64_t(settings.inkLimit) - inks[Ink::K], 0);
    int64_t total = 0;
    for (Ink ink : limited) total += inks[ink];
    if (allowance >= total || total <= 0) return;
    // With 300 allowed and C = M = Y = 200, each becomes 100. Division truncates, so the sum can't
    // exceed the allowance.
    for (Ink ink : limited) inks[ink] = int32_t(allowance * inks[ink] / total);
}

void ApplyInkCurves(const InkCurves& curves, InkLevels& inks) {
    curves.apply(inks[Ink::C], inks[Ink::M], inks[Ink::Y], inks[Ink::K], inks[Ink::Extra1], inks[Ink::Extra2],
                 inks[Ink::Extra3], inks[Ink::Extra4]);
}

}  // namespace vz
