// The colour graph ("Color Specific Parameters"): where its two per-hue curves
// and its hue bar go, for a plot of width W and height H.
#pragma once

#include "colour/colour_conversions.h"

namespace vz {

// A value v at y = H/2 - nint(H * 0.5 * v); a hue angle in degrees at nint(a * W / 360).
int ColourGraphY(double value, int height);
int ColourGraphX(double degrees, int width);
// The hue bar's colour at column x: hue 2 pi x / W, elevation 15 degrees,
// radius 100 about J 50, as screen RGB.
Rgb ColourGraphBarColour(ColourModels& models, int x, int width);

}  // namespace vz
