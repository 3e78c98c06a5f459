// The black generation and total ink limit settings: a 40-byte record kept in the
// settings block and in the colour engine.
#pragma once

#include <cstdint>

namespace vz {

struct BlackGenerationSettings {
    static constexpr int kSize = 40;

    double begin = 0.0;          // lightness at or below which K stays black ink
    double smoothing = 0.5;      // transition curve value half way; 0 = exponent 999
    double transitionEnd = 1.0;  // lightness from which the full effect applies
    double effect = 1.0;         // fraction of K rendered with C, M, Y
    int32_t inkLimit = 1020;     // total ink in 1/255 of one full ink (1020 = 400 %)
    int32_t mode = 1;            // 0 under colour removal, 1 black generation

    // The engine's reset: Begin 0, Smoothing 0, TransitionEnd 1, Effect 1, Mode 1;
    // the ink limit is kept.
    void reset();

    static BlackGenerationSettings decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;

    bool operator==(const BlackGenerationSettings&) const = default;
};

}  // namespace vz
