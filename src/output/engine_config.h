// Everything a print engine is built from, as one value: the job's settings and
// its prepared screens and noise.
#pragma once

#include <array>
#include <cstdint>

#include "output/engine_codes.h"
#include "output/halftone_tables.h"
#include "output/kernel_path.h"

namespace vz {

struct EngineConfig {
    int32_t resolutionX = 720;  // dots per inch across the media
    int32_t resolutionY = 720;  // and along it
    int32_t passes = 4;
    InkSet inkSet = InkSet::Cmyk;
    DotStyle dotStyle = DotStyle::N;
    ScreenMode screenMode = ScreenMode::Ordered;
    ScreenSet screens;                               // SelectScreens for the mode
    std::array<double, kMaxPlanes> screenAngles{};   // degrees per plane; held to 0..90
    NoiseTable noise{};                              // drawNoise with the job's noise level
    int32_t sourceWidth = 1;   // values per ink row the job hands over
    int32_t printWidth = 1;    // dots per printed row: the ink rows are widened to it
    int32_t printHeight = 0;   // printed rows, for the job header
    KernelPath kernels = KernelPath::Native;

    // Throws std::invalid_argument for an ink set outside 0..5, a resolution that
    // is not positive, or a width outside 1..2^24.
    void check() const;

    bool diffusion() const { return screenMode == ScreenMode::Diffusion; }
    int32_t planes() const { return planeCount(inkSet); }
    int32_t bits() const { return bitsPerDot(dotStyle); }
};

}  // namespace vz
