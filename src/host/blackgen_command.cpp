/*
 * Runs the driver's black generation editor and keeps the settings block only when the editor
 * reports success.
 */
#include "host/blackgen_command.h"

#include <cstdio>

#include "vezezu_do/vezezu_do.h"

namespace riphost {

int runBlackGeneration(HostSession& session, bool quiet) {
    if (session.driver().chooseData == nullptr) throw HostError("the driver has no black generation editor");
    if (!session.driver().chooseData(VZ_CHOOSE_BLACK_GENERATION)) {
        // A false result means either failure or cancel; the last error's text tells them apart,
        // and a cancel also returns 0.
        const std::string why = session.lastError();
        if (!why.empty()) throw HostError(why + "; nothing was changed");
        if (!quiet) std::fprintf(stderr, "cancelled; the settings are unchanged\n");
        return 0;
    }
    session.keepSettingsBlock();
    if (!quiet) std::fprintf(stderr, "black generation saved\n");
    return 0;
}

}  // namespace riphost
