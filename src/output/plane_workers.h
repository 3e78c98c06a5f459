// A few threads that halftone the planes of one printed row at the same time.
// The rows of the planes are independent once each plane's draw from the random
// generator has been taken in plane order, so the bytes stay those of one thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace vz {

class PlaneWorkers {
public:
    // `threads` helpers besides the caller; 0 runs everything on the caller.
    explicit PlaneWorkers(unsigned threads);
    ~PlaneWorkers();
    PlaneWorkers(const PlaneWorkers&) = delete;
    PlaneWorkers& operator=(const PlaneWorkers&) = delete;

    // Runs work(context, i) for i = 0..count-1 on the helpers and the caller and
    // returns when all are done; index i always runs on the same participant.
    // Allocates nothing.
    void run(int count, void (*work)(void* context, int index), void* context);

    // Helpers worth having for up to `planes` planes on the cores this process
    // may use: none on one core.
    static unsigned helpersFor(int planes);
    // The cores this process may run on (at least 1).
    static unsigned usableCores();

private:
    // Participant 0 is the caller, 1.. the helpers; each runs the indices that
    // fall to it, the same ones on every call, so a plane's rows (and its error
    // row) stay in one core's cache for the whole page.
    void loop(int participant);
    void runShare(int participant, int count, void (*work)(void*, int), void* context);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    void (*work_)(void*, int) = nullptr;
    void* context_ = nullptr;
    int count_ = 0, pending_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vz
