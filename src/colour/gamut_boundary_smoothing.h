// The editor's smoothing tools for a boundary: straighten sharp inward turns
// along a ring of equal elevation or along a slice of equal hue.
#pragma once

#include "colour/gamut_boundary.h"

namespace vz {

// One pass over ring j (neighbours cyclic along hue). A cell whose signed turning
// angle is below minAngle (radians) moves onto the segment between its
// neighbours. Returns whether any cell moved. Throws GamutBoundaryError
// (AssertionFailure) when that segment runs parallel to the cell's hue plane.
bool SmoothAlongHue(GamutBoundary& gbd, int j, double minAngle);

// The same over hue slice i from the black point (J blackJ) to the white point
// (J 100); a segment parallel to the plane gives the neighbours' midpoint.
bool SmoothAlongElevation(GamutBoundary& gbd, int i, double minAngle, double blackJ);

}  // namespace vz
