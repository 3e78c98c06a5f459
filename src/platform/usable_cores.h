// How many cores this process may run on: the affinity mask, which a container
// or `taskset` narrows below the machine's count.
#pragma once

namespace vz {

// At least 1.
unsigned usableCores();

}  // namespace vz
