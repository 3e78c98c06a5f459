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
    // returns when all are done. Allocates nothing.
    void run(int count, void (*work)(void* context, int index), void* context);

    // Helpers worth having for up to `planes` planes on the cores this process
    // may use: none on one core.
    static unsigned helpersFor(int planes);
    // The cores this process may run on (at least 1).
    static unsigned usableCores();

private:
    void loop();
    bool takeAndRun();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    void (*work_)(void*, int) = nullptr;
    void* context_ = nullptr;
    int count_ = 0, next_ = 0, pending_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vz
