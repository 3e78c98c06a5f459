// The gamut mapping a compiled profile carries as its default: "K Clip" towards
// the printer's cusp at every hue, with the input primaries turned onto the
// printer's own primaries, so saturated input colours print as saturated as the
// inks allow instead of being pulled towards mid grey.
#pragma once

#include "colour/colour_conversions.h"
#include "colour/gamut_boundary.h"
#include "colour/gma_record.h"
#include "profiles/printer_model.h"

namespace vz {

// The record for a printer of `model` whose gamut is `printer`, for input in the
// input RGB space of `models`.
GmaRecord defaultGamutMapping(const PrinterModel& model, const ColourModels& models, const GamutBoundary& printer);

}  // namespace vz
