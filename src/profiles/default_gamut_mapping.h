// The gamut mappings a compiled profile carries, one per rendering intent, all
// of this driver's perceptual method (3):
//  - perceptual (the default, intent 0): the input white onto the paper, its
//    black onto the printer's darkest neutral, greys neutral against the paper,
//    the saturated colours moved to the printer's cusp lightness and compressed
//    towards it; no hue turns, so every colour keeps its hue;
//  - saturation (2): the same with a tenth more chroma and a lower knee;
//  - relative colorimetric (1): the white onto the paper and nothing else; a
//    colour out of reach prints as the nearest printable colour;
//  - absolute colorimetric (6, proofing): no mapping at all.
#pragma once

#include <vector>

#include "colour/gma_record.h"

namespace vz {

// Rendering intent numbers the records carry (RI#), as data type 21 selects them.
inline constexpr int kIntentPerceptual = 0;
inline constexpr int kIntentRelative = 1;
inline constexpr int kIntentSaturation = 2;
inline constexpr int kIntentAbsolute = 6;

// The four records, the perceptual one (the profile's default) first.
std::vector<GmaRecord> intentGamutMappings();

}  // namespace vz
