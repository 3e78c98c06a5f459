// The halftoning of one printed row: the job's ink rows widened to the print,
// every plane halftoned with its level set and screen, and the dark inks split
// into their light companions. Owns the screens' walkers, the error rows and the
// scan direction of error diffusion; a row's dot codes live in a HalftoneRow, so
// several rows can be on their way at once (see RowPipeline).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "output/engine_config.h"
#include "output/halftone_kernels.h"
#include "output/lane_diffusion.h"

namespace vz {

// Origins and direction of one plane's screen in 16.16 fixed point.
struct ScreenWalker {
    uint32_t originU = 0, originV = 0;
    int32_t sin = 0, cos = 65536;
    void step() {
        originU += uint32_t(sin);
        originV += uint32_t(cos);
    }
};

// One printed row between its widening and its packing: the planes' dot rows and
// what each halftoned plane took from the shared state when the row began.
struct HalftoneRow {
    std::array<std::vector<uint8_t>, kMaxPlanes> planes;
    // By position in the halftoning order (RowHalftoner::halftonedPlanes()).
    std::array<uint8_t, kMaxPlanes> counters{};
    std::array<ScreenWalker, kMaxPlanes> walkers{};
    int32_t direction = 1;
    uint8_t* plane(int p) { return planes[std::size_t(p)].data(); }
};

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
    // The same as begin(), halftoneGroup() for every group and split() on a row
    // of the halftoner's own.
    void halftone(std::span<const uint8_t* const> inkRows);

    // Plane p's dot codes after halftone(): printWidth bytes and 8 that stay 0,
    // the owner's to pack in place.
    uint8_t* plane(int p) { return own_.plane(p); }
    HalftoneRow& row() { return own_; }
    int32_t planeCount() const { return planeCount_; }
    const LevelSet& levelSet(PlaneRole role) const { return role == PlaneRole::LevelSetB ? setB_ : setA_; }

    // The row steps one at a time, for rows in flight on several threads.
    // A row with buffers for this job.
    HalftoneRow makeRow() const;
    // Widens the ink rows into `row`, turns the scan direction and takes every
    // halftoned plane's draw from the generator, in the order one thread takes
    // them. Calls must come in row order; throws as halftone() does.
    void begin(std::span<const uint8_t* const> inkRows, HalftoneRow& row);
    // The planes halftoned, and how many groups they are halftoned in: group g
    // holds the k-th planes for k = g, g + groups, ... Error diffusion carries
    // each plane's error from row to row, so the rows of one group must run in
    // order; different groups may run at the same time. A group of several
    // error-diffused planes is diffused in SIMD lanes, all at once (see
    // diffusesInLanes()).
    int halftonedPlanes() const { return int(order_.size()); }
    // Whether groups of several diffused planes go in lanes: in the portable
    // form always, natively where the lanes have AVX2 (elsewhere the one-plane
    // kernel's native path is quicker than the portable lanes).
    bool diffusesInLanes() const {
        return config_.diffusion() && (config_.kernels == KernelPath::Portable || LaneDiffusion::nativeIsAvx2());
    }
    // Regroups the planes (1..halftonedPlanes() groups, at least one); their
    // error sums go with them. One group until this is called.
    void groupPlanes(int groups);
    int planeGroups() const { return int(groups_.size()); }
    // Group g's planes of `row` halftoned.
    void halftoneGroup(HalftoneRow& row, int g);
    // The dark inks of `row` split into their light companions.
    void split(HalftoneRow& row) const;

private:
    void widen(std::span<const uint8_t* const> inkRows, HalftoneRow& row) const;
    void halftonePlane(HalftoneRow& row, int k);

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
    std::array<ScreenWalker, kMaxPlanes> walkers_{}, pageStart_{};
    // The error sums of the planes diffused one at a time.
    std::array<std::vector<int32_t>, kMaxPlanes> errorRows_;
    // Per group: its planes (positions in order_) and, when they go in lanes,
    // the lanes, which then hold those planes' error sums.
    struct PlaneGroup {
        std::vector<int> planes;
        std::unique_ptr<LaneDiffusion> lanes;
    };
    std::vector<PlaneGroup> groups_;
    // The printed row as runs of dots showing one ink-row value each.
    struct ColumnRun {
        int32_t start, length, source;
    };
    std::vector<ColumnRun> columnRuns_;
    HalftoneRow own_;
};

}  // namespace vz
