#include "drv/plugin_instance.h"

#include <memory>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"

namespace vz {

namespace {

struct LibraryServices {
    FileSettingsStore store{FileSettingsStore::defaultRoot()};
    HeadlessInteraction ui;
    SteadyClock clock;
};

}  // namespace

Plugin& pluginInstance() {
    static LibraryServices services;
    static Plugin plugin({services.store, services.ui, services.clock, Folders::fromSystem()});
    return plugin;
}

}  // namespace vz
