// The switches of the settings dialog's developer menu: kept for the life of the
// library, never saved.
#pragma once

#include <cstdint>

namespace vz {

struct JobSwitches {
    // 0 normal; 1 every printed or colour row returns at once; 2 colour rows are
    // separated but printed rows are skipped.
    int32_t debugPrintMode = 0;
    bool useDefaultSeparation = false;  // "Use Default Profile"
    bool disableGma = false;            // "Disable GMA"
    bool disableLutCache = false;       // "Disable Cached LUT"
};

}  // namespace vz
