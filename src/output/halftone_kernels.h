// The row kernels: error diffusion with serpentine scanning and noise, threshold
// screening along a rotated axis, and the split of dark dot codes into light inks.
// All work in place on one plane row and allocate nothing.
#pragma once

#include <array>
#include <cstdint>

#include "output/halftone_tables.h"

namespace vz {

// The engine's Halftoner: one plane row of continuous-tone values (255 = no ink)
// becomes dot codes in place, with the current level set of `tables`.
using Halftoner = void (*)(HalftoneTables& tables, uint8_t* data, int32_t* errorRow, int32_t width, int32_t sin,
                           int32_t cos, int32_t direction);

// Weights 7, 3, 5, 1 sixteenths; rightward when direction > 0. `errorRow` holds
// width + 8 sums and carries the error into the next row. Does nothing when the
// data or the error row is absent.
void errorDiffusionKernel(HalftoneTables& tables, uint8_t* data, int32_t* errorRow, int32_t width, int32_t sin,
                          int32_t cos, int32_t direction);

// The work of errorDiffusionKernel once its noise counter is drawn: the rows of
// several planes can then run at the same time with the same result.
void errorDiffusionRow(const LevelSet& set, const std::array<int32_t, 256>& noise, uint8_t counter, uint8_t* data,
                       int32_t* errorRow, int32_t width, int32_t direction);

// Walks the current matrix from the walker's row start (U0, V0) along the screen
// direction (16.16 sin, cos of an angle in 0..90 degrees); the error row and the
// direction are not used.
void screeningKernel(HalftoneTables& tables, uint8_t* data, int32_t* errorRow, int32_t width, int32_t sin,
                     int32_t cos, int32_t direction);

// Dark codes of dots 0..lastIndex split into a dark and a light plane:
// 1 bit per dot codes 0..2, 2 bits per dot codes 0..6.
void SplitTwo(uint8_t* dark, uint8_t* light, int32_t lastIndex, int32_t bitsPerDot);
// The same into dark, middle and light: 1 bit per dot codes 0..3, 2 bits codes 0..9.
void SplitThree(uint8_t* dark, uint8_t* middle, uint8_t* light, int32_t bitsPerDot, int32_t lastIndex);

}  // namespace vz
