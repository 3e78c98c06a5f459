// Error diffusion of several planes of a row at once, each plane in its own
// SIMD lane: the same dots, codes and error sums as diffuseRow gives each
// plane, at the cost of about one plane for up to eight. The planes share the
// row's direction and the noise table; each has its own level set and counter.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "output/halftone_tables.h"
#include "output/kernel_path.h"

namespace vz {

struct LaneSteps;
struct LaneNoise;

class LaneDiffusion {
public:
    static constexpr int kMaxPlanes = 8;

    // Whether the lanes take this level set: values and codes 0..255 that
    // change at no more than ten points (the error-diffusion level sets of up to
    // ten levels). Other sets go a plane at a time.
    static bool takes(const LevelSet& set);
    // Whether the native path runs in AVX2 on this machine.
    static bool nativeIsAvx2();

    // One lane per level set (1..kMaxPlanes of them, each one takes() takes);
    // rows of `width` dots (at least 1). Throws std::invalid_argument otherwise.
    // The error sums start at 0.
    LaneDiffusion(std::span<const LevelSet* const> sets, const NoiseTable& noise, int32_t width);
    ~LaneDiffusion();
    LaneDiffusion(const LaneDiffusion&) = delete;
    LaneDiffusion& operator=(const LaneDiffusion&) = delete;

    int planes() const { return planes_; }
    int32_t width() const { return width_; }

    // One row of every lane's plane: rows[l] (width bytes, 255 = no ink) becomes
    // dot codes in place with counters[l], rightwards when direction > 0; both
    // spans hold planes() entries (no row null; else
    // std::invalid_argument). The error sums carry into the next row.
    void diffuse(std::span<uint8_t* const> rows, std::span<const uint8_t> counters, int32_t direction,
                 KernelPath path = KernelPath::Native);

    // Lane l's error sums from or to a row of width + 8 in diffuseRow's form, so
    // a plane can move between this and diffuseRow between rows.
    void loadErrors(int lane, std::span<const int32_t> errorRow);
    void storeErrors(int lane, std::span<int32_t> errorRow) const;

private:
    int planes_;
    int32_t width_;
    NoiseTable noise_;
    std::unique_ptr<LaneSteps> steps_;
    std::unique_ptr<LaneNoise> rowNoise_;
    std::vector<int32_t> errors_;  // (width + 8) x 8, lane-interleaved
    std::vector<uint8_t> spare_;   // the row of the lanes without a plane (any values will do)
};

}  // namespace vz
