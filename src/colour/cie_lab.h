// CIE 1976 L*a*b* <-> XYZ relative to a given white, as the engine computes it.
#pragma once

#include "colour/ciecam97.h"

namespace vz {

struct Lab {
    double l = 0.0, a = 0.0, b = 0.0;
    bool operator==(const Lab&) const = default;
};

Lab XyzToLab(const Xyz& xyz, const Xyz& white);

// Results below 1e-7, negative ones included, become 0.
Xyz LabToXyz(const Lab& lab, const Xyz& white);

}  // namespace vz
