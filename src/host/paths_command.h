// riphost paths: the driver's paths dialog, which stores the ten folder
// settings when the user confirms.
#pragma once

#include "host/host_session.h"

namespace riphost {

// 0 when closed; throws HostError with the driver's reason when the dialog
// cannot be shown (no display), nothing changed.
int runPaths(HostSession& session, bool quiet);

}  // namespace riphost
