/*
 * Maps values and hue angles to pixels of the per-hue plot and gives its hue bar a colour.
 */
#include "gma/colour_graph.h"

#include <numbers>

#include "colour/gamut_boundary.h"
#include "gma/gma_editor_commands.h"

namespace vz {

int ColourGraphY(double value, int height) { return height / 2 - nint(height * 0.5 * value); }
int ColourGraphX(double degrees, int width) { return nint(degrees * width / 360.0); }

Rgb ColourGraphBarColour(ColourModels& models, int x, int width) {
    // One turn of hue spans the width, so column width / 4 shows 90 degrees.
    GamutPoint p = pointOf(2 * std::numbers::pi * x / width, 15 * std::numbers::pi / 180, 100);
    return models.JabToRgb(Jab{p.j, p.ac, p.bc});
}

}  // namespace vz
