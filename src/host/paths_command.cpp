/*
 * Shows the driver's paths dialog and sorts the outcome into confirmed, cancelled or failed.
 */
#include "host/paths_command.h"

#include <cstdio>

#include "vezezu_do/vezezu_do.h"

namespace riphost {

int runPaths(HostSession& session, bool quiet) {
    if (session.driver().chooseData == nullptr) throw HostError("the driver has no paths dialog");
    if (!session.driver().chooseData(VZ_CHOOSE_PATHS)) {
        // A false return covers both cancel and failure; only a non-empty error text makes it a
        // failure, so a cancel still returns 0.
        const std::string why = session.lastError();
        if (!why.empty()) throw HostError(why + "; nothing was changed");
        if (!quiet) std::fprintf(stderr, "cancelled; the folders are unchanged\n");
        return 0;
    }
    if (!quiet) std::fprintf(stderr, "paths dialog closed with OK\n");
    return 0;
}

}  // namespace riphost
