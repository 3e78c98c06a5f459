// The one plug-in object of the loaded library, created with the services of
// this machine on first use and kept until the library is unloaded.
#pragma once

#include "plugin/plugin.h"

namespace vz {

Plugin& pluginInstance();
// The object once pluginInstance() has made it, else null; a plain atomic load,
// so a signal handler may ask.
Plugin* createdPluginInstance() noexcept;

}  // namespace vz
