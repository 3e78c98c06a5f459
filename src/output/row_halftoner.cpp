// Widening, halftoning and light-ink splitting of a printed row.
#include "output/row_halftoner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace vz {

// Keeps its own copy of the configuration but only a reference to the generator, which must
// outlive this object. screenOf_ points into that copy, so config_ must not be replaced
// afterwards.
RowHalftoner::RowHalftoner(const EngineConfig& config, RandomGenerator& random)
    : config_(config), random_(random), planeCount_(config.planes()) {
    config.check();
    // The largest dot code the bit depth holds: 3 at two bits per dot, 1 at one bit. Set B spans a
    // multiple of it, to be shared out between inks by split().
    const int32_t a = config.bits() == 2 ? 3 : 1;
    const int32_t b = a * lightInkFactor(config.inkSet);
    setA_ = config.diffusion() ? LevelSet::forDiffusion(a) : LevelSet::forScreening(a);
    setB_ = config.diffusion() ? LevelSet::forDiffusion(b) : LevelSet::forScreening(b);

    for (PlaneRole role : {PlaneRole::LevelSetA, PlaneRole::LevelSetB})
        for (int i = 0; i < planeCount_; ++i)
            if (planeRole(config.inkSet, i) == role) order_.push_back(i);

    // Carried from plane to plane: a set A plane without a screen of its own takes that of the set
    // A plane before it, or the common one if none came earlier. This relies on order_ listing set
    // A first.
    const ThresholdScreen* current = &config_.screens.common;
    for (int i : order_) {
        const auto& own = config_.screens.perPlane[std::size_t(i)];
        if (config.screenMode == ScreenMode::Multi && own && planeRole(config.inkSet, i) == PlaneRole::LevelSetA)
            current = own.get();
        screenOf_[std::size_t(i)] = config.screenMode == ScreenMode::Multi ? current : &config_.screens.common;
    }

    for (std::size_t i = 0; i < kMaxPlanes; ++i) {
        double angle = config.screenAngles[i];
        // Written as a negation so that NaN also becomes 0; it would pass a plain `angle < 0` test
        // and reach the integer conversion. After both limits sine and cosine lie in 0..65536, for
        // example 46341 each at 45 degrees.
        if (!(angle >= 0)) angle = 0;
        if (angle > 90) angle = 90;
        const double radians = angle * std::numbers::pi / 180.0;
        pageStart_[i].cos = int32_t(std::nearbyint(std::cos(radians) * 65536.0));
        pageStart_[i].sin = int32_t(std::nearbyint(std::sin(radians) * 65536.0));
    }
    walkers_ = pageStart_;

    const std::size_t bytes = std::size_t(config.printWidth) + 8;
    if (config.diffusion())
        for (int i = 0; i < planeCount_; ++i) errorRows_[std::size_t(i)].assign(bytes, 0);
    if (config.diffusion()) {
        diffusionA_ = std::make_unique<DiffusionTables>(setA_, config.noise);
        diffusionB_ = std::make_unique<DiffusionTables>(setB_, config.noise);
    }
    // The planes can be grouped only now: groupPlanes() reads order_, the level sets and the error
    // rows filled above.
    own_ = makeRow();
    groupPlanes(1);

    // Printed dot x shows ink-row value x * (sourceWidth - 1) div (printWidth - 1).
    if (config.printWidth > 1)
        for (int32_t x = 0; x < config.printWidth; ++x) {
            // The product is formed in 64 bits as it can exceed int32. With 3 source values and 5
            // dots the sources are 0, 0, 1, 1, 2, giving the runs (0, 2, 0), (2, 2, 1) and (4, 1,
            // 2) as start, length, source.
            const int32_t source = int32_t(int64_t(x) * (config.sourceWidth - 1) / (config.printWidth - 1));
            if (!columnRuns_.empty() && columnRuns_.back().source == source) ++columnRuns_.back().length;
            else columnRuns_.push_back({x, 1, source});
        }
}

// Only the walkers restart; the scan direction and the error sums carry on from the previous page.
void RowHalftoner::startPage() { walkers_ = pageStart_; }

HalftoneRow RowHalftoner::makeRow() const {
    HalftoneRow row;
    for (int i = 0; i < planeCount_; ++i) row.planes[std::size_t(i)].assign(std::size_t(config_.printWidth) + 8, 0);
    return row;
}

void RowHalftoner::widen(std::span<const uint8_t* const> inkRows, HalftoneRow& row) const {
    if (columnRuns_.empty()) throw std::invalid_argument("a print of one dot has no horizontal scale");
    const std::size_t width = std::size_t(config_.printWidth);
    // Ink rows beyond the plane count are ignored, and a null entry counts as a missing row.
    const int rows = std::min(int(inkRows.size()), planeCount_);
    for (int p = 0; p < planeCount_; ++p) {
        uint8_t* out = row.plane(p);
        const uint8_t* ink = p < rows ? inkRows[std::size_t(p)] : nullptr;
        if (ink == nullptr) {
            // a light ink's plane is written whole by the split; the others print no ink
            if (planeRole(config_.inkSet, p) != PlaneRole::SplitOnly) std::memset(out, 255, width);
        } else if (config_.sourceWidth == config_.printWidth) {
            std::memcpy(out, ink, width);
        } else {
            for (const ColumnRun& run : columnRuns_) {
                if (run.length == 1) out[run.start] = ink[run.source];
                else std::memset(out + run.start, ink[run.source], std::size_t(run.length));
            }
        }
    }
}

void RowHalftoner::halftone(std::span<const uint8_t* const> inkRows) {
    begin(inkRows, own_);
    for (int g = 0; g < planeGroups(); ++g) halftoneGroup(own_, g);
    split(own_);
}

