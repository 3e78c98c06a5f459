// The halftoning of one printed row: the job's ink rows widened to the print,
// every plane halftoned with its level set and screen, and the dark inks split
// into their light companions. Owns the row buffers, the screens' walkers and
// the scan direction of error diffusion.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "output/engine_config.h"
#include "output/halftone_kernels.h"
#include "output/plane_workers.h"

namespace vz {

class RowHalftoner {
public:
    // Draws from `random` (the library's generator) for every halftoned plane row.
    RowHalftoner(const EngineConfig& config, RandomGenerator& random);
    RowHalftoner(const RowHalftoner&) = delete;
    RowHalftoner& operator=(const RowHalftoner&) = delete;

    // The screens' walkers back to the page's start.
    void startPage();
    // One row: ink row p (sourceWidth values, 255 no ink) fills plane p, planes
    // without an ink row print no ink; then the planes become dot codes. The scan
    // direction turns at every row, the first row going leftwards. Throws
    // std::invalid_argument for a print one dot wide, which has no horizontal scale.
    void halftone(std::span<const uint8_t* const> inkRows);

    // Plane p's dot codes after halftone(): printWidth bytes and 8 that stay 0,
    // the owner's to pack in place.
    uint8_t* plane(int p) { return planes_[std::size_t(p)].data(); }
    int32_t planeCount() const { return planeCount_; }
    const LevelSet& levelSet(PlaneRole role) const { return role == PlaneRole::LevelSetB ? setB_ : setA_; }

private:
    // Origins and direction of one plane's screen in 16.16 fixed point.
    struct Walker {
        uint32_t originU = 0, originV = 0;
        int32_t sin = 0, cos = 65536;
        void step() {
            originU += uint32_t(sin);
            originV += uint32_t(cos);
        }
    };

    void widen(std::span<const uint8_t* const> inkRows);
    void screenPlanes();
    // Error diffusion of the row's planes on several threads, each plane's counter
    // drawn first in the order one thread would draw it.
    void diffusePlanes();
    void splitLightInks();

    EngineConfig config_;
    RandomGenerator& random_;
    int32_t planeCount_;
    int32_t direction_ = 1;
    LevelSet setA_, setB_;
    std::unique_ptr<DiffusionTables> diffusionA_, diffusionB_;  // error diffusion only
    // The screen each plane is walked on: the multi-screen mode's planes of set A
    // their own, its set B planes that of the last set A plane.
    std::array<const ThresholdScreen*, kMaxPlanes> screenOf_{};
    // The planes halftoned, set A's in plane order and then set B's.
    std::vector<int> order_;
    std::array<Walker, kMaxPlanes> walkers_{}, pageStart_{};
    std::array<std::vector<uint8_t>, kMaxPlanes> planes_;
    std::array<std::vector<int32_t>, kMaxPlanes> errorRows_;
    // The printed row as runs of dots showing one ink-row value each.
    struct ColumnRun {
        int32_t start, length, source;
    };
    std::vector<ColumnRun> columnRuns_;
    std::unique_ptr<PlaneWorkers> workers_;
};

}  // namespace vz
