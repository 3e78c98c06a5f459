// The row kernels: error diffusion with serpentine scanning and noise, threshold
// screening along a rotated axis, and the split of dark dot codes into light inks.
// All work in place on one plane row, allocate nothing and take every per-call
// value (origin, counter, direction, error row) as an argument; the tables they
// read are prepared once and only read.
#pragma once

#include <cstdint>
#include <memory>

#include "output/halftone_tables.h"
#include "output/kernel_path.h"

namespace vz {

// The prepared tables of error diffusion for one level set and noise table.
class DiffusionTables {
public:
    DiffusionTables(const LevelSet& set, const NoiseTable& noise);
    ~DiffusionTables();
    // The fast tables hold addresses inside themselves.
    DiffusionTables(const DiffusionTables&) = delete;
    DiffusionTables& operator=(const DiffusionTables&) = delete;

    struct Fast;

private:
    friend void diffuseRow(const DiffusionTables&, uint8_t, uint8_t*, int32_t*, int32_t, int32_t, KernelPath);
    LevelSet set_;
    NoiseTable noise_;
    std::unique_ptr<Fast> fast_;  // null for level values outside 0..255: the row goes a dot at a time
};

// One plane row of continuous-tone values (255 = no ink) becomes dot codes in
// place. Weights 7, 3, 5, 1 sixteenths; rightward when direction > 0. `errorRow`
// holds width + 8 sums and carries the error into the next row; `counter` is the
// row's draw from the generator, the start of its walk through the noise. Does
// nothing when the data or the error row is absent.
void diffuseRow(const DiffusionTables& tables, uint8_t counter, uint8_t* data, int32_t* errorRow, int32_t width,
                int32_t direction, KernelPath path = KernelPath::Native);

// Screens one plane row in place: walks `screen` from the row origin (originU,
// originV) along the screen direction (16.16 sin, cos of an angle in 0..90
// degrees); `counter` as for diffuseRow. Both paths give the same dots; the
// native one takes eight dots at a time where the processor has AVX2.
void screenRow(const LevelSet& set, const NoiseTable& noise, const ThresholdScreen& screen, uint32_t originU,
               uint32_t originV, int32_t sin, int32_t cos, uint8_t counter, uint8_t* data, int32_t width,
               KernelPath path = KernelPath::Native);

// Dark codes of dots 0..lastIndex split into a dark and a light plane:
// 1 bit per dot codes 0..2, 2 bits per dot codes 0..6.
void SplitTwo(uint8_t* dark, uint8_t* light, int32_t lastIndex, int32_t bitsPerDot);
// The same into dark, middle and light: 1 bit per dot codes 0..3, 2 bits codes 0..9.
void SplitThree(uint8_t* dark, uint8_t* middle, uint8_t* light, int32_t bitsPerDot, int32_t lastIndex);

}  // namespace vz
