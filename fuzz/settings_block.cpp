// The settings block a host hands over (Set_Plugin_Data), then a short job from
// a small bitmap with those settings: nothing the block holds may break the
// driver. The job prints into the private folder whatever file the block names.
#include <array>

#include "fuzz_support.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/recording_spooler.h"
#include "platform/settings_store.h"
#include "platform/user_interaction.h"
#include "plugin/plugin.h"
#include "plugin/status_window.h"
#include "quiet_services.h"

namespace {

using vz::fuzz::QuietInteraction;
using vz::fuzz::StillClock;

struct Driver {
    std::filesystem::path dir = vz::fuzz::scratch();
    vz::FileSettingsStore store{dir / "config"};
    QuietInteraction ui;
    StillClock clock;
    vz::RecordingSpooler spooler;
    vz::HeadlessWindowFactory windows;
    vz::Plugin plugin{vz::PluginServices{store, ui, clock, spooler, windows,
                                         vz::Folders{dir / "host", dir / "cache", dir / "tmp"}}};
    Driver() {
        for (const char* sub : {"host", "cache", "tmp"}) std::filesystem::create_directories(dir / sub);
        plugin.initialize(0);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static Driver& driver = *new Driver;  // lives as long as the process
    vz::Plugin& plugin = driver.plugin;
    plugin.setDefaults();
    plugin.setData(data, int32_t(size));
    // Whatever file the block names, the job prints beside the fuzzer's files.
    const std::string out = (driver.dir / "job.prn").string();
    plugin.state().setOutputFile(out);
    driver.spooler.documents.clear();

    std::array<uint8_t, VZ_DRIVER_STATE_SIZE> block{};
    VZ_FUZZ_CHECK(plugin.getData(block.data()) == VZ_DRIVER_STATE_SIZE);
    std::array<uint8_t, VZ_PRINTER_DESCRIPTION_SIZE> description{};
    plugin.queryPrinter(description.data());
    std::array<uint8_t, VZ_JOB_STATUS_SIZE> status{};
    plugin.getSettings(status.data());
    for (int32_t code = 0; code < 40; ++code) plugin.getDatatype(code);

    // The job prints the picture at the block's resolution; beyond what the device
    // takes a job is merely long (the job's own limits are not this target's matter).
    const vz::DriverState& state = plugin.state();
    if (state.resolutionX() < 1 || state.resolutionX() > 2880 || state.resolutionY() < 1 ||
        state.resolutionY() > 2880 || state.passes() > 64)
        return 0;
    vz::Bitmap picture(5, 3, 32);
    for (int32_t y = 0; y < picture.height(); ++y)
        for (int32_t x = 0; x < picture.width(); ++x)
            vz::setPixel(picture.raw(), x, y, {uint8_t(x * 60), uint8_t(y * 120), uint8_t(size), 0});
    plugin.ripBitmap(picture.raw(), int32_t(size % 5), 36, 36, size & 1, "fuzz", "fuzz");
    plugin.job().finalize();
    // Every block makes a table of its own: the cache would only fill the memory.
    plugin.flushCache();
    return 0;
}
