// The screen walk as defined, for the tests of the screening kernels: a division
// per dot, straight from the level set's screening tables.
#pragma once

#include <cstdint>

#include "output/halftone_tables.h"

namespace vz::test {

inline void screenByDefinition(const LevelSet& set, const NoiseTable& noise, const ThresholdScreen& screen,
                               uint32_t u0, uint32_t v0, int32_t sin, int32_t cos, uint8_t counter, uint8_t* data,
                               int32_t n) {
    uint32_t u = u0, v = v0 + uint32_t(n) * uint32_t(sin);
    for (int32_t x = 0; x < n; ++x) {
        ++counter;
        u += uint32_t(cos);
        v -= uint32_t(sin);
        const uint32_t i = (u / 65536) % uint32_t(screen.width()), j = (v / 65536) % uint32_t(screen.height());
        const int32_t threshold = screen.thresholds()[i * 256 + j];
        const uint8_t value = data[x];
        data[x] = uint8_t(set.ScreenCode[value] - (set.ScreenQuant[value] + noise[counter] > threshold ? 1 : 0));
    }
}

}  // namespace vz::test
