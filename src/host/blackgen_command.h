// riphost blackgen: the driver's black generation editor (Choose_Plugin_Data 12);
// on Accept the host keeps the changed settings block.
#pragma once

#include "host/host_session.h"

namespace riphost {

// 0 when accepted or cancelled; throws HostError with the driver's reason when
// the editor cannot be shown (no display), nothing changed.
int runBlackGeneration(HostSession& session, bool quiet);

}  // namespace riphost
