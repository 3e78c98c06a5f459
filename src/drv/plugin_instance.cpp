#include "drv/plugin_instance.h"

#include <atomic>
#include <memory>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/spooler.h"
#include "platform/user_interaction.h"
#include "plugin/status_window.h"
#include "ui/qt_interaction.h"
#include "ui/qt_window_factory.h"

namespace vz {

namespace {

// The services of this machine. The Qt interaction starts Qt only when a
// window is first needed and answers headless when there is no display (or
// VEZEZU_DO_HEADLESS=1); the window factory then gives no windows.
struct LibraryServices {
    FileSettingsStore store{FileSettingsStore::defaultRoot()};
    QtInteraction ui;
    SteadyClock clock;
    CupsSpooler spooler;
    SystemShell shell;
    QtWindowFactory windows{ui, spooler, shell};
};

}  // namespace

namespace {

constinit std::atomic<Plugin*> created{nullptr};

}  // namespace

Plugin& pluginInstance() {
    static LibraryServices services;
    static Plugin plugin(
        {services.store, services.ui, services.clock, services.spooler, services.windows, Folders::fromSystem()});
    created.store(&plugin, std::memory_order_release);
    return plugin;
}

Plugin* createdPluginInstance() noexcept { return created.load(std::memory_order_acquire); }

}  // namespace vz
