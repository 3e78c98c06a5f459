// CIE 1976 and CIEDE2000 colour differences.
#include "colour/delta_e.h"

#include <cmath>
#include <numbers>

namespace vz {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr double kPow25To7 = 6103515625.0;  // 25^7

// Hue angle in degrees 0..360; 0 for a colour without chroma.
double hueDegrees(double a, double b) {
    // Handled apart because atan2 returns pi or -pi for zeros when a is a negative zero.
    if (a == 0.0 && b == 0.0) return 0.0;
    double h = std::atan2(b, a) / kDegree;
    return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

double deltaE76(const Lab& first, const Lab& second) {
    return std::hypot(first.l - second.l, first.a - second.a, first.b - second.b);
}

double deltaE2000(const Lab& first, const Lab& second) {
    // a* is stretched for near-neutral colours before chroma and hue are taken.
    double cMeanAb = 0.5 * (std::hypot(first.a, first.b) + std::hypot(second.a, second.b));
    double c7 = std::pow(cMeanAb, 7.0);
    // g falls from 0.5 at no chroma towards 0 at high chroma. At a mean chroma of 25 both terms
    // equal 25^7, so g = 0.5 * (1 - sqrt(0.5)), about 0.146.
    double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + kPow25To7)));
    double a1 = (1.0 + g) * first.a, a2 = (1.0 + g) * second.a;
    double c1 = std::hypot(a1, first.b), c2 = std::hypot(a2, second.b);
    double h1 = hueDegrees(a1, first.b), h2 = hueDegrees(a2, second.b);

    double dL = second.l - first.l;
    double dC = c2 - c1;
    bool neutral = c1 * c2 == 0.0;
    double dh = 0.0;
    if (!neutral) {
        // Hues 350 and 10 differ by -340, which becomes +20 on the shorter arc.
        dh = h2 - h1;
        if (dh > 180.0)
            dh -= 360.0;
        else if (dh < -180.0)
            dh += 360.0;
    }
    double dH = 2.0 * std::sqrt(c1 * c2) * std::sin(0.5 * dh * kDegree);

    double lMean = 0.5 * (first.l + second.l);
    double cMean = 0.5 * (c1 + c2);
    // With a neutral colour the sum stays unhalved: that colour's hue is 0, so the sum is already
    // the other one's hue. Otherwise 350 and 10 add up to 360, and the last branch gives a mean of
    // 0 rather than 180.
    double hMean = h1 + h2;
    if (!neutral) {
        if (std::fabs(h1 - h2) <= 180.0)
            hMean *= 0.5;
        else if (hMean < 360.0)
            hMean = 0.5 * (hMean + 360.0);
        else
            hMean = 0.5 * (hMean - 360.0);
    }

    double t = 1.0 - 0.17 * std::cos((hMean - 30.0) * kDegree) + 0.24 * std::cos(2.0 * hMean * kDegree) +
               0.32 * std::cos((3.0 * hMean + 6.0) * kDegree) - 0.20 * std::cos((4.0 * hMean - 63.0) * kDegree);
    // The rotation peaks at 30 degrees for a mean hue of 275 and fades quickly on either side, so
    // rT matters only for fairly saturated blues.
    double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
    double cMean7 = std::pow(cMean, 7.0);
    double rC = 2.0 * std::sqrt(cMean7 / (cMean7 + kPow25To7));
    double l50 = (lMean - 50.0) * (lMean - 50.0);
    double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    double sC = 1.0 + 0.045 * cMean;
    double sH = 1.0 + 0.015 * cMean * t;
    double rT = -std::sin(2.0 * dTheta * kDegree) * rC;

    double l = dL / sL, c = dC / sC, h = dH / sH;
    // The signs of c and h count in the cross term. Swapping the arguments flips both, so their
    // product and the result stay the same.
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

}  // namespace vz
