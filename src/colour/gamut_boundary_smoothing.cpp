// Smoothing of a boundary along hue rings and along elevation slices.
#include "colour/gamut_boundary_smoothing.h"

#include <algorithm>
#include <cmath>

#include "colour/gamut_boundary_geometry.h"

namespace vz {

namespace {

// The turning angle at `cell` between (cell - previous) and (next - cell); negative
// when the turn faces away from the reference point.
double signedTurn(const Vec3& previous, const Vec3& cell, const Vec3& next, const Vec3& reference) {
    Vec3 in = cell - previous, out = next - cell;
    double lengths = length(in) * length(out);
    // Two coinciding points give a zero dot product as well, so the angle comes out as +pi/2 and
    // not as NaN.
    if (lengths == 0.0) lengths = 0.00001;
    double angle = std::acos(std::clamp(dot(in, out) / lengths, -1.0, 1.0));
    Vec3 n = cross(in, out);
    if (dot(n, reference - previous) - dot(n, previous) < 0) angle = -angle;
    return angle;
}

}  // namespace

bool SmoothAlongHue(GamutBoundary& gbd, int j, double minAngle) {
    if (j < 0 || j >= GamutBoundary::kElevationSectors) return false;
    const Vec3 reference{0.0, 0.0, 1000.0};
    bool changed = false;
    // The pass works in place: a cell moved at i is the `previous` of i + 1, so the result depends
    // on the order of the hues.
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) {
        ConstrainCell(gbd, i - 1, j);
        ConstrainCell(gbd, i, j);
        ConstrainCell(gbd, i + 1, j);
        Vec3 previous = toVec(gbd.cell(i - 1, j).point());
        Vec3 next = toVec(gbd.cell(i + 1, j).point());
        GamutCell& cell = gbd.cell(i, j);
        Vec3 here = toVec(cell.point());
        // The negated test also skips a cell whose angle is NaN.
        if (!(signedTurn(previous, here, next, reference) < minAngle)) continue;

        // Below a chroma of 0.5 the point's own hue is unreliable, so the centre of the sector
        // stands in.
        double hue = std::hypot(here.x, here.y) < 0.5 ? GamutBoundary::hueCentre(i) : std::atan2(here.y, here.x);
        // The plane holds the J axis and the cell's hue, so the cell lands on the line between its
        // neighbours without changing hue.
        auto crossing = planeCrossing(previous, next, Vec3{-std::sin(hue), std::cos(hue), 0.0}, kCentre);
        if (!crossing)
            throw GamutBoundaryError(GamutBoundaryError::Kind::AssertionFailure,
                                     "smoothing along hue: neighbours parallel to the hue plane");
        cell.setPoint(fromVec(*crossing));
        ConstrainCell(gbd, i, j);
        changed = true;
    }
    return changed;
}

bool SmoothAlongElevation(GamutBoundary& gbd, int i, double minAngle, double blackJ) {
    constexpr int n = GamutBoundary::kElevationSectors;
    // A quarter turn back from the slice's hue gives the direction square to the slice. It serves
    // twice: as the far viewpoint that gives the turns their sign, and as one axis of the cutting
    // plane below.
    double c = GamutBoundary::hueCentre(i) - std::numbers::pi / 2;
    const Vec3 horizontal{std::cos(c), std::sin(c), 0.0};
    const Vec3 reference = 1000.0 * horizontal;
    const Vec3 black{0.0, 0.0, blackJ}, white{0.0, 0.0, 100.0};
    bool changed = false;
    for (int j = 0; j < n; ++j) {
        ConstrainCell(gbd, i, j - 1);
        ConstrainCell(gbd, i, j);
        ConstrainCell(gbd, i, j + 1);
        // The end rings have a pole as one neighbour; the poles themselves are not moved.
        Vec3 previous = j == 0 ? black : toVec(gbd.cell(i, j - 1).point());
        Vec3 next = j == n - 1 ? white : toVec(gbd.cell(i, j + 1).point());
        GamutCell& cell = gbd.cell(i, j);
        Vec3 here = toVec(cell.point());
        if (!(signedTurn(previous, here, next, reference) < minAngle)) continue;

        Vec3 offset = here - kCentre;
        if (std::hypot(here.x, here.y) < 0.5)
            offset = toVec(pointOf(GamutBoundary::hueCentre(i), GamutBoundary::elevationCentre(j), 1.0)) - kCentre;
        // This plane contains the line from kCentre to the cell and the direction square to the
        // slice, so the cell shifts roughly along its own ray and stays near its elevation.
        auto crossing = planeCrossing(previous, next, cross(offset, horizontal), kCentre);
        cell.setPoint(fromVec(crossing ? *crossing : 0.5 * (previous + next)));
        ConstrainCell(gbd, i, j);
        changed = true;
    }
    return changed;
}

}  // namespace vz
