// riphost settings: the driver's printer settings dialog; what OK accepts
// becomes riphost's stored copy of the settings block.
#pragma once

#include "host/host_session.h"

namespace riphost {

// 0 after OK (the block kept) and after Cancel (nothing kept); throws HostError
// when the dialog cannot open, without a display for instance.
int runSettings(HostSession& session, bool quiet);

}  // namespace riphost
