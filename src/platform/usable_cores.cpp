/*
 * Counts the CPUs in the affinity mask, else asks the standard library.
 */
#include "platform/usable_cores.h"

#include <algorithm>
#include <thread>

#include <sched.h>

namespace vz {

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return unsigned(std::max(1, CPU_COUNT(&set)));
    // hardware_concurrency() may return 0 for unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace vz
