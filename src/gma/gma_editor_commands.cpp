/*
 * Changes the working GMA record on the editor's commands and converts between its values and the
 * hue curve plot. The derived parameters come from sampling the printer boundary at a hue for its
 * cusp or greatest chroma; a lightness target is stored as (J - 50) / 50, so J 0 .. 100 becomes -1
 * .. 1. Presets reset the record, run those setters and then write fixed values on top, so the
 * order counts. Hue angles are radians in the record but degrees in the plot and in the shift
 * search. Smoothing changes the printer boundary instead of the record.
 */
#include "gma/gma_editor_commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "colour/gamut_boundary_query.h"
#include "colour/gamut_boundary_smoothing.h"
#include "colour/gamut_mapping.h"
#include "platform/error.h"

namespace vz {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

std::string fixed4(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
}

std::string itemList(const double* values, std::size_t count) {
    std::string line;
    for (std::size_t n = 0; n < count; ++n) line += fixed4(values[n]) + ",";
    // The closing 0 follows the last comma: 0.37 and 0.45 give 0.3700,0.4500,0.
    return line + "0";
}

double chromaOf(const GamutPoint& p) { return std::sqrt(p.ac * p.ac + p.bc * p.bc); }

}  // namespace

// nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5 gives
// 4.
int nint(double x) { return int(std::nearbyint(x)); }

std::string GmaTextForm(const GmaRecord& record) {
    std::string text = "[GMA_0]\r\nDESC=" + record.desc + "\r\nRI#=" + std::to_string(record.intent) +
                       "\r\nGMA=" + itemList(record.global.data(), record.global.size());
    for (std::size_t n = 0; n < record.hues.size(); ++n)
        text += "\r\nH#" + std::to_string(n) + "=" + itemList(record.hues[n].params.data(), 10);
    return text;
}

std::optional<double> ParseInputNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    // from_chars does not accept a leading plus. It does accept inf and nan, and it stops quietly
    // at trailing text as in 12abc; the test after it turns these away.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

CuspPoint PrinterCusp(const GamutBoundary& printer, double hue) {
    CuspPoint best;
    for (int i = 0; i <= 20; ++i) {
        GamutPoint p = BoundaryPointAtHue(printer, i, hue);
        double c = chromaOf(p);
        if (c > best.c) best = {p.j, c};
    }
    return best;
}

double GreatestChroma(const GamutBoundary& boundary, double hue, int first, int last) {
    double best = 0;
    for (int i = first; i <= last; ++i) best = std::max(best, chromaOf(BoundaryPointAtHue(boundary, i, hue)));
    return best;
}

void SetTargetsFromCusps(GmaRecord& record, const GamutBoundary& printer) {
    // A cusp at J 60 is stored as 0.2; a hue without chroma keeps the default J 50 and gets 0.
    for (GmaHueEntry& hue : record.hues) hue.params[2] = (PrinterCusp(printer, hue.angle).j - 50.0) / 50.0;
}

void SetSpreadsFromCusps(GmaRecord& record, const GamutBoundary& printer, double amount) {
    // With amount 0.66 and a greatest chroma of 80 this is (52.8 - 50) / 50 = 0.056.
    for (GmaHueEntry& hue : record.hues)
        hue.params[1] = (amount * GreatestChroma(printer, hue.angle, 0, 20) - 50.0) / 50.0;
}

void SetTargetBands(GmaRecord& record, const GamutBoundary& printer, double jd, double f, double d) {
    for (GmaHueEntry& hue : record.hues) {
        double lo = jd + d;
        // The top never falls below the bottom, so a cusp near or under jd gives a band of zero
        // width, not a negative spread. With jd 10, f 0.8, d 8 and a cusp at J 60: lo 18, hi 50,
        // target -0.32, spread 0.32.
        double hi = std::max(jd + (PrinterCusp(printer, hue.angle).j - jd) * f, lo);
        hue.params[2] = ((lo + hi) / 2.0 - 50.0) / 50.0;
        hue.params[1] = (hi - lo) * 0.01;
    }
}

void SetHueShiftsFromGamut(GmaRecord& record, const GamutBoundary& printer) {
    // Index 12 stands for a full turn, so that node 11 has an upper neighbour.
    auto degrees = [&](int k) { return k == 12 ? 360.0 : record.hues[std::size_t(k)].angle / kDegree; };
    for (int k = 1; k <= 11; k += 2) {
        double own = degrees(k);
        int from = nint(degrees(k - 1) - own), to = nint(degrees(k + 1) - own);
        int bestOffset = 0;
        double best = 0;
        // Tries whole degrees from one neighbour to the other, leaving out the boundary's end
        // points 0 and 20. The first of equal offsets wins, and the shift stays 0 where no chroma
        // is found.
        for (int o = from; o <= to; ++o) {
            double c = GreatestChroma(printer, (own + o) * kDegree, 1, 19);
            if (c > best) best = c, bestOffset = o;
        }
        // 50 degrees make 1.0, so an offset of -15 is stored as -0.3.
        record.hues[std::size_t(k)].params[0] = bestOffset / 50.0;
    }
}

