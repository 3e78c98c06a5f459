// INSPECT: one screen colour traced through the print path (input model,
// gamut mapping, printer viewing conditions, device table, black generation,
// ink limit and ink curves), line by line as the editor's memo shows it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "colour/colour_engine.h"

namespace vz {

struct InspectResult {
    std::vector<std::string> lines;
    std::array<int32_t, 6> inks{};  // K, C, M, Y, ink 5, ink 6 after the ink limit (the bars)
    std::string text() const;       // the lines joined by CR LF, as copied to the clipboard
};

// The device table is looked up with the engine's own conversion; without one the
// inks are 0. The engine's working record maps the colour unless it is disabled.
InspectResult InspectColour(ColourEngine& engine, int r, int g, int b);

}  // namespace vz
