// Colour differences between two CIE L*a*b* colours: the plain Euclidean
// distance (CIE 1976) and CIEDE2000, which weights lightness, chroma and hue the
// way observers judge small differences.
#pragma once

#include "colour/cie_lab.h"

namespace vz {

double deltaE76(const Lab& first, const Lab& second);

// CIEDE2000 with the parametric factors kL = kC = kH = 1, computed as in
// Sharma, Wu and Dalal's implementation notes (the mean hue and hue difference
// taken on the shorter arc, a hue of 0 for a colour without chroma).
// Symmetric in its arguments.
double deltaE2000(const Lab& first, const Lab& second);

}  // namespace vz
