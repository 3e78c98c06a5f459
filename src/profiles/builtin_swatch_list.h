// The built-in swatch list measured on the virtual printer: the sample
// profiles' swatches.
#pragma once

#include <vector>

#include "profiles/builtin_swatch_inks.h"
#include "profiles/swatch_line.h"

namespace vz {

// builtinSwatchInks() with the measured values and display colours of the
// virtual printer with orange and green inks, without noise; the system
// carries them and prints from the inks only.
std::vector<SwatchLine> builtinSwatchList();

}  // namespace vz
