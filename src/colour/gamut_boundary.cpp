// Building the gamut boundary: reset, samples, cell constraints and both fills.
#include "colour/gamut_boundary.h"

#include <cmath>

#include "colour/gamut_boundary_geometry.h"

namespace vz {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Where the line through a and b meets the plane {x : n . (x - origin) = 0}.
GamutPoint crossPlane(const GamutPoint& a, const GamutPoint& b, const Vec3& normal, const Vec3& origin,
                      const char* where) {
    // The line is not cut to the segment, so the crossing may lie beyond a or b.
    auto crossing = planeCrossing(toVec(a), toVec(b), normal, origin);
    if (!crossing) throw GamutBoundaryError(GamutBoundaryError::Kind::AssertionFailure, where);
    return fromVec(*crossing);
}

// Replaces the polar form and the point together, whereas ConstrainCell moves only the point.
void takePoint(GamutCell& cell, const GamutPoint& p) {
    GamutPolar polar = polarOf(p);
    cell.alpha = float(polar.alpha);
    cell.theta = float(polar.theta);
    cell.r = float(polar.r);
    cell.setPoint(p);
}

}  // namespace

GamutPolar polarOf(const GamutPoint& p) {
    double c = std::hypot(p.ac, p.bc);
    double y = p.j - 50.0;
    return {std::atan2(p.bc, p.ac), std::atan2(y, c), std::hypot(c, y)};
}

GamutPoint pointOf(double alpha, double theta, double r) {
    double c = r * std::cos(theta);
    return {50.0 + r * std::sin(theta), c * std::cos(alpha), c * std::sin(alpha)};
}

void GamutCell::setPoint(const GamutPoint& p) {
    j = float(p.j);
    ac = float(p.ac);
    bc = float(p.bc);
}

int GamutBoundary::hueSectorOf(double alpha) {
    if (!std::isfinite(alpha)) return 0;
    double a = std::fmod(alpha, kTwoPi);
    // An angle of -0.1 becomes about 6.18 and lands in sector 20. A tiny negative angle can round
    // to a full turn here, which would give sector 21 without the limit below.
    if (a < 0) a += kTwoPi;
    int i = int(a / kHueStep);
    return i < 0 ? 0 : i > kHueSectors - 1 ? kHueSectors - 1 : i;
}

int GamutBoundary::elevationSectorOf(double theta) {
    if (!std::isfinite(theta)) return kElevationSectors / 2;
    // The horizontal direction, theta 0, gives 10.5 and so the middle sector 10, the same one used
    // for a value that is not finite.
    double s = (theta + kPi / 2) / kElevationStep;
    if (s < 0) return 0;
    if (s >= kElevationSectors - 1) return kElevationSectors - 1;
    return int(s);
}

// For two of the kinds what() is a fixed text, so the place passed by crossPlane is found only
// through detail().
GamutBoundaryError::GamutBoundaryError(Kind kind, const std::string& detail)
    : vz::Error(kind == Kind::AssertionFailure ? vz::ErrorKind::Internal : vz::ErrorKind::Damaged,
                kind == Kind::WrongSize          ? "GAMUT NVAL WRONG SIZE"
                : kind == Kind::AssertionFailure ? "Assertion failure"
                                                 : detail),
      kind_(kind),
      detail_(detail) {}

// The radius stored in r is the distance a sample must exceed to be kept. The point matters even
// in a cell that stays empty, since the fills take their direction from it.
double ResetBoundary(GamutBoundary& gbd, double radius) {
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) {
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) {
            GamutCell& cell = gbd.cell(i, j);
            double alpha = GamutBoundary::hueCentre(i), theta = GamutBoundary::elevationCentre(j);
            cell.alpha = float(alpha);
            cell.theta = float(theta);
            cell.r = float(radius);
            cell.setPoint(pointOf(alpha, theta, radius));
            cell.count = 0;
        }
    }
    return 50.0 - radius;
}

