// Boundary queries: point at a hue, distance along a ray, radius, maximum chroma.
#include "colour/gamut_boundary_query.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "colour/gamut_boundary_geometry.h"

namespace vz {

namespace {

GamutPoint along(const GamutPoint& a, const GamutPoint& b, double t) {
    return {a.j + t * (b.j - a.j), a.ac + t * (b.ac - a.ac), a.bc + t * (b.bc - a.bc)};
}

// BoundaryPointAtHue with the hue's sector, sine and cosine worked out once per walk.
GamutPoint pointAtHue(const GamutBoundary& gbd, int j, int k, double sinHue, double cosHue) {
    GamutPoint p = gbd.cell(k - 1, j).point(), s = gbd.cell(k, j).point(), n = gbd.cell(k + 1, j).point();
    // Signed distance from the vertical plane through the J axis at this hue. At hue 0 it is
    // simply bc, so the sign tells on which side of the plane a point lies.
    auto distance = [&](const GamutPoint& x) { return -sinHue * x.ac + cosHue * x.bc; };
    double dp = distance(p), ds = distance(s), dn = distance(n);
    // Points within 0.1 of the plane are taken as they are. Past these tests, distances of
    // opposite sign differ by at least 0.2, so the divisions below stay clear of zero.
    if (std::abs(dp) < 0.1) return p;
    if (std::abs(ds) < 0.1) return s;
    if (std::abs(dn) < 0.1) return n;
    // Ordering the neighbours so that dp is the larger leaves only falls from plus to minus to
    // test.
    if (dp < dn) {
        std::swap(p, n);
        std::swap(dp, dn);
    }
    // With dp = 3 and ds = -1 the fraction is 0.75, where the distance 3 - 0.75 * 4 is zero.
    if (dp > 0 && ds < 0) return along(p, s, dp / (dp - ds));
    if (ds > 0 && dn < 0) return along(s, n, ds / (ds - dn));
    // All three lie on one side of the plane, so nothing crosses it and the neighbours' midpoint
    // serves.
    return along(p, n, 0.5);
}

}  // namespace

GamutPoint BoundaryPointAtHue(const GamutBoundary& gbd, int j, double hue) {
    return pointAtHue(gbd, j, GamutBoundary::hueSectorOf(hue), std::sin(hue), std::cos(hue));
}

double DistanceToBoundary(const GamutBoundary& gbd, double blackJ, double centreJ, double r, double theta,
                          double hue) {
    double cp = r * std::cos(theta);
    double jp = 50.0 + r * std::sin(theta);
    // A ray with almost no chroma counts as vertical and ends at a pole: with centreJ 60 and
    // blackJ 10, a point at J 40 gives 50. Returning here also keeps cp away from zero in the
    // division below.
    if (cp <= 1.5) {
        if (jp - centreJ < -0.15) return std::abs(blackJ - centreJ);
        if (std::abs(jp - centreJ) <= 0.15) return 0.0;
        return std::abs(100.0 - centreJ);
    }
    // Rotate the hue plane so that the ray is the positive first axis.
    double phi = std::atan((jp - centreJ) / cp);
    double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    struct Rotated {
        double along, across;
    };
    // After the turn, `along` is measured on the ray and `across` is the offset from it, so the
    // boundary meets the ray where `across` changes sign.
    auto rotate = [&](double c, double j) {
        double y = j - centreJ;
        return Rotated{c * cosPhi + y * sinPhi, -c * sinPhi + y * cosPhi};
    };

    constexpr int kVertices = GamutBoundary::kElevationSectors + 2;
    Rotated vertex[kVertices];
    vertex[0] = rotate(0.0, 100.0);
    const int sector = GamutBoundary::hueSectorOf(hue);
    const double sinHue = std::sin(hue), cosHue = std::cos(hue);
    // Rings run from the top down so that consecutive vertices form one line from the white pole
    // to the black pole.
    for (int j = GamutBoundary::kElevationSectors - 1, v = 1; j >= 0; --j, ++v) {
        GamutPoint b = pointAtHue(gbd, j, sector, sinHue, cosHue);
        vertex[v] = rotate(std::hypot(b.ac, b.bc), b.j);
    }
    vertex[kVertices - 1] = rotate(0.0, blackJ);

    // The largest `along` wins, so an outline crossed several times answers with its farthest
    // crossing.
    double best = -1.0;
    for (int v = 0; v + 1 < kVertices; ++v) {
        const Rotated& a = vertex[v];
        const Rotated& b = vertex[v + 1];
        bool lastPair = v + 2 == kVertices;
        if (!lastPair && std::abs(a.across) < 0.1) {
            best = std::max(best, a.along);
        } else if (!lastPair && std::abs(b.across) < 0.1) {
            best = std::max(best, b.along);
        } else if ((a.across < 0) != (b.across < 0) && a.across != b.across) {
            double t = a.across / (a.across - b.across);
            best = std::max(best, a.along + t * (b.along - a.along));
        }
    }
    return best;
}

double BoundaryRadius(const GamutBoundary& gbd, double blackJ, double r, double theta, double alpha, double jd) {
    if (!(r * std::cos(theta) > 1.0)) return theta >= 0 ? 50.0 : std::abs(jd - 50.0);
    int j = GamutBoundary::elevationSectorOf(theta);
    GamutPolar first = polarOf(BoundaryPointAtHue(gbd, j, alpha));
    if (std::abs(theta - first.theta) < 0.001) return first.r;

    // The second point is taken on theta's side of the first; past the last ring a pole takes its
    // place.
    int neighbour = theta <= first.theta ? j - 1 : j + 1;
    GamutPolar second;
    if (neighbour >= GamutBoundary::kElevationSectors) {
        second = {0.0, std::numbers::pi / 2, 50.0};
    } else if (neighbour < 0) {
        second = {0.0, -std::numbers::pi / 2, std::abs(blackJ - 50.0)};
    } else {
        second = polarOf(BoundaryPointAtHue(gbd, neighbour, alpha));
        if (std::abs(theta - second.theta) < 0.001) return second.r;
    }
    // In the plane turned by -theta the direction is the first axis.
    double y1 = first.r * std::sin(first.theta - theta), y2 = second.r * std::sin(second.theta - theta);
    if (std::abs(y1) < 0.1) return first.r;
    if (std::abs(y2) < 0.1) return second.r;
    double x1 = first.r * std::cos(first.theta - theta), x2 = second.r * std::cos(second.theta - theta);
    // The y values are offsets from the direction, the x values distances along it. Offsets of -2
    // and 6 give t = 0.25; equal offsets would divide by zero, hence 0.5.
    double t = y1 == y2 ? 0.5 : y1 / (y1 - y2);
    return x1 + t * (x2 - x1);
}

double MaxChromaAtHue(const GamutBoundary& destination, double hue) {
    double best = 0.0;
    for (int j = 1; j <= GamutBoundary::kElevationSectors - 2; ++j) {
        GamutPoint p = BoundaryPointAtHue(destination, j, hue);
        best = std::max(best, std::hypot(p.ac, p.bc));
    }
    return best;
}

}  // namespace vz
