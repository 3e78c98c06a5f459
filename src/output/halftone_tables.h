// The prepared inputs of the halftone kernels, each built once and then only
// read: the level sets, the noise table, the threshold screens of a job; and
// what the library keeps between jobs (its one generator and the last screens).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "output/engine_codes.h"
#include "output/random_generator.h"

namespace vz {

inline constexpr int kMatrixStride = 256;
inline constexpr int kMatrixBytes = kMatrixStride * kMatrixStride;

// One level set: for each continuous-tone value v, Quant[v] (the value the output
// level stands for, or the position of v inside its level interval when screening)
// and Code[v] (the dot code written). The screening kernel reads ScreenQuant and
// ScreenCode: the same values, except that the no-ink values 254 and 255 carry a
// position no threshold lets through and code 0, so they never ink.
struct LevelSet {
    std::array<int32_t, 256> Quant{};
    std::array<int32_t, 256> Code{};
    std::array<int32_t, 256> ScreenQuant{};
    std::array<int32_t, 256> ScreenCode{};

    // `levels` levels by the error-diffusion rule: the nearest level, the lower on a
    // tie; fewer than one level is a plain threshold at 129.
    static LevelSet forDiffusion(int32_t levels);
    // By the screening rule: the level and the position inside it; fewer than one
    // level counts as one.
    static LevelSet forScreening(int32_t levels);
};

// Noise[i] for the 256 values of the kernels' counter.
using NoiseTable = std::array<int32_t, 256>;

// Noise[i] = Random(2a + 1) - a for i = 0..255 in order; the amplitude is held to 0..256.
NoiseTable drawNoise(RandomGenerator& random, int32_t amplitude);

// A threshold matrix (256 x 256 bytes, row stride 256) of which rows 0..width-1
// and columns 0..height-1 are walked. Copies share the thresholds.
class ThresholdScreen {
public:
    // The 16 x 16 ordered matrix.
    ThresholdScreen();
    // Throws std::invalid_argument for a size outside 1..256 or fewer than kMatrixBytes thresholds.
    ThresholdScreen(std::vector<uint8_t> thresholds, int32_t width, int32_t height);

    const uint8_t* thresholds() const { return thresholds_->data(); }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

private:
    std::shared_ptr<const std::vector<uint8_t>> thresholds_;
    int32_t width_ = 16;
    int32_t height_ = 16;
};

// The screens of a job: one for every plane, and in the multi-screen mode one
// of its own for each plane.
struct ScreenSet {
    ThresholdScreen common;
    std::array<std::shared_ptr<const ThresholdScreen>, kMaxPlanes> perPlane{};  // null: none
};

// What the library keeps for halftoning from one job to the next: the generator
// every draw comes from, and the screens the last job chose (a job that keeps
// the screens prints with them again).
struct HalftoneState {
    // The library has always drawn a noise table of amplitude 2 at load; the draw
    // is kept so the generator's sequence, and with it every job's dots, stay as
    // they were.
    HalftoneState() { drawNoise(random, 2); }
    HalftoneState(const HalftoneState&) = delete;
    HalftoneState& operator=(const HalftoneState&) = delete;

    RandomGenerator random;
    ScreenSet screens;
};

}  // namespace vz
