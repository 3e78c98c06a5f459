// Widening, halftoning and light-ink splitting of a printed row.
#include "output/row_halftoner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace vz {

RowHalftoner::RowHalftoner(const EngineConfig& config, RandomGenerator& random)
    : config_(config), random_(random), planeCount_(config.planes()) {
    config.check();
    const int32_t a = config.bits() == 2 ? 3 : 1;
    const int32_t b = a * lightInkFactor(config.inkSet);
    setA_ = config.diffusion() ? LevelSet::forDiffusion(a) : LevelSet::forScreening(a);
    setB_ = config.diffusion() ? LevelSet::forDiffusion(b) : LevelSet::forScreening(b);

    for (PlaneRole role : {PlaneRole::LevelSetA, PlaneRole::LevelSetB})
        for (int i = 0; i < planeCount_; ++i)
            if (planeRole(config.inkSet, i) == role) order_.push_back(i);

    const ThresholdScreen* current = &config_.screens.common;
    for (int i : order_) {
        const auto& own = config_.screens.perPlane[std::size_t(i)];
        if (config.screenMode == ScreenMode::Multi && own && planeRole(config.inkSet, i) == PlaneRole::LevelSetA)
            current = own.get();
        screenOf_[std::size_t(i)] = config.screenMode == ScreenMode::Multi ? current : &config_.screens.common;
    }

    for (std::size_t i = 0; i < kMaxPlanes; ++i) {
        double angle = config.screenAngles[i];
        if (!(angle >= 0)) angle = 0;
        if (angle > 90) angle = 90;
        const double radians = angle * std::numbers::pi / 180.0;
        pageStart_[i].cos = int32_t(std::nearbyint(std::cos(radians) * 65536.0));
        pageStart_[i].sin = int32_t(std::nearbyint(std::sin(radians) * 65536.0));
    }
    walkers_ = pageStart_;

    const std::size_t bytes = std::size_t(config.printWidth) + 8;
    for (int i = 0; i < planeCount_; ++i) {
        planes_[std::size_t(i)].assign(bytes, 0);
        if (config.diffusion()) errorRows_[std::size_t(i)].assign(bytes, 0);
    }
    if (config.diffusion()) {
        diffusionA_ = std::make_unique<DiffusionTables>(setA_, config.noise);
        diffusionB_ = std::make_unique<DiffusionTables>(setB_, config.noise);
        workers_ = std::make_unique<PlaneWorkers>(PlaneWorkers::helpersFor(int(order_.size())));
    }

    // Printed dot x shows ink-row value x * (sourceWidth - 1) div (printWidth - 1).
    if (config.printWidth > 1)
        for (int32_t x = 0; x < config.printWidth; ++x) {
            const int32_t source = int32_t(int64_t(x) * (config.sourceWidth - 1) / (config.printWidth - 1));
            if (!columnRuns_.empty() && columnRuns_.back().source == source) ++columnRuns_.back().length;
            else columnRuns_.push_back({x, 1, source});
        }
}

void RowHalftoner::startPage() { walkers_ = pageStart_; }

void RowHalftoner::widen(std::span<const uint8_t* const> inkRows) {
    if (columnRuns_.empty()) throw std::invalid_argument("a print of one dot has no horizontal scale");
    const std::size_t width = std::size_t(config_.printWidth);
    const int rows = std::min(int(inkRows.size()), planeCount_);
    for (int p = 0; p < planeCount_; ++p) {
        uint8_t* out = planes_[std::size_t(p)].data();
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
    widen(inkRows);
    direction_ = -direction_;
    if (config_.diffusion()) diffusePlanes();
    else screenPlanes();
    splitLightInks();
}

void RowHalftoner::screenPlanes() {
    for (int i : order_) {
        Walker& w = walkers_[std::size_t(i)];
        w.step();
        const uint8_t counter = uint8_t(random_.random(256));
        screenRow(levelSet(planeRole(config_.inkSet, i)), config_.noise, *screenOf_[std::size_t(i)], w.originU,
                  w.originV, w.sin, w.cos, counter, plane(i), config_.printWidth);
    }
}

void RowHalftoner::diffusePlanes() {
    struct Work {
        const DiffusionTables* tables;
        uint8_t counter;
        int plane;
    };
    struct Row {
        RowHalftoner* self;
        std::array<Work, kMaxPlanes> works;
    } row{this, {}};
    // The counters are drawn in the order the planes are listed, as one thread would.
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const int i = order_[k];
        const bool setB = planeRole(config_.inkSet, i) == PlaneRole::LevelSetB;
        row.works[k] = {setB ? diffusionB_.get() : diffusionA_.get(), uint8_t(random_.random(256)), i};
    }
    workers_->run(int(order_.size()), [](void* context, int index) {
        Row& r = *static_cast<Row*>(context);
        const Work& w = r.works[std::size_t(index)];
        RowHalftoner& h = *r.self;
        diffuseRow(*w.tables, w.counter, h.plane(w.plane), h.errorRows_[std::size_t(w.plane)].data(),
                   h.config_.printWidth, h.direction_, h.config_.kernels);
    }, &row);
}

void RowHalftoner::splitLightInks() {
    const int32_t last = config_.printWidth - 1;
    const int32_t bits = config_.bits();
    switch (config_.inkSet) {
        case InkSet::CmykLcLm:
            SplitTwo(plane(1), plane(4), last, bits);
            SplitTwo(plane(2), plane(5), last, bits);
            break;
        case InkSet::CmykOrGrLcLm:
            SplitTwo(plane(1), plane(6), last, bits);
            SplitTwo(plane(2), plane(7), last, bits);
            break;
        case InkSet::CmykLcLmMcMm:
            SplitThree(plane(1), plane(4), plane(6), bits, last);
            SplitThree(plane(2), plane(5), plane(7), bits, last);
            break;
        default: break;
    }
}

}  // namespace vz
