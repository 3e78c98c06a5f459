// What a user sees of a job's RGB lookup table on a printer: every node's inks
// printed on a printer model and judged as a print is judged by eye: holes
// (nodes far from their neighbours), lightness reversals and jumps on the ramps
// from white to the primaries and from the primaries to black, grey balance
// against the paper, the tone of mid grey, the hue and colour of in-gamut
// colours, and how much of the printer's chroma the primaries reach.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "colour/cie_lab.h"
#include "colour/rgb_space.h"

namespace vz {

// Ink amounts in plane order K C M Y ink5 ink6: 0 no ink, 255 full.
using NodeInks = std::array<uint8_t, 6>;
// The colour a printer prints for the amounts (CIE L*a*b*, D50).
using PrintedColour = std::function<Lab(const NodeInks&)>;
// The inks the job prints for RGB colours that need not be nodes.
using RgbSeparation = std::function<std::vector<NodeInks>(std::span<const Rgb>)>;

inline constexpr int kFigureGrid = 65;  // node (i, j, k) is RGB (min(4i, 255), min(4j, 255), min(4k, 255))

// The printer's largest chroma at every hue, from dense two-ink mixes of its
// coloured inks (planes 1 .. inks-1), 1 degree apart.
class PrinterHueChroma {
public:
    PrinterHueChroma(const PrintedColour& print, int inks);
    double at(double hueDegrees) const;

private:
    std::array<double, 360> chroma_{};
};

struct PrintQualityFigures {
    int holesOver10 = 0;   // nodes farther than 10 Delta E 2000 from their six neighbours' mean
    int holesOver5 = 0;
    int reversals = 0;     // steps on the 13 ramps that get lighter (> 0.2 L*) as the input darkens
    double largestReversal = 0;  // L*
    std::vector<std::string> reversalPlaces;  // "ramp node: +dL*", every reversal
    double largestStep = 0;  // Delta E 2000 between neighbouring ramp nodes
    std::string largestStepRamp;
    double greyMax = 0, greyMean = 0;  // Delta E 2000 of the grey ramp from neutral, relative to the paper
    int greyMaxLevel = 0;              // RGB level of the grey farthest from neutral
    // Delta E 2000 from the paper (the table prints RGB 252 .. 255 as paper) to
    // the first tint below it, on the grey ramp and the six ramps from white.
    double firstTint = 0;
    std::string firstTintRamp;
    double grey128 = 0;                // L* of RGB 128 grey
    double circleDeltaE = 0, circleHue = 0, circleHueMax = 0, circleL = 0;  // L* 60 C* 20 circle
    std::array<double, 6> primaries{};  // R Y G C B M: chroma over the printer's chroma at the printed hue
    double primariesMean = 0, primariesMin = 0;
    // The largest Delta E 2000 between two neighbouring nodes of the whole
    // table (one step of one of R, G, B), and where: "RGB (r, g, b) -> (r, g, b)".
    double neighbourStep = 0;
    std::string neighbourStepPlace;
    // Hue circles of the input (HSV hue every half degree at a saturation and
    // value), separated as a picture's pixels are: the largest Delta E 2000
    // between consecutive colours and the hue it lies at, and the largest bend,
    // the L*a*b* distance of a colour from the mean of the colours 5 degrees
    // each side, which a sudden change of direction or speed shows as an edge
    // even where every small step is small.
    // The speed over 5 degree stretches: the printed path (Delta E 2000 along
    // the half-degree steps) over the input's own path there, the slowest and
    // the fastest stretch and their ratio, leaving out the stretches within 7.5
    // degrees of the input's primaries and secondaries, where the picture turns
    // itself, and those where the input moves at less than half its mean speed
    // on the circle. A mapping that piles the colours far beyond the printer
    // onto one point of its boundary prints a plateau there, and the eye sees
    // an edge where the print starts moving again.
    struct HueCircle {
        double saturation = 0, value = 0;
        double largestStep = 0, atHue = 0;
        double largestBend = 0, bendHue = 0;
        double slowest = 0, slowestHue = 0, fastest = 0, fastestHue = 0;
        double speedRatio = 0;  // slowest / fastest
    };
    std::vector<HueCircle> hueCircles;
    double hueCircleStep = 0, hueCircleBend = 0;  // the largest of them
    double hueCircleSpeedRatio = 0;               // the smallest of them
};

// `nodes` is the table, 65^3 nodes in (i, j, k) order.
PrintQualityFigures measurePrintQuality(std::span<const NodeInks> nodes, const RgbSeparation& separate,
                                        const PrintedColour& print, const PrinterHueChroma& printer);

// Lines for a report; `name` heads them.
std::string formatPrintQuality(const std::string& name, const PrintQualityFigures& f);

// The requested colours of the circle: L* 60, C* 20 every 10 degrees as input RGB
// (BT.709 primaries, gamma 2.2, D65; Bradford from D50), and the L*a*b* (D50) of
// each RGB value as rounded.
struct CircleRequest {
    Rgb rgb;
    Lab lab;
};
std::vector<CircleRequest> circleRequests();

// The input RGB of HSV hue h (degrees), saturation s and value v (0 .. 1), rounded.
Rgb hsvToRgb(double h, double s, double v);

}  // namespace vz
