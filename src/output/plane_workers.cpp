#include "output/plane_workers.h"

#include <algorithm>

#include <sched.h>

namespace vz {

PlaneWorkers::PlaneWorkers(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { loop(); });
}

PlaneWorkers::~PlaneWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

unsigned PlaneWorkers::usableCores() {
    // The cores this process may run on, which a container or `taskset` narrows
    // below the machine's count.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned PlaneWorkers::helpersFor(int planes) {
    const unsigned cores = usableCores();
    return unsigned(std::clamp<int>(std::min<int>(int(cores), planes) - 1, 0, 7));
}

bool PlaneWorkers::takeAndRun() {
    int index;
    void (*work)(void*, int);
    void* context;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (next_ >= count_) return false;
        index = next_++;
        work = work_;
        context = context_;
    }
    work(context, index);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (--pending_ == 0) done_.notify_all();
    }
    return true;
}

void PlaneWorkers::loop() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
        }
        while (takeAndRun()) {
        }
    }
}

void PlaneWorkers::run(int count, void (*work)(void*, int), void* context) {
    if (count <= 0) return;
    if (threads_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) work(context, i);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = work;
        context_ = context;
        count_ = count;
        next_ = 0;
        pending_ = count;
        ++generation_;
    }
    wake_.notify_all();
    while (takeAndRun()) {
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
}

}  // namespace vz
