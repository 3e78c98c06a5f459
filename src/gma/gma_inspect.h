// INSPECT: one screen colour traced through the print path (input model,
// gamut mapping, printer viewing conditions, device table, black generation,
// ink limit and ink curves), line by line as the editor's memo shows it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "colour/colour_engine.h"
#include "gma/gma_editor_commands.h"

namespace vz {

struct InspectResult {
    std::vector<std::string> lines;
    std::array<int32_t, 6> inks{};  // K, C, M, Y, ink 5, ink 6 after the ink limit (the bars)
    std::string text() const;       // the lines joined by CR LF, as copied to the clipboard
};

// The device table is looked up with the engine's own conversion; without one the
// inks are 0. The engine's working record maps the colour unless it is disabled.
InspectResult InspectColour(ColourEngine& engine, int r, int g, int b);

// The hues (radians, 0..2 pi) of the printer's cyan, magenta, yellow and their
// pairs, for the editor's "Hue": for each ink combination the colour on an
// L*a*b* grid (L* 5..95 by 5, a* and b* -120..120 by 6) whose inks in the device
// table come nearest to it, looked up unmapped. nullopt without a device table.
std::optional<InkPrimaryHues> InkPrimaryHuesFromDeviceTable(ColourEngine& engine);

}  // namespace vz