void AddSample(GamutBoundary& gbd, double j, double ac, double bc) {
    if (!std::isfinite(j) || !std::isfinite(ac) || !std::isfinite(bc)) return;
    // Compares squared chroma, so 0.25 stands for a chroma of 0.5. On the J axis itself hue has no
    // meaning.
    if (ac * ac + bc * bc < 0.25) return;
    GamutPolar polar = polarOf({j, ac, bc});
    // Finite but huge coordinates can still overflow to an infinite radius.
    if (!std::isfinite(polar.r)) return;
    GamutCell& cell = gbd.cell(GamutBoundary::hueSectorOf(polar.alpha), GamutBoundary::elevationSectorOf(polar.theta));
    if (polar.r > cell.r) {
        cell.alpha = float(polar.alpha);
        cell.theta = float(polar.theta);
        cell.r = float(polar.r);
        cell.setPoint({j, ac, bc});
        ++cell.count;
    }
}

void ConstrainCell(GamutBoundary& gbd, int i, int j) {
    if (j < 0 || j >= GamutBoundary::kElevationSectors) return;
    // Wrapped here although cell() wraps too, because the sector limits below are computed from i.
    i = ((i % GamutBoundary::kHueSectors) + GamutBoundary::kHueSectors) % GamutBoundary::kHueSectors;
    GamutCell& cell = gbd.cell(i, j);
    GamutPolar p = polarOf(cell.point());
    double sectorStart = i * GamutBoundary::kHueStep, sectorEnd = (i + 1) * GamutBoundary::kHueStep;
    if (p.alpha < 0) p.alpha += kTwoPi;
    // A point just past 2 pi in the last sector reads as a small angle.
    if (std::abs(p.alpha - sectorEnd) > kPi) p.alpha += kTwoPi;
    p.alpha = limited(p.alpha, sectorStart, sectorEnd);
    double low = j * GamutBoundary::kElevationStep - kPi / 2;
    p.theta = limited(p.theta, low, low + GamutBoundary::kElevationStep);
    // Keeps the point off the centre, where it would have no direction.
    if (p.r < 0.5) p.r = 0.5;
    cell.setPoint(pointOf(p.alpha, p.theta, p.r));
}

// Cells are filled in place, so one filled here serves as a neighbour for those after it. A cell
// without a filled neighbour on both sides in reach keeps its reset point and stays empty.
void FillAlongHue(GamutBoundary& gbd, int j) {
    constexpr int n = GamutBoundary::kHueSectors;
    for (int i = 0; i < n; ++i) {
        if (gbd.cell(i, j).filled()) continue;
        int next = -1;
        // k may run past 20, where cell() wraps round the hue circle; only the stored index is
        // reduced.
        for (int k = i + 1; k <= i + 6 && next < 0; ++k)
            if (gbd.cell(k, j).filled()) next = k % n;
        if (next < 0) continue;
        int previous = -1;
        // The search starts from next, not from i, so the two neighbours are at most six sectors
        // apart. For i = 3 and next = 7 it tries 6 down to 1, passing the empty cell itself.
        for (int k = next - 1; k >= next - 6 && previous < 0; --k)
            if (gbd.cell(k, j).filled()) previous = (k + n) % n;
        if (previous < 0) continue;

        // All three points are moved into their sectors before any is read, and the neighbours
        // keep the moved points afterwards.
        ConstrainCell(gbd, previous, j);
        ConstrainCell(gbd, i, j);
        ConstrainCell(gbd, next, j);
        GamutCell& cell = gbd.cell(i, j);
        // The vertical plane through the J axis and the cell's point.
        double hue = std::atan2(double(cell.bc), double(cell.ac));
        // The normal is horizontal, so the plane contains the whole J axis and the origin serves
        // as well as the centre at J 50.
        Vec3 normal{-std::sin(hue), std::cos(hue), 0.0};
        GamutPoint p = crossPlane(gbd.cell(previous, j).point(), gbd.cell(next, j).point(), normal, Vec3{0, 0, 0},
                                  "fill along hue: neighbours parallel to the hue plane");
        takePoint(cell, p);
        cell.count = 1;
        // The crossing has the right hue line but may fall outside the cell's elevation range or
        // too near the centre.
        ConstrainCell(gbd, i, j);
    }
}

