// The gamut mappings a compiled profile carries, one per rendering intent, all
// of this driver's perceptual method (3):
//  - perceptual (the default, intent 0): the input white onto the paper, its
//    black onto the printer's, chroma compressed towards the printer's cusp at
//    every hue, the saturated input primaries turned onto the printer's own;
//  - saturation (2): the same with a lower knee and a little more chroma;
//  - relative colorimetric (1): the white onto the paper and nothing else; a
//    colour out of reach prints as the nearest printable colour;
//  - absolute colorimetric (6, proofing): no mapping at all.
#pragma once

#include <vector>

#include "colour/colour_conversions.h"
#include "colour/gma_record.h"
#include "profiles/printer_model.h"

namespace vz {

// Rendering intent numbers the records carry (RI#), as data type 21 selects them.
inline constexpr int kIntentPerceptual = 0;
inline constexpr int kIntentRelative = 1;
inline constexpr int kIntentSaturation = 2;
inline constexpr int kIntentAbsolute = 6;

// The perceptual record for a printer of `model`, for input in the input RGB
// space of `models`.
GmaRecord defaultGamutMapping(const PrinterModel& model, const ColourModels& models);

// All four, the perceptual one first.
std::vector<GmaRecord> intentGamutMappings(const PrinterModel& model, const ColourModels& models);

}  // namespace vz
