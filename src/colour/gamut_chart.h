// The gamut comparison chart: the a-b plane with the monitor gamut in red and the
// printer gamut in blue, the parts of the monitor gamut the printer cannot reach
// coloured pale, the printable part in its own colours.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"

namespace vz {

class ColourEngine;

// A w x h, 24-bit picture of the loaded profile's printer gamut beside the input
// (monitor) gamut.
Bitmap GamutComparisonChart(ColourEngine& engine, int32_t width, int32_t height);

}  // namespace vz
