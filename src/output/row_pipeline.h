// Printed rows as a pipeline over a ring of rows: the caller widens each row and
// takes its draws from the generator (RowHalftoner::begin), plane workers
// halftone their planes of every row, each plane on the same worker for the
// whole job so its error diffusion runs in row order, and one more thread
// finishes the rows (splitting, packing, compression, sending) strictly in row
// order. The stages only wait on one another when the ring is full or empty, so
// the stream is byte for byte that of one thread doing it all row by row.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "output/row_halftoner.h"

namespace vz {

class RowPipeline {
public:
    // `workers` (at least 1) threads halftone the planes; `finish` runs on the
    // finishing thread for every row in row order and must not throw.
    RowPipeline(RowHalftoner& halftoner, int workers, std::function<void(HalftoneRow&)> finish);
    // Stops the threads at once: rows not yet finished are dropped (an abandoned
    // job); drain() first to keep them.
    ~RowPipeline();
    RowPipeline(const RowPipeline&) = delete;
    RowPipeline& operator=(const RowPipeline&) = delete;

    // Begins one row on the caller's thread and queues it; waits while the ring
    // is full. Throws as RowHalftoner::begin() does, queueing nothing.
    void submit(std::span<const uint8_t* const> inkRows);
    // Returns when every queued row is finished.
    void drain();

    // Plane workers worth having for `planes` halftoned planes on `cores` cores:
    // none on one core (the rows are then printed without threads).
    static int workersFor(int planes, unsigned cores);

private:
    // The groups of planes, one per worker, for at most `workers` workers: error
    // diffusion in lanes or a plane per worker, whichever ends a row sooner (or
    // as soon for less CPU time).
    static int groupsFor(const RowHalftoner& halftoner, int workers);
    void work(int worker);
    void finishRows();
    // Rows whose planes are all halftoned; the lock held.
    int64_t halftoned() const;
    // Whether the finishing thread has enough to do to be woken; the lock held.
    bool finishable() const;

    RowHalftoner& halftoner_;
    std::function<void(HalftoneRow&)> finish_;
    std::vector<HalftoneRow> ring_;
    std::mutex mutex_;
    std::condition_variable queued_, halftonedCv_, finished_;
    // Rows counted from the job's start: queued by the caller, halftoned by
    // each worker, finished in order.
    int64_t submitted_ = 0, done_ = 0;
    std::vector<int64_t> workerDone_;
    // The row count each sleeping worker waits for (0 while it works).
    std::vector<int64_t> workerWants_;
    bool draining_ = false, stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vz
