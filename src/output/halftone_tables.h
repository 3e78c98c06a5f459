// The halftone state shared by every job of the library: the two level sets, the
// noise and clamp tables, the current threshold matrix with its size, the
// per-plane screens of the multi-screen mode and the screen walker's row start.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
};

// A screen of its own for one plane (multi-screen mode); empty thresholds = none.
struct PlaneScreen {
    std::vector<uint8_t> thresholds;  // kMatrixBytes when present
    int32_t width = 255;
    int32_t height = 255;
    bool present() const { return !thresholds.empty(); }
};

class HalftoneTables {
public:
    // The state at library load: noise of amplitude 2 (drawing from `random`), the
    // ordered matrix, set A the one-level screening tables (set B two levels).
    explicit HalftoneTables(RandomGenerator& random);
    HalftoneTables(const HalftoneTables&) = delete;
    HalftoneTables& operator=(const HalftoneTables&) = delete;

    RandomGenerator& random() { return random_; }

    // Noise[i] = Random(2a + 1) - a for i = 0..255 in order. The amplitude is held to
    // 0..256, the range the clamp table covers.
    void BuildNoise(int32_t amplitude);
    // Set A with `levelsA` levels and set B with `levelsB`, by the error-diffusion
    // rule when `forScreening` is false and by the screening rule otherwise.
    void BuildLevelTables(bool forScreening, int32_t levelsA, int32_t levelsB);
    // Empties the per-plane screens and writes the 16 x 16 ordered matrix.
    void BuildOrderedMatrix();

    // Loads thresholds (256 x 256, row stride 256) with their size as the current matrix.
    void setMatrix(const uint8_t* thresholds, int32_t width, int32_t height);
    // Makes the stored screen of `plane` the current matrix (multi-screen mode).
    void usePlaneScreen(int plane);
    void setPlaneScreen(int plane, const uint8_t* thresholds, int32_t width, int32_t height);
    const PlaneScreen& planeScreen(int plane) const { return planeScreens_[plane]; }

    const LevelSet& levelSetA() const { return setA_; }
    const LevelSet& levelSetB() const { return setB_; }
    const LevelSet& current() const { return *current_; }
    void useLevelSetA() { current_ = &setA_; }
    void useLevelSetB() { current_ = &setB_; }

    const std::array<int32_t, 256>& noise() const { return noise_; }
    // Clamp[i] for i in -256..513.
    int32_t clamp(int32_t i) const { return clampTable_[i + 256]; }
    const int32_t* clampOrigin() const { return clampTable_.data() + 256; }

    const uint8_t* matrix() const { return currentMatrix_; }
    int32_t screenW() const { return screenW_; }
    int32_t screenH() const { return screenH_; }

    // Row start of the screen walker in 16.16 units.
    uint32_t U0 = 0;
    uint32_t V0 = 0;

private:
    static void buildErrorDiffusionLevels(LevelSet& set, int32_t levels);
    static void buildScreeningLevels(LevelSet& set, int32_t levels);

    RandomGenerator& random_;
    LevelSet setA_;
    LevelSet setB_;
    const LevelSet* current_ = &setA_;
    std::array<int32_t, 256> noise_{};
    std::array<int32_t, 770> clampTable_{};
    std::vector<uint8_t> matrix_;  // kMatrixBytes
    const uint8_t* currentMatrix_ = nullptr;
    int32_t screenW_ = 16;
    int32_t screenH_ = 16;
    std::array<PlaneScreen, 8> planeScreens_;
};

}  // namespace vz
