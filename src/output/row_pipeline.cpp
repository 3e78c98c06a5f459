#include "output/row_pipeline.h"

#include <algorithm>

namespace vz {

namespace {

// Rows in flight. The caller, once the ring is full, waits until half of it is
// free, and the workers and the finishing thread wait for a quarter of it, so
// no stage is woken for every row.
constexpr int64_t kRing = 16;
// A quarter cannot stall the stages against each other: while the caller waits there are at least
// 9 rows in flight, so either the slowest worker has 4 rows to do or 4 halftoned rows await
// finishing.
constexpr int64_t kBatch = kRing / 4;

}  // namespace

RowPipeline::RowPipeline(RowHalftoner& halftoner, int workers, std::function<void(HalftoneRow&)> finish)
    : halftoner_(halftoner), finish_(std::move(finish)) {
    // one worker per group of planes, as many as the halftoner made
    halftoner_.groupPlanes(groupsFor(halftoner, std::max(workers, 1)));
    workerDone_.assign(std::size_t(halftoner_.planeGroups()), 0);
    workerWants_.assign(workerDone_.size(), 0);
    ring_.reserve(std::size_t(kRing));
    for (int64_t i = 0; i < kRing; ++i) ring_.push_back(halftoner_.makeRow());
    for (int w = 0; w < int(workerDone_.size()); ++w) threads_.emplace_back([this, w] { work(w); });
    threads_.emplace_back([this] { finishRows(); });
}

RowPipeline::~RowPipeline() {
    {
        // Set under the lock, so that no thread can test its condition, miss the change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    queued_.notify_all();
    halftonedCv_.notify_all();
    finished_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int RowPipeline::workersFor(int planes, unsigned cores) {
    if (cores <= 1 || planes <= 0) return 0;
    return std::clamp(std::min(int(cores), planes), 1, kMaxPlanes);
}

int RowPipeline::groupsFor(const RowHalftoner& halftoner, int workers) {
    const int planes = std::max(halftoner.halftonedPlanes(), 1);
    if (!halftoner.diffusesInLanes()) return std::clamp(workers, 1, planes);
    // Diffusing all planes in lanes costs about 1.5 to 2 times one plane
    // diffused alone, whatever the number of planes, and a quarter to a third
    // of the CPU time of the planes one by one. Measured on whole rows: with a
    // worker for every plane, 4 and 6 planes end a row about a quarter sooner
    // one per worker; 8 plane workers beside the caller and the finishing
    // thread end it no sooner than one worker with all 8 in lanes. With fewer
    // workers than planes, a worker would diffuse two planes or more in turn,
    // and one group in lanes is quicker.
    constexpr int kMostPlaneWorkers = 6;
    return workers >= planes && planes <= kMostPlaneWorkers ? planes : 1;
}

int64_t RowPipeline::halftoned() const { return *std::min_element(workerDone_.begin(), workerDone_.end()); }

bool RowPipeline::finishable() const {
    const int64_t ready = halftoned() - done_;
    return stop_ || ready >= kBatch || (draining_ && ready > 0);
}

void RowPipeline::submit(std::span<const uint8_t* const> inkRows) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (submitted_ - done_ >= kRing) finished_.wait(lock, [&] { return submitted_ - done_ <= kRing / 2; });
    }
    // Only this thread moves submitted_, and the slot is free: no lock needed.
    halftoner_.begin(inkRows, ring_[std::size_t(submitted_ % kRing)]);
    bool wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++submitted_;
        // submitted_ grows by one, so it meets each wanted count exactly and equality is enough.
        // The 0 of a working worker never matches, as the count is at least 1 here.
        wake = std::any_of(workerWants_.begin(), workerWants_.end(), [&](int64_t want) { return want == submitted_; });
    }
    if (wake) queued_.notify_all();
}

void RowPipeline::drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    draining_ = true;
    queued_.notify_all();
    if (finishable()) halftonedCv_.notify_one();
    finished_.wait(lock, [&] { return done_ == submitted_; });
    draining_ = false;
}

void RowPipeline::work(int worker) {
    int64_t next = 0;
    for (;;) {
        int64_t available;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Wakes for a batch of rows, or for what there is when the caller drains.
            int64_t& wants = workerWants_[std::size_t(worker)];
            wants = next + kBatch;
            queued_.wait(lock, [&] { return stop_ || submitted_ >= next + kBatch || (draining_ && submitted_ > next); });
            wants = 0;
            if (stop_) return;
            available = submitted_;
        }
        for (; next < available; ++next) {
            HalftoneRow& row = ring_[std::size_t(next % kRing)];
            halftoner_.halftoneGroup(row, worker);
            bool wake;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) return;
                workerDone_[std::size_t(worker)] = next + 1;
                wake = halftoned() == next + 1 && finishable();
            }
            if (wake) halftonedCv_.notify_one();
        }
    }
}

void RowPipeline::finishRows() {
    for (;;) {
        int64_t upTo;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            halftonedCv_.wait(lock, [&] { return finishable(); });
            if (stop_) return;
            upTo = halftoned();
        }
        // Only this thread moves done_.
        for (int64_t row = done_; row < upTo; ++row) {
            finish_(ring_[std::size_t(row % kRing)]);
            bool wake;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stop_) return;
                // Counted only after finish_ has returned, because submit() may refill the slot
                // from here on.
                done_ = row + 1;
                wake = done_ == submitted_ || submitted_ - done_ == kRing / 2;
            }
            if (wake) finished_.notify_all();
        }
    }
}

}  // namespace vz
