#include "drv/plugin_instance.h"

#include <memory>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/spooler.h"
#include "platform/user_interaction.h"

namespace vz {

namespace {

struct LibraryServices {
    FileSettingsStore store{FileSettingsStore::defaultRoot()};
    HeadlessInteraction ui;
    SteadyClock clock;
    CupsSpooler spooler;
};

}  // namespace

Plugin& pluginInstance() {
    static LibraryServices services;
    static Plugin plugin({services.store, services.ui, services.clock, services.spooler, Folders::fromSystem()});
    return plugin;
}

}  // namespace vz
