// Questions the gamut mapping asks of a boundary: its point at a hue, and the
// distance to it along a ray in a hue plane or from the centre.
#pragma once

#include "colour/gamut_boundary.h"

namespace vz {

// The boundary point of elevation ring j in the vertical plane of hue x
// (radians), interpolated between the neighbouring cells of x's sector.
GamutPoint BoundaryPointAtHue(const GamutBoundary& gbd, int j, double hue);

// Distance from (centreJ, chroma 0) to the boundary along the ray through the
// point given by r and theta about (J 50, 0, 0), in the plane of `hue`; the
// boundary runs from the white pole (J 100) through the 21 rings to the black
// pole (J blackJ). -1 when the ray meets no segment.
double DistanceToBoundary(const GamutBoundary& gbd, double blackJ, double centreJ, double r, double theta, double hue);

// Distance from (J 50, 0, 0) to the boundary in direction (theta, alpha). A
// direction of almost no chroma answers 50 upwards and |jd - 50| downwards, with
// jd the engine's destination black lightness.
double BoundaryRadius(const GamutBoundary& gbd, double blackJ, double r, double theta, double alpha, double jd);

// The largest chroma of the boundary points of rings 1..19 at `hue` (0 if none).
double MaxChromaAtHue(const GamutBoundary& destination, double hue);

}  // namespace vz
