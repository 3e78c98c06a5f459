/*
 * Shares out the indices of a job between the calling thread and a fixed set of helper threads.
 * run publishes the job's fields under the mutex and raises the generation; each helper sleeps
 * until the generation differs from the one it last served. The fields hold a single job, so calls
 * of run must not overlap.
 */
#include "output/plane_workers.h"

#include <algorithm>

#include <sched.h>

namespace vz {

PlaneWorkers::PlaneWorkers(unsigned threads) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this, i] { loop(int(i) + 1); });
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
    // One less than the participants, since the caller works too: 4 cores and 6 planes give 3
    // helpers.
    return unsigned(std::clamp<int>(std::min<int>(int(cores), planes) - 1, 0, 7));
}

void PlaneWorkers::runShare(int participant, int count, void (*work)(void*, int), void* context) {
    const int participants = int(threads_.size()) + 1;
    // With 3 participants and 8 indices, participant 1 runs 1, 4 and 7; one numbered count or
    // higher runs nothing.
    for (int i = participant; i < count; i += participants) work(context, i);
}

void PlaneWorkers::loop(int participant) {
    uint64_t seen = 0;
    for (;;) {
        int count;
        void (*work)(void*, int);
        void* context;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate also covers spurious wakeups and a notification sent before this
            // helper began to wait.
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            count = count_;
            work = work_;
            context = context_;
        }
        runShare(participant, count, work, context);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (--pending_ == 0) done_.notify_all();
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
        // Helpers without an index count too, so none can miss a generation.
        pending_ = int(threads_.size());
        ++generation_;
    }
    wake_.notify_all();
    runShare(0, count, work, context);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return pending_ == 0; });
}

}  // namespace vz