bool SetHueShiftsFromPrimaries(GmaRecord& record, const InkPrimaryHues& hues, double amount) {
    if (amount == 0) return false;
    auto& h = record.hues;
    for (GmaHueEntry& hue : h) hue.params[0] = 0;
    // The same scale of 50 degrees to 1.0: a primary 20 degrees above its node gives 0.2 at amount
    // 0.5.
    auto set = [&](int k, double angle) { h[std::size_t(k)].params[0] = (angle - h[std::size_t(k)].angle) * amount / (50 * kDegree); };
    set(7, hues.cyan);
    set(11, hues.magenta);
    set(3, hues.yellow);
    set(1, hues.red);
    set(5, hues.green);
    set(9, hues.blue);
    // Needs the six odd nodes set first. Node 0 is done apart, since its neighbours 1 and 11 lie
    // on either side of the wrap.
    for (int j = 0; j <= 4; ++j)
        h[std::size_t(2 * j + 2)].params[0] = (h[std::size_t(2 * j + 1)].params[0] + h[std::size_t(2 * j + 3)].params[0]) / 2;
    h[0].params[0] = (h[1].params[0] + h[11].params[0]) / 2;
    // Comes after the means, which are therefore taken from the odd shifts before this limit.
    for (GmaHueEntry& hue : h)
        if (std::fabs(hue.params[0]) >= 1) hue.params[0] = 0;
    return true;
}

void ClearHueParam(GmaRecord& record, int k) {
    for (GmaHueEntry& hue : record.hues) hue.params[std::size_t(k)] = 0;
}

void StepHueParam(GmaRecord& record, int node, int k, double delta) {
    if (node < 0 || node > 11) return;
    double& v = record.hues[std::size_t(node)].params[std::size_t(k)];
    if ((delta < 0 && v > -1) || (delta > 0 && v < 1)) v += delta;
}

// Value 1 lies at y 0, 0 at 75 and -1 at 150. HueCurveValueAt goes the other way, so y 30 gives
// 0.6.
int HueCurveY(double value) { return 75 - nint(75 * value); }
// The clamp keeps a drag that leaves the plot within -1 .. 1.
double HueCurveValueAt(int y) { return (75 - std::clamp(y, 0, 150)) / 75.0; }

int HueCurveNodeAt(const GmaRecord& record, int k, int x, int y) {
    int found = -1;
    for (int n = 0; n < 12; ++n) {
        const GmaHueEntry& hue = record.hues[std::size_t(n)];
        // The plot is 360 wide, one pixel per degree, so the angle compares directly with x.
        if (std::abs(nint(hue.angle / kDegree) - x) < 6 && std::abs(HueCurveY(hue.params[std::size_t(k)]) - y) < 6)
            found = n;
    }
    return found;
}

void DragHueNode(GmaRecord& record, int node, int k, int y, bool allHues) {
    // HueCurveNodeAt gives -1 for a miss, which ends here without a change.
    if (node < 0 || node > 11) return;
    double v = HueCurveValueAt(y);
    if (allHues)
        for (GmaHueEntry& hue : record.hues) hue.params[std::size_t(k)] = v;
    else
        record.hues[std::size_t(node)].params[std::size_t(k)] = v;
}

PresetOutcome ApplyPreset(GmaRecord& record, GmaPreset preset, const GamutBoundary& printer, double jd,
                          const PresetInputs& in) {
    switch (preset) {
    case GmaPreset::Accurate:
        record.reset();
        SetTargetBands(record, printer, jd, in.bandFraction, in.bandOffset);
        record.method = 0;
        record.global[5] = 0.37, record.global[2] = 0.45, record.global[3] = 0.45;
        return {"GMA_1", "Acurate", 1};
    case GmaPreset::Saturation:
        record.reset();
        SetTargetsFromCusps(record, printer);
        SetSpreadsFromCusps(record, printer, in.spreadAmount);
        record.method = 1;
        record.global[5] = 0.37, record.global[2] = 0.45;
        record.hues[7].params[0] = 0.4, record.hues[9].params[0] = -0.45;
        return {"GMA_2", "Saturation", 2};
    case GmaPreset::Photo:
        record.reset();
        SetTargetBands(record, printer, jd, in.bandFraction, in.bandOffset);
        record.method = 0;
        record.hues[7].params[0] = 0.37, record.hues[9].params[0] = -0.44;
        record.global[5] = 0.37, record.global[2] = 0.45, record.global[3] = 0.45;
        return {"GMA_3", "Photo", 3};
    case GmaPreset::Default:
        // Leaves the record as it is and only names its section.
        break;
    }
    return {"GMA_0", "Default", 0};
}

std::string PresetSection(GmaPreset preset) {
    switch (preset) {
    case GmaPreset::Accurate: return "GMA_1";
    case GmaPreset::Saturation: return "GMA_2";
    case GmaPreset::Photo: return "GMA_3";
    case GmaPreset::Default: break;
    }
    return "GMA_0";
}

bool SmoothPrinterBoundary(GamutBoundary& printer, SmoothDirection direction, int minAngleDegrees, double jd,
                           const std::function<void()>& pump, const std::function<double()>& elapsedSeconds) {
    const double minAngle = minAngleDegrees * kDegree;
    bool anyChange = false;
    int i = 0;
    // Stays on slice i while steps still change it and moves on after one that does not, through
    // slices 0 .. 20.
    for (;;) {
        bool changed = direction == SmoothDirection::AlongHue ? SmoothAlongHue(printer, i, minAngle)
                                                              : SmoothAlongElevation(printer, i, minAngle, jd);
        pump();
        // Tested after every step, so a slice that keeps changing cannot hold the loop for ever as
        // long as the clock advances.
        if (elapsedSeconds() >= 60.0) throw Error(ErrorKind::Internal, "Assertion failure: boundary smoothing did not settle within 60 seconds");
        anyChange = anyChange || changed;
        if (!changed) {
            if (i == 20) break;
            ++i;
        }
    }
    return anyChange;
}

}  // namespace vz