// Works like FillAlongHue but does not wrap: past the ends, the white and black points on the J
// axis stand in for filled neighbours.
void FillAlongElevation(GamutBoundary& gbd, int i, double blackJ, double whiteJ) {
    constexpr int n = GamutBoundary::kElevationSectors;
    const GamutPoint whitePole{whiteJ, 0.0, 0.0}, blackPole{blackJ, 0.0, 0.0};
    for (int j = 0; j < n; ++j) {
        if (gbd.cell(i, j).filled()) continue;
        int upper = -1;
        for (int k = j + 1; k <= j + 6 && upper < 0; ++k)
            if (k >= n || gbd.cell(i, k).filled()) upper = k;
        if (upper < 0) continue;
        // -1 cannot mark a failed search here because it stands for the black pole.
        int lower = n;  // n: none found
        for (int k = upper - 1; k >= upper - 6 && lower == n; --k)
            if (k < 0 || gbd.cell(i, k).filled()) lower = k;
        if (lower == n) continue;

        if (upper < n) ConstrainCell(gbd, i, upper);
        if (lower >= 0) ConstrainCell(gbd, i, lower);
        // The minimum radius set here also keeps the offset used for the plane's normal from being
        // zero.
        ConstrainCell(gbd, i, j);
        GamutCell& cell = gbd.cell(i, j);
        GamutPoint top = upper >= n ? whitePole : gbd.cell(i, upper).point();
        GamutPoint bottom = lower < 0 ? blackPole : gbd.cell(i, lower).point();
        // The plane through the centre spanned by the cell's offset and the
        // horizontal direction across the sector's centre hue.
        double across = GamutBoundary::hueCentre(i) - kPi / 2;
        Vec3 normal = cross(toVec(cell.point()) - kCentre, Vec3{std::cos(across), std::sin(across), 0.0});
        GamutPoint p = crossPlane(bottom, top, normal, kCentre, "fill along elevation: neighbours parallel to the plane");
        takePoint(cell, p);
        cell.count = 1;
        ConstrainCell(gbd, i, j);
    }
}

double BuildSourceBoundary(GamutBoundary& gbd, const RgbToJabFunction& rgbToJab) {
    ResetBoundary(gbd, 5.0);
    auto add = [&](int r, int g, int b) {
        GamutPoint p = rgbToJab(r, g, b);
        AddSample(gbd, p.j, p.ac, p.bc);
    };
    // The faces B = 0, B = 255, G = 0, G = 255, R = 0, R = 255, in that order:
    // among samples at equal distance the first one stays.
    for (int face = 0; face < 6; ++face) {
        // Even faces fix the channel at 0 and odd ones at 255: face 3 gives 1 * 255, hence G =
        // 255.
        int fixed = face % 2 * 255;
        for (int u = 0; u <= 64; ++u) {
            for (int v = 0; v <= 64; ++v) {
                // Integer division still reaches both ends: 0 gives 0, 32 gives 127 and 64 gives
                // 255.
                int a = u * 255 / 64, b = v * 255 / 64;
                if (face < 2) add(a, b, fixed);
                else if (face < 4) add(a, fixed, b);
                else add(fixed, a, b);
            }
        }
    }
    double blackJ = rgbToJab(0, 0, 0).j;
    // Elevation goes first, so the cells it fills can serve as neighbours for the hue fill. It
    // closes the columns with the measured black and a white fixed at J 100.
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) FillAlongElevation(gbd, i, blackJ, 100.0);
    for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) FillAlongHue(gbd, j);
    return blackJ;
}

}  // namespace vz
