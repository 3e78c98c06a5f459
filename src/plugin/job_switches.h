// The switches of the settings dialog's developer menu: kept for the life of the
// library, never saved. Beside them the host's request to abort the job.
#pragma once

#include <atomic>
#include <cstdint>

namespace vz {

struct JobSwitches {
    // 0 normal; 1 every printed or colour row returns at once; 2 colour rows are
    // separated but printed rows are skipped.
    int32_t debugPrintMode = 0;
    bool useDefaultSeparation = false;  // "Use Default Profile"
    bool disableGma = false;            // "Disable GMA"
    bool disableLutCache = false;       // "Disable Cached LUT"
    // Set by the host (Plugin_CustomEvent VZ_EVENT_ABORT), also from a signal
    // handler; the lookup-table build and the rows stop at the next look, and
    // Finalize_PrintJob clears it for the next job.
    std::atomic<bool> abortRequested{false};
};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler stores the abort request");

}  // namespace vz