void RowHalftoner::begin(std::span<const uint8_t* const> inkRows, HalftoneRow& row) {
    // Comes first because it can throw: a refused row then leaves the direction, the walkers and
    // the generator as they were.
    widen(inkRows, row);
    direction_ = -direction_;
    row.direction = direction_;
    // The counters are drawn in the order the planes are listed.
    for (std::size_t k = 0; k < order_.size(); ++k) {
        if (!config_.diffusion()) {
            ScreenWalker& w = walkers_[std::size_t(order_[k])];
            // Stepped before it is copied, so a page's first row already lies one step from
            // pageStart_. The row keeps the copy because walkers_ may move on for later rows
            // before this one is halftoned.
            w.step();
            row.walkers[k] = w;
        }
        row.counters[k] = uint8_t(random_.random(256));
    }
}

void RowHalftoner::groupPlanes(int groups) {
    // the lanes' error sums back to the planes' own rows first
    for (PlaneGroup& group : groups_)
        if (group.lanes)
            for (std::size_t l = 0; l < group.planes.size(); ++l)
                group.lanes->storeErrors(int(l), errorRows_[std::size_t(order_[std::size_t(group.planes[l])])]);
    const int planes = halftonedPlanes();
    // With no planes to halftone the upper limit is still 1, which keeps the clamp's bounds in
    // order and leaves one empty group.
    groups = std::clamp(groups, 1, std::max(planes, 1));
    groups_.clear();
    groups_.resize(std::size_t(groups));
    for (int g = 0; g < groups; ++g) {
        PlaneGroup& group = groups_[std::size_t(g)];
        // Deals the positions out in turn: 6 planes in 4 groups give {0, 4}, {1, 5}, {2} and {3}.
        for (int k = g; k < planes; k += groups) group.planes.push_back(k);
        if (!diffusesInLanes() || group.planes.size() < 2) continue;
        std::vector<const LevelSet*> sets;
        for (int k : group.planes) sets.push_back(&levelSet(planeRole(config_.inkSet, order_[std::size_t(k)])));
        // One level set the lanes cannot take sends the whole group through halftonePlane(), plane
        // by plane.
        if (!std::all_of(sets.begin(), sets.end(), [](const LevelSet* set) { return LaneDiffusion::takes(*set); }))
            continue;
        group.lanes = std::make_unique<LaneDiffusion>(sets, config_.noise, config_.printWidth);
        for (std::size_t l = 0; l < group.planes.size(); ++l)
            group.lanes->loadErrors(int(l), errorRows_[std::size_t(order_[std::size_t(group.planes[l])])]);
    }
}

// Lane l stands for group.planes[l] throughout, the order in which groupPlanes() handed over the
// level sets and error sums.
void RowHalftoner::halftoneGroup(HalftoneRow& row, int g) {
    const PlaneGroup& group = groups_[std::size_t(g)];
    if (!group.lanes) {
        for (int k : group.planes) halftonePlane(row, k);
        return;
    }
    std::array<uint8_t*, LaneDiffusion::kMaxPlanes> rows{};
    std::array<uint8_t, LaneDiffusion::kMaxPlanes> counters{};
    for (std::size_t l = 0; l < group.planes.size(); ++l) {
        const int k = group.planes[l];
        rows[l] = row.plane(order_[std::size_t(k)]);
        counters[l] = row.counters[std::size_t(k)];
    }
    group.lanes->diffuse(std::span(rows.data(), group.planes.size()), std::span(counters.data(), group.planes.size()),
                         row.direction, config_.kernels);
}

// k is a position in order_ and i the plane it names: counters and walkers are indexed by k, but
// dot rows, error rows and screens by i. Mixing them up goes unnoticed wherever the two happen to
// agree.
void RowHalftoner::halftonePlane(HalftoneRow& row, int k) {
    const int i = order_[std::size_t(k)];
    const PlaneRole role = planeRole(config_.inkSet, i);
    const uint8_t counter = row.counters[std::size_t(k)];
    if (config_.diffusion()) {
        diffuseRow(role == PlaneRole::LevelSetB ? *diffusionB_ : *diffusionA_, counter, row.plane(i),
                   errorRows_[std::size_t(i)].data(), config_.printWidth, row.direction, config_.kernels);
    } else {
        const ScreenWalker& w = row.walkers[std::size_t(k)];
        screenRow(levelSet(role), config_.noise, *screenOf_[std::size_t(i)], w.originU, w.originV, w.sin, w.cos,
                  counter, row.plane(i), config_.printWidth);
    }
}

// Runs once all groups of the row are done, since it works on their dot codes. Until then a light
// plane without an ink row still holds what the buffer's previous row left there.
void RowHalftoner::split(HalftoneRow& row) const {
    const int32_t last = config_.printWidth - 1;
    const int32_t bits = config_.bits();
    switch (config_.inkSet) {
        case InkSet::CmykLcLm:
            SplitTwo(row.plane(1), row.plane(4), last, bits);
            SplitTwo(row.plane(2), row.plane(5), last, bits);
            break;
        case InkSet::CmykOrGrLcLm:
            SplitTwo(row.plane(1), row.plane(6), last, bits);
            SplitTwo(row.plane(2), row.plane(7), last, bits);
            break;
        case InkSet::CmykLcLmMcMm:
            // SplitThree takes the bits before the last dot's index, the reverse of SplitTwo; both
            // are int32_t, so a swap would compile without complaint.
            SplitThree(row.plane(1), row.plane(4), row.plane(6), bits, last);
            SplitThree(row.plane(2), row.plane(5), row.plane(7), bits, last);
            break;
        default: break;
    }
}

}  // namespace vz
