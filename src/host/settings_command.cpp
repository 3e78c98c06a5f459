/*
 * Opens the driver's settings dialog and keeps the settings block only when the dialog returns
 * nonzero.
 */
#include "host/settings_command.h"

#include <cstdio>

#include "vezezu_do/vezezu_do.h"

namespace riphost {

int runSettings(HostSession& session, bool quiet) {
    if (session.driver().chooseData == nullptr) throw HostError("the driver has no settings dialog");
    if (session.driver().chooseData(VZ_CHOOSE_SETTINGS) != 0) {
        session.keepSettingsBlock();
        if (!quiet) std::fprintf(stderr, "settings saved\n");
        return 0;
    }
    // Zero means Cancel or a failure; an error text marks the failure, which throws.
    const std::string reason = session.lastError();
    if (!reason.empty()) throw HostError(reason + "; nothing changed");
    if (!quiet) std::fprintf(stderr, "cancelled; the settings are unchanged\n");
    return 0;
}

}  // namespace riphost
