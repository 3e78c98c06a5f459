// CIE 1976 L*a*b* with the engine's thresholds and constants.
#include "colour/cie_lab.h"

#include <cmath>

namespace vz {

namespace {

// The straight segment replaces the cube root near zero, where its slope grows without bound; both
// give about 0.2069 at t = 0.008856.
inline double labF(double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; }

inline double lightnessY(double l) {
    // The L* at which the two segments meet, about 8.0. Above it, L* = 50 gives f = 66 / 116 =
    // 0.569 and Y = 0.184.
    static const double kLimit = 116.0 * std::cbrt(0.008856) - 16.0;
    if (l >= kLimit) {
        const double f = (l + 16.0) / 116.0;
        return f * f * f;
    }
    return l / 903.3;
}

inline double fromF(double f) { return f > 0.206893 ? f * f * f : (f - 16.0 / 116.0) / 7.787; }

inline double floorTiny(double v) { return v < 1e-7 ? 0.0 : v; }

}  // namespace

Lab XyzToLab(const Xyz& xyz, const Xyz& white) {
    const double y = xyz.y / white.y;
    const double fy = labF(y);
    const double l = y > 0.008856 ? 116.0 * std::cbrt(y) - 16.0 : 903.3 * y;
    return {l, 500.0 * (labF(xyz.x / white.x) - fy), 200.0 * (fy - labF(xyz.z / white.z))};
}

Xyz LabToXyz(const Lab& lab, const Xyz& white) {
    const double y = lightnessY(lab.l);
    // Taken from Y again, so a* and b* are offsets from the same f that XyzToLab used, on either
    // segment.
    const double fy = labF(y);
    const double x = fromF(fy + lab.a / 500.0);
    const double z = fromF(fy - lab.b / 200.0);
    return {floorTiny(x * white.x), floorTiny(y * white.y), floorTiny(z * white.z)};
}

}  // namespace vz
