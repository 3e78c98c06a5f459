// riphost sheet: the driver's test pages and profile sheets printed without a
// window, to a file or a queue, with the settings' (or a given) profile.
#pragma once

#include <string>

#include "host/host_session.h"

namespace riphost {

struct SheetOptions {
    std::string kind;     // profile, ramps, patches, combinations, ink-mix, test-page
    int grid = 5;         // patches: 5 (5x5x5), 6 (6x6x6) or 4 (the 128 patches)
    std::string inkCode;  // ink-mix: "ix iy iz [im] gamma"
    std::string profile;  // a profile applied whole for this sheet
    std::string outFile;
    std::string queue;
    bool quiet = false;
};

int runSheet(HostSession& session, const SheetOptions& options);

}  // namespace riphost
