/*
 * Runs one colour through the engine's colour and ink stages and keeps each intermediate value as
 * a line of text, and searches the device table for the hues of the ink primaries. In the trace,
 * the appearance values and the ink values are two branches: the inks are converted from the RGB
 * input again, not from the mapped colour printed above them. Both functions work on the caller's
 * engine. The hue search replaces its working record while it runs and puts it back before
 * computing the hues.
 */
#include "gma/gma_inspect.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "platform/printf_text.h"

namespace vz {

std::string InspectResult::text() const {
    std::string all;
    // The separator goes in front of every line but the first, so the text has no trailing CR LF
    // and an empty list gives an empty string.
    for (std::size_t n = 0; n < lines.size(); ++n) all += (n ? "\r\n" : "") + lines[n];
    return all;
}

InspectResult InspectColour(ColourEngine& engine, int r, int g, int b) {
    InspectResult out;
    auto& L = out.lines;
    ColourModels& models = engine.models();
    L.push_back(format("RGB  : %d , %d , %d", r, g, b));
    L.push_back(format("RGB/4: %d , %d , %d", r / 4, g / 4, b / 4));
    Jab jab = models.RgbToJab(r, g, b);
    models.CorrectBlackChroma(jab);
    L.push_back(format("JAB  : %.2f , %.2f , %.2f", jab.j, jab.ac, jab.bc));
    Jab mapped = jab;
    // MapColour changes its arguments in place. With the record disabled the copy stays as it was,
    // and the JAB<- line repeats the JAB line.
    if (!engine.workingGma().disabled) engine.mapper().MapColour(mapped.j, mapped.ac, mapped.bc);
    L.push_back(format("JAB<-: %.2f , %.2f , %.2f", mapped.j, mapped.ac, mapped.bc));
    Xyz cxyz = JabToXyz(models.labModel(), mapped);
    L.push_back(format("CXYZ : %.2f , %.2f , %.2f", cxyz.x, cxyz.y, cxyz.z));

    // The last argument tells the engine how to read the three numbers: false here for RGB, true
    // in the hue search below for L*a*b*.
    InkLevels inks = engine.ConvertColour(r, g, b, false);
    auto six = [&](const char* pattern, const InkLevels& v) {
        return format(pattern, v.level[0], v.level[1], v.level[2], v.level[3], v.level[4], v.level[5]);
    };
    L.push_back(six("INK     : %d , %d , %d , %d , %d , %d", inks));
    // Black generation and the ink limit both rewrite the levels in place, so each state has to be
    // printed before the next call.
    engine.GenerateBlack(inks);
    L.push_back(format("INK-BG: %d , %d , %d , %d", inks.level[0], inks.level[1], inks.level[2], inks.level[3]));
    engine.LimitTotalInk(inks);
    L.push_back(six("INK-LM: %d , %d , %d , %d , %d , %d", inks));

    const Xyz& white = models.labWhite();
    const Xyz& w2 = models.w2();
    // Rescales each component from the w2 white to the L*a*b* white: a colour equal to w2 comes
    // out exactly as labWhite, whatever the two whites are.
    Xyz xyz{cxyz.x * white.x / w2.x, cxyz.y * white.y / w2.y, cxyz.z * white.z / w2.z};
    L.push_back(format("XYZ  : %.2f , %.2f , %.2f", xyz.x, xyz.y, xyz.z));
    Lab lab = models.XyzToLab(xyz);
    L.push_back(format("LAB  : %.2f , %.2f , %.2f", lab.l, lab.a, lab.b));
    for (std::size_t n = 0; n < 6; ++n) out.inks[n] = inks.level[n];
    // Red sits in the low byte: 255, 128, 0 gives 255 + 128 * 256 = 33023.
    const int32_t windowsColour = r | (g << 8) | (b << 16);
    L.push_back(format("%.2X,%.2X,%.2X,%.2X,%.2X,%.2X,C,0,0,0,%d", unsigned(inks.level[0]), unsigned(inks.level[1]),
                       unsigned(inks.level[2]), unsigned(inks.level[3]), unsigned(inks.level[4]),
                       unsigned(inks.level[5]), windowsColour));
    InkLevels raw;
    // The curves work on complemented levels, so an ink of 0 goes in as 255 and the result is
    // complemented again for printing. Levels 6 and 7 carry no ink here and are therefore set to
    // 255.
    for (std::size_t n = 0; n < 6; ++n) raw.level[n] = 255 - inks.level[n];
    raw.level[6] = raw.level[7] = 255;
    engine.ApplyInkCurves(raw);
    for (std::size_t n = 0; n < 6; ++n) raw.level[n] = 255 - raw.level[n];
    L.push_back(six("INK-RW: %d , %d , %d , %d , %d , %d", raw));
    return out;
}

std::optional<InkPrimaryHues> InkPrimaryHuesFromDeviceTable(ColourEngine& engine) {
    if (!engine.hasDeviceLut()) return std::nullopt;
    // K, C, M, Y of each combination at full strength.
    constexpr std::array<std::array<int, 4>, 6> kTargets{{{0, 255, 0, 0},
                                                          {0, 0, 255, 0},
                                                          {0, 0, 0, 255},
                                                          {0, 0, 255, 255},
                                                          {0, 255, 0, 255},
                                                          {0, 255, 255, 0}}};
    std::array<double, 6> best;
    // Starting at the largest double lets the first grid point win for each target, so every entry
    // of found is filled.
    best.fill(std::numeric_limits<double>::max());
    std::array<Lab, 6> found{};
    // A copy, because it must outlast the replacement of the engine's record and be put back after
    // the search.
    const GmaRecord working = engine.workingGma();
    GmaRecord unmapped = working;
    unmapped.disabled = true;
    engine.SetWorkingGma(unmapped);
    for (int l = 5; l <= 95; l += 5)
        for (int a = -120; a <= 120; a += 6)
            for (int b = -120; b <= 120; b += 6) {
                InkLevels inks = engine.ConvertColour(l, a, b, true);
                for (std::size_t t = 0; t < kTargets.size(); ++t) {
                    double d = 0;
                    for (std::size_t n = 0; n < 4; ++n) d += std::pow(inks.level[n] - kTargets[t][n], 2.0);
                    // The targets use only four inks, so any amount of ink 5 or 6 counts as
                    // distance. For example, a level of 10 in ink 5 adds 100.
                    d += std::pow(inks.level[4], 2.0) + std::pow(inks.level[5], 2.0);
                    if (d < best[t]) best[t] = d, found[t] = Lab{double(l), double(a), double(b)};
                }
            }
    engine.SetWorkingGma(working);
    auto hueOf = [&](const Lab& lab) {
        Jab jab = engine.models().LabToJab(lab);
        // atan2 gives -pi to pi; negative angles are raised by a full turn, so -pi/2 becomes 3
        // pi/2.
        double h = std::atan2(jab.bc, jab.ac);
        return h < 0 ? h + 2 * std::numbers::pi : h;
    };
    return InkPrimaryHues{hueOf(found[0]), hueOf(found[1]), hueOf(found[2]),
                          hueOf(found[3]), hueOf(found[4]), hueOf(found[5])};
}

}  // namespace vz
