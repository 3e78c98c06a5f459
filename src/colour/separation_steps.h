// The steps every separation applies to a colour, in this order: the conversion
// through the device table, black generation, the total ink limit, then (after
// the caller's inversion) the ink curves. The colour engine and a prepared
// ColourTransform both run them on what they hold.
#pragma once

#include <cstdint>

#include "colour/black_generation_settings.h"
#include "colour/colour_conversions.h"
#include "colour/device_lut.h"
#include "colour/gamut_mapping.h"
#include "colour/ink_levels.h"
#include "colour/profile_tables.h"

namespace vz {

// RGB (0..255) or L*a*b* (L 0..100, a and b -128..128) to the ink amounts K, C,
// M, Y, Extra1, Extra2 (0 none .. 255 full; Extra3 and Extra4 none), gamut-mapped
// unless the mapper's record is disabled; all zero without a device table.
InkLevels ConvertThroughDeviceLut(const ColourModels& models, const GamutMapper& mapper, const DeviceLut* deviceLut,
                                  int32_t c1, int32_t c2, int32_t c3, bool labInput);
// The fraction of K moved into C, M and Y at the black channel's lightness x.
double BlackGenerationCurve(const BlackGenerationSettings& settings, double x);
// Moves part of K into C, M and Y by the black generation curve.
void GenerateBlack(const BlackGenerationSettings& settings, const BlackBlendTables* blendTables, InkLevels& inks);
// Scales C, M, Y, Extra1 and Extra2 into what the ink limit leaves beside K.
void LimitTotalInk(const BlackGenerationSettings& settings, InkLevels& inks);
// Each ink's value becomes its curve's entry.
void ApplyInkCurves(const InkCurves& curves, InkLevels& inks);

}  // namespace vz
