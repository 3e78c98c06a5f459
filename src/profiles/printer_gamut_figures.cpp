/*
 * Scores an RGB lookup table by pushing its inks through a printer model and comparing the
 * resulting L*a*b* colours. PrinterHueChroma is built first, from the same model, because
 * measurePrintQuality needs its chroma limits for the primaries. The measurement prints the 65^3
 * nodes once and reads holes, neighbour steps, ramps, greys and primaries from those colours. The
 * hue circles and the pale circle fall between nodes, so they go through the caller's separation
 * callback before being printed. The results gather in one PrintQualityFigures, which
 * formatPrintQuality turns into text without measuring anything itself.
 */
#include "profiles/printer_gamut_figures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "colour/delta_e.h"
#include "platform/ini_file.h"

namespace vz {

namespace {

// Degrees per radian: multiply to get degrees, divide to get radians.
constexpr double kDegree = 180.0 / std::numbers::pi;
const Xyz kD50{0.9642, 1.0, 0.8249};
constexpr double kReversalTolerance = 0.2;  // L*: below what one ink step moves

// The blue index k runs fastest and 4225 is 65 * 65, so node (32, 32, 32) is 135200 + 2080 + 32 =
// 137312. Nothing is range checked here; callers must keep each index within 0 .. 64.
std::size_t nodeIndex(int i, int j, int k) { return std::size_t(i) * 4225 + std::size_t(j) * 65 + std::size_t(k); }

// Hue in degrees, with the negative half of atan2's range moved up by 360. A tiny negative angle
// can round to exactly 360.0, so the upper end is not strictly excluded.
double hueOf(const Lab& lab) {
    double h = std::atan2(lab.b, lab.a) * kDegree;
    return h < 0 ? h + 360.0 : h;
}

// The shorter way round the circle: 350 and 10 differ by 340 directly, hence by 20. Both hues must
// already lie within 0 .. 360.
double hueDifference(double a, double b) {
    double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

// D50 L*a*b* to input RGB and back: Bradford D50 -> D65, BT.709 primaries, gamma 2.2.
constexpr double kBradford[3][3] = {
    {0.9555766, -0.0230393, 0.0631636}, {-0.0282895, 1.0099416, 0.0210077}, {0.0122982, -0.0204830, 1.3299098}};
// The reverse direction, D65 to D50, used on the way from RGB to L*a*b*.
constexpr double kBradfordBack[3][3] = {
    {1.0478112, 0.0228866, -0.0501270}, {0.0295424, 0.9904844, -0.0170491}, {-0.0092345, 0.0150436, 0.7521316}};
constexpr double kToRgb[3][3] = {{3.2404542, -1.5371385, -0.4985314}, {-0.9692660, 1.8760108, 0.0415560},
                                 {0.0556434, -0.2040259, 1.0572252}};
constexpr double kFromRgb[3][3] = {{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};

std::array<double, 3> times(const double (&m)[3][3], const std::array<double, 3>& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Channels are clamped before the power because a negative base with a fractional exponent gives
// NaN. A colour outside the RGB gamut is therefore clipped, and all are rounded to whole levels,
// so the result may stand for a slightly different colour than the one passed in.
Rgb labToInputRgb(const Lab& lab) {
    Xyz x = LabToXyz(lab, kD50);
    std::array<double, 3> linear = times(kToRgb, times(kBradford, {x.x, x.y, x.z}));
    int v[3];
    for (int c = 0; c < 3; ++c)
        v[c] = int(std::lround(255.0 * std::pow(std::clamp(linear[std::size_t(c)], 0.0, 1.0), 1.0 / 2.2)));
    return {v[0], v[1], v[2]};
}

// Takes the steps of labToInputRgb in reverse order. No clamp is needed, as levels 0 .. 255 give
// linear values within 0 .. 1.
Lab inputRgbToLab(const Rgb& rgb) {
    std::array<double, 3> linear{std::pow(rgb.r / 255.0, 2.2), std::pow(rgb.g / 255.0, 2.2), std::pow(rgb.b / 255.0, 2.2)};
    std::array<double, 3> d50 = times(kBradfordBack, times(kFromRgb, linear));
    return XyzToLab({d50[0], d50[1], d50[2]}, kD50);
}

// The colour as seen against the paper: XYZ scaled so the paper is the white.
Lab relativeToPaper(const Lab& lab, const Xyz& paper) {
    // Each of X, Y and Z is scaled on its own, so the paper itself becomes L* 100 with a* and b*
    // 0. The paper's three values are divisors and must be above zero.
    Xyz x = LabToXyz(lab, kD50);
    return XyzToLab({x.x * kD50.x / paper.x, x.y * kD50.y / paper.y, x.z * kD50.z / paper.z}, kD50);
}

}  // namespace

// Sorts every sampled mix into a one-degree hue bin and keeps the highest chroma per bin. Amounts
// of 0 are included, so the single-ink ramps are covered too. With fewer than three inks there is
// no pair to mix and all bins stay 0.
PrinterHueChroma::PrinterHueChroma(const PrintedColour& print, int inks) {
    std::array<bool, 360> seen{};
    auto add = [&](const NodeInks& x) {
        Lab lab = print(x);
        // The modulo catches a hue that rounded up to 360.0, which would otherwise index past the
        // last bin.
        int bin = int(hueOf(lab)) % 360;
        chroma_[std::size_t(bin)] = std::max(chroma_[std::size_t(bin)], std::hypot(lab.a, lab.b));
        seen[std::size_t(bin)] = true;
    };
    // Starts at plane 1 to leave out black; the upper bound must not exceed the six planes of
    // NodeInks.
    for (int u = 1; u < inks; ++u)
        for (int v = u + 1; v < inks; ++v)
            for (int a = 0; a <= 255; a += 3)
                for (int b = 0; b <= 255; b += 3) {
                    NodeInks x{};
                    x[std::size_t(u)] = uint8_t(a);
                    x[std::size_t(v)] = uint8_t(b);
                    add(x);
                }
    // Hues no mix landed on take the line between their neighbours.
    for (int h = 0; h < 360; ++h) {
        if (seen[std::size_t(h)]) continue;
        // db and da count the empty bins directly below and above this one, across the 359/0 seam
        // if need be. The limit of 359 ends the walk when no bin was seen at all.
        int before = h, after = h, db = 0, da = 0;
        while (!seen[std::size_t((before + 359) % 360)] && db < 359) before = (before + 359) % 360, ++db;
        while (!seen[std::size_t((after + 1) % 360)] && da < 359) after = (after + 1) % 360, ++da;
        double cb = chroma_[std::size_t((before + 359) % 360)], ca = chroma_[std::size_t((after + 1) % 360)];
        // The seen neighbours lie db + 1 bins below and da + 1 above. With 40 in bin 10 and 48 in
        // bin 14, bin 11 has db 0 and da 2 and gets 40 + 8 * 1 / 4 = 42. Filled bins are not
        // marked as seen, so later ones still interpolate between sampled values.
        chroma_[std::size_t(h)] = cb + (ca - cb) * (db + 1.0) / (db + da + 2.0);
    }
}

// Interpolates between the two nearest bin centres, wrapping at the seam. Hue 0.2 gives h = -0.3,
// lower = -1 and t = 0.7, that is 0.3 of bin 359 plus 0.7 of bin 0.
double PrinterHueChroma::at(double hueDegrees) const {
    double h = std::fmod(hueDegrees + 360.0, 360.0) - 0.5;  // bin centres at n + 0.5
    int lower = int(std::floor(h));
    double t = h - lower;
    double a = chroma_[std::size_t((lower + 360) % 360)], b = chroma_[std::size_t((lower + 361) % 360)];
    return a + (b - a) * t;
}

std::vector<CircleRequest> circleRequests() {
    std::vector<CircleRequest> out;
    for (int h = 0; h < 360; h += 10) {
        Lab wanted{60.0, 20.0 * std::cos(h / kDegree), 20.0 * std::sin(h / kDegree)};
        Rgb rgb = labToInputRgb(wanted);
        // The target is the colour of the rounded RGB, not `wanted`, so rounding to whole levels
        // is not counted as a printing error.
        out.push_back({rgb, inputRgbToLab(rgb)});
    }
    return out;
}

Rgb hsvToRgb(double h, double s, double v) {
    // The double fmod brings negative hues into range too: -30 becomes 330, then 5.5 sixths of the
    // circle.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    // The limit keeps the table index valid should the division round up to 6.
    const int sector = std::min(5, int(h));
    // Hue 90 at full saturation and value gives sector 1, f = 0.5, p = 0 and q = 0.5, so {q, v, p}
    // becomes (128, 255, 0).
    const double f = h - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    const std::array<std::array<double, 3>, 6> rgb{{{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}}};
    auto level = [](double x) { return int(std::lround(255.0 * std::clamp(x, 0.0, 1.0))); };
    const auto& c = rgb[std::size_t(sector)];
    return {level(c[0]), level(c[1]), level(c[2])};
}

// `nodes` is indexed up to 65^3 - 1 without a check, and `separate` must return one entry per
// colour in the order given, since the results are matched by position.
PrintQualityFigures measurePrintQuality(std::span<const NodeInks> nodes, const RgbSeparation& separate,
                                        const PrintedColour& print, const PrinterHueChroma& printer) {
    PrintQualityFigures f;
    std::vector<Lab> lab(nodes.size());
    for (std::size_t n = 0; n < nodes.size(); ++n) lab[n] = print(nodes[n]);

    // Only inner nodes have all six neighbours, so the faces of the cube are left out.
    for (int i = 1; i < kFigureGrid - 1; ++i)
        for (int j = 1; j < kFigureGrid - 1; ++j)
            for (int k = 1; k < kFigureGrid - 1; ++k) {
                Lab mean;
                for (std::size_t m : {nodeIndex(i - 1, j, k), nodeIndex(i + 1, j, k), nodeIndex(i, j - 1, k),
                                      nodeIndex(i, j + 1, k), nodeIndex(i, j, k - 1), nodeIndex(i, j, k + 1)}) {
                    mean.l += lab[m].l / 6;
                    mean.a += lab[m].a / 6;
                    mean.b += lab[m].b / 6;
                }
                double d = deltaE2000(lab[nodeIndex(i, j, k)], mean);
                // A node above 10 is counted in both figures, so holesOver5 includes holesOver10.
                f.holesOver10 += d > 10;
                f.holesOver5 += d > 5;
            }

    for (int i = 0; i < kFigureGrid; ++i)
        for (int j = 0; j < kFigureGrid; ++j)
            for (int k = 0; k < kFigureGrid; ++k) {
                const std::size_t here = nodeIndex(i, j, k);
                // Looking only forwards visits each neighbouring pair once.
                const std::array<std::array<int, 3>, 3> next{{{i + 1, j, k}, {i, j + 1, k}, {i, j, k + 1}}};
                for (const auto& n : next) {
                    if (std::max({n[0], n[1], n[2]}) >= kFigureGrid) continue;
                    const double d = deltaE2000(lab[here], lab[nodeIndex(n[0], n[1], n[2])]);
                    if (d <= f.neighbourStep) continue;
                    f.neighbourStep = d;
                    // Appended piece by piece (g++ 12 warns falsely on chains of + strings).
                    auto rgb = [&](int a, int b, int c) {
                        // Node 64 would be level 256, hence the limit of 255.
                        f.neighbourStepPlace.append("(").append(std::to_string(std::min(4 * a, 255))).append(", ");
                        f.neighbourStepPlace.append(std::to_string(std::min(4 * b, 255))).append(", ");
                        f.neighbourStepPlace.append(std::to_string(std::min(4 * c, 255))).append(")");
                    };
                    // Assigning rather than appending drops the place of the previous maximum.
                    f.neighbourStepPlace = "RGB ";
                    rgb(i, j, k);
                    f.neighbourStepPlace.append(" -> ");
                    rgb(n[0], n[1], n[2]);
                }
            }

    // Hue circles: the saturated colours at full and lower values, and paler ones.
    constexpr double kHueStep = 0.5;
    // A 5 degree stretch centred 7.5 degrees from a corner still ends 5 degrees short of it.
    constexpr double kSpeedStretch = 5.0, kCornerAllowance = 7.5;  // degrees
    constexpr double kMoving = 0.5;  // of the input's mean speed on the circle
    const std::array<std::array<double, 2>, 6> circles{{{1.0, 1.0}, {1.0, 0.75}, {1.0, 0.5}, {1.0, 0.3}, {0.6, 1.0}, {0.6, 0.6}}};
    for (const auto& sv : circles) {
        std::vector<Rgb> ring;
        // The step of 0.5 is exact in binary, so the ring has exactly 720 colours and closes on
        // itself; the modulo indexing below relies on that.
        for (double h = 0; h < 360.0; h += kHueStep) ring.push_back(hsvToRgb(h, sv[0], sv[1]));
        std::vector<NodeInks> inks = separate(ring);
        PrintQualityFigures::HueCircle circle{sv[0], sv[1]};
        std::vector<Lab> printed, requested;
        for (const Rgb& x : ring) requested.push_back(inputRgbToLab(x));
        for (const NodeInks& x : inks) printed.push_back(print(x));
        const std::size_t count = printed.size(), side = std::size_t(5.0 / kHueStep);
        for (std::size_t n = 0; n < count; ++n) {
            const Lab& here = printed[n];
            const Lab& before = printed[(n + count - 1) % count];
            const double d = deltaE2000(here, before);
            // The step lies between two colours, so its hue is their midpoint. For n = 0 that is
            // -0.25, which is turned into 359.75 after the loop.
            if (d > circle.largestStep) circle.largestStep = d, circle.atHue = (double(n) - 0.5) * kHueStep;
            const Lab& a = printed[(n + count - side) % count];
            const Lab& b = printed[(n + side) % count];
            // Plain distance in L*a*b*: a path running straight at constant speed gives 0, and a
            // turn or a change of pace shows up even if the single steps are small.
            const double bend = std::hypot(here.l - 0.5 * (a.l + b.l), here.a - 0.5 * (a.a + b.a), here.b - 0.5 * (a.b + b.b));
            if (bend > circle.largestBend) circle.largestBend = bend, circle.bendHue = double(n) * kHueStep;
        }
        if (circle.atHue < 0) circle.atHue += 360.0;
        // Speed over 5 degree stretches (stretch n runs from hue n * kHueStep
        // over the next `window` steps): the printed path over the input's.
        const std::size_t window = std::size_t(kSpeedStretch / kHueStep);
        std::vector<double> path(count), wanted(count);
        double wantedMean = 0;
        for (std::size_t n = 0; n < count; ++n) {
            for (std::size_t m = 1; m <= window; ++m) {
                // Adds up the small steps instead of measuring end to end, so a path that doubles
                // back still counts as movement.
                path[n] += deltaE2000(printed[(n + m - 1) % count], printed[(n + m) % count]);
                wanted[n] += deltaE2000(requested[(n + m - 1) % count], requested[(n + m) % count]);
            }
            wantedMean += wanted[n] / double(count);
        }
        // A start value above any real speed; the mean has to be complete before stretches can be
        // filtered, hence the second loop.
        circle.slowest = 1e9;
        for (std::size_t n = 0; n < count; ++n) {
            const double centre = (double(n) + 0.5 * double(window)) * kHueStep;
            // Distance to the nearest multiple of 60 degrees: a centre of 62.5 gives 92.5 mod 60 -
            // 30 = 2.5 and is skipped.
            const double corner = std::fabs(std::fmod(centre + 30.0, 60.0) - 30.0);
            if (corner < kCornerAllowance || wanted[n] < kMoving * wantedMean) continue;
            const double speed = path[n] / wanted[n];
            if (speed < circle.slowest) circle.slowest = speed, circle.slowestHue = std::fmod(centre, 360.0);
            if (speed > circle.fastest) circle.fastest = speed, circle.fastestHue = std::fmod(centre, 360.0);
        }
        circle.speedRatio = circle.fastest > 0 ? circle.slowest / circle.fastest : 0.0;
        // The field starts at 0, which a minimum could never leave, so the first circle sets it
        // outright. This has to run before the push_back below, as the empty list is what marks
        // the first circle.
        f.hueCircleSpeedRatio = f.hueCircles.empty() ? circle.speedRatio : std::min(f.hueCircleSpeedRatio, circle.speedRatio);
        f.hueCircleStep = std::max(f.hueCircleStep, circle.largestStep);
        f.hueCircleBend = std::max(f.hueCircleBend, circle.largestBend);
        f.hueCircles.push_back(circle);
    }

    // The ramps, each walked from its light end: grey from white, white to each
    // primary and secondary, each of those to black.
    struct Ramp {
        std::string name;
        std::array<int, 3> from, to;
    };
    // The order R Y G C B M is shared with `names`, the figures' primaries array and the report
    // heading; change them together.
    const std::array<std::array<int, 3>, 6> primaries{{{64, 0, 0}, {64, 64, 0}, {0, 64, 0}, {0, 64, 64}, {0, 0, 64}, {64, 0, 64}}};
    const char* names[] = {"red", "yellow", "green", "cyan", "blue", "magenta"};
    std::vector<Ramp> ramps{{"grey", {64, 64, 64}, {0, 0, 0}}};
    for (std::size_t p = 0; p < 6; ++p) ramps.push_back({std::string("white-").append(names[p]), {64, 64, 64}, primaries[p]});
    for (std::size_t p = 0; p < 6; ++p) ramps.push_back({std::string(names[p]).append("-black"), primaries[p], {0, 0, 0}});
    for (const Ramp& r : ramps) {
        // The name decides here: ramps without "-black" start at the white node. That node's
        // printed colour serves as the paper for the first tint.
        if (r.name.find("-black") == std::string::npos) {
            // The first node that is not paper, beside the paper.
            const Lab paperLab = lab[nodeIndex(r.from[0], r.from[1], r.from[2])];
            for (int t = 1; t < kFigureGrid; ++t) {
                int at[3];
                // Ends are 0 or 64 on each axis, so the division by 64 is exact and each t lands
                // on a node.
                for (int c = 0; c < 3; ++c) at[c] = r.from[std::size_t(c)] + (r.to[std::size_t(c)] - r.from[std::size_t(c)]) * t / 64;
                double step = deltaE2000(lab[nodeIndex(at[0], at[1], at[2])], paperLab);
                // Closer than this counts as still being paper, so the walk goes on to the next
                // node.
                if (step < 0.05) continue;
                if (step > f.firstTint) {
                    f.firstTint = step;
                    f.firstTintRamp = r.name;
                    // The level of the falling channels: t = 1 is 252, t = 2 is 248.
                    f.firstTintRamp.append(" at RGB level ").append(std::to_string(std::min(4 * (64 - t), 255)));
                }
                // Only the first visible tint of a ramp matters, whether or not it set a new
                // maximum.
                break;
            }
        }
        Lab previous;
        for (int t = 0; t < kFigureGrid; ++t) {
            int at[3];
            for (int c = 0; c < 3; ++c) at[c] = r.from[std::size_t(c)] + (r.to[std::size_t(c)] - r.from[std::size_t(c)]) * t / 64;
            Lab here = lab[nodeIndex(at[0], at[1], at[2])];
            if (t > 0) {
                if (here.l > previous.l + kReversalTolerance) {
                    ++f.reversals;
                    f.reversalPlaces.push_back(r.name);
                    f.reversalPlaces.back().append(" ").append(std::to_string(t)).append(": +").append(formatFixed(here.l - previous.l, 2));
                }
                // Also takes in rises below the tolerance, so the report can show a largest
                // reversal above 0 with none counted.
                f.largestReversal = std::max(f.largestReversal, here.l - previous.l);
                double step = deltaE2000(here, previous);
                if (step > f.largestStep) {
                    f.largestStep = step;
                    f.largestStepRamp = r.name;
                    f.largestStepRamp.append(" at node ").append(std::to_string(t));
                }
            }
            previous = here;
        }
    }

    // Taken from a print without ink rather than from the table's white node, so any ink the table
    // puts on white shows up in the grey figures.
    const Xyz paper = LabToXyz(print(NodeInks{}), kD50);
    double sum = 0;
    for (int t = 0; t < kFigureGrid; ++t) {
        Lab seen = relativeToPaper(lab[nodeIndex(t, t, t)], paper);
        // Compared with a neutral of the same lightness, so only the colour cast counts and not
        // the tone.
        double d = deltaE2000(seen, Lab{seen.l, 0.0, 0.0});
        if (d > f.greyMax) f.greyMax = d, f.greyMaxLevel = std::min(4 * t, 255);
        sum += d;
    }
    f.greyMean = sum / kFigureGrid;
    // Node 32 is RGB level 128.
    f.grey128 = lab[nodeIndex(32, 32, 32)].l;

    std::vector<CircleRequest> circle = circleRequests();
    std::vector<Rgb> rgb;
    for (const CircleRequest& c : circle) rgb.push_back(c.rgb);
    std::vector<NodeInks> inks = separate(rgb);
    for (std::size_t n = 0; n < circle.size(); ++n) {
        Lab got = print(inks[n]);
        // Dividing each term by the count builds the mean as the loop goes; the other circle means
        // work alike.
        f.circleDeltaE += deltaE2000(got, circle[n].lab) / double(circle.size());
        double dh = hueDifference(hueOf(got), hueOf(circle[n].lab));
        f.circleHue += dh / double(circle.size());
        f.circleHueMax = std::max(f.circleHueMax, dh);
        f.circleL += got.l / double(circle.size());
    }

    f.primariesMin = 1e9;
    for (std::size_t p = 0; p < 6; ++p) {
        Lab got = lab[nodeIndex(primaries[p][0], primaries[p][1], primaries[p][2])];
        // Looks up the limit at the hue actually printed, so a shifted hue does not lower the
        // share; the share covers chroma alone.
        double limit = printer.at(hueOf(got));
        // The limit comes from sampled two-ink mixes and interpolation, so a share slightly above
        // 1 is possible. A limit of 0 yields 0 instead of a division by zero.
        f.primaries[p] = limit > 0 ? std::hypot(got.a, got.b) / limit : 0.0;
        f.primariesMean += f.primaries[p] / 6;
        f.primariesMin = std::min(f.primariesMin, f.primaries[p]);
    }
    return f;
}

std::string formatPrintQuality(const std::string& name, const PrintQualityFigures& f) {
    // Appended piece by piece: g++ 12 at -O2 warns falsely (-Wrestrict) on chains of " " + string.
    std::string out = name;
    // The views may point into temporary strings made in the call's argument list. Those live
    // until the call's full expression ends, so they must be appended at once and not kept.
    auto put = [&out](std::initializer_list<std::string_view> parts) {
        for (std::string_view p : parts) out.append(p);
    };
    auto d = [](double v, int decimals = 2) { return formatFixed(v, decimals); };
    put({"\n  holes: ", std::to_string(f.holesOver10), " nodes > 10, ", std::to_string(f.holesOver5),
         " > 5 Delta E 2000 from their neighbours' mean\n"});
    put({"  ramps: ", std::to_string(f.reversals), " lightness reversals (largest ", d(f.largestReversal),
         " L*), largest step ", d(f.largestStep),
         " Delta E 2000 (", f.largestStepRamp, ")\n"});
    put({"  greys against the paper: max ", d(f.greyMax), ", mean ", d(f.greyMean),
         " Delta E 2000 from neutral (most at RGB ", std::to_string(f.greyMaxLevel), "); RGB 128 grey L* ", d(f.grey128, 1), "\n"});
    put({"  first tint after white: ", d(f.firstTint), " Delta E 2000 from the paper (", f.firstTintRamp, ")\n"});
    put({"  L* 60 C* 20 circle: mean ", d(f.circleDeltaE), " Delta E 2000, hue error mean ", d(f.circleHue, 1), " max ",
         d(f.circleHueMax, 1), " degrees, mean L* ", d(f.circleL, 1), "\n"});
    put({"  primaries' share of the printer's chroma at their hue: mean ", d(f.primariesMean), ", min ",
         d(f.primariesMin), " (R Y G C B M"});
    // Fills the parenthesis opened above, in the order of its heading; the next call closes it.
    for (double v : f.primaries) put({" ", d(v)});
    put({")\n"});
    put({"  neighbouring nodes: largest step ", d(f.neighbourStep), " Delta E 2000 (", f.neighbourStepPlace, ")\n"});
    put({"  hue circles (HSV, every 0.5 degrees): largest step ", d(f.hueCircleStep), " Delta E 2000, largest bend ",
         d(f.hueCircleBend), " (Delta E from the mean of the colours 5 degrees each side), slowest over fastest stretch ",
         d(f.hueCircleSpeedRatio), " (printed over input Delta E 2000 per 5 degrees, where the input moves)\n"});
    for (const auto& c : f.hueCircles)
        put({"    S ", d(c.saturation, 1), " V ", d(c.value, 2), ": step ", d(c.largestStep), " at ", d(c.atHue, 1),
             ", bend ", d(c.largestBend), " at ", d(c.bendHue, 1), ", speed ", d(c.slowest), " at ", d(c.slowestHue, 1),
             " to ", d(c.fastest), " at ", d(c.fastestHue, 1), " (ratio ", d(c.speedRatio), ")\n"});
    return out;
}

}  // namespace vz
