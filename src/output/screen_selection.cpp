// Screen selection and the screen file-name search.
#include "output/screen_selection.h"

#include <filesystem>
#include <stdexcept>

#include "output/builtin_screens.h"
#include "output/screen_file.h"

namespace vz {

namespace {

constexpr const char* kDevicePrefix = "VEZEZU_SOL";

// The order of the names is their priority. With the error_code overload a path that cannot be
// examined counts as absent instead of throwing. The last name is returned unchecked, and
// readScreenFile() then deals with a file that is not there.
std::string firstExisting(const std::string (&names)[3]) {
    std::error_code ec;
    for (const std::string& name : names)
        if (std::filesystem::exists(name, ec)) return name;
    return names[2];
}

ThresholdScreen screenOf(ScreenFile file) { return ThresholdScreen(std::move(file.thresholds), file.width, file.height); }

// Unlike a screen file, a built-in screen has nothing to fall back on, so a name that does not
// parse ends in an exception.
ThresholdScreen builtin(const char* name) {
    std::optional<ScreenFile> screen = parseScreenFile(builtinScreen(name));
    if (!screen) throw std::runtime_error(std::string("built-in screen missing: ") + name);
    return screenOf(std::move(*screen));
}

// The file's screen, or "FINEDITHER1" when there is none to be had from it.
ThresholdScreen fileOrFallback(const std::string& name) {
    if (std::optional<ScreenFile> screen = readScreenFile(name)) return screenOf(std::move(*screen));
    return builtin("FINEDITHER1");
}

}  // namespace

std::string customScreenFileName(const ScreenSearch& search) {
    // Joined without a separator, hence the trailing '/' that dataFolder must have.
    const std::string p = search.dataFolder + kDevicePrefix;
    const std::string names[3] = {
        p + std::to_string(search.resolutionX) + "x" + std::to_string(search.resolutionY) + ".dmx",
        p + ".dmx",
        search.dataFolder + "CustomScreen.dmx",
    };
    return firstExisting(names);
}

std::string multiScreenFileName(const ScreenSearch& search, int plane) {
    const std::string p = search.dataFolder + kDevicePrefix;
    const std::string n = std::to_string(plane);
    const std::string names[3] = {
        p + std::to_string(search.resolutionX) + "x" + std::to_string(search.resolutionY) + "_" + n + ".dmx",
        p + "_" + n + ".dmx",
        search.dataFolder + "MultiScreen_" + n + ".dmx",
    };
    return firstExisting(names);
}

// Except in Keep, the set starts out fresh, so nothing of the previous job's screens carries over,
// and perPlane is filled only by Multi.
ScreenSet SelectScreens(ScreenMode mode, const ScreenSet& previous, const ScreenSearch& search) {
    ScreenSet screens;
    switch (mode) {
        case ScreenMode::Keep: return previous;
        case ScreenMode::Diffusion:
        case ScreenMode::Ordered: return screens;
        case ScreenMode::Clustered: screens.common = builtin("FINEDITHER2"); return screens;
        case ScreenMode::Custom: screens.common = fileOrFallback(customScreenFileName(search)); return screens;
        case ScreenMode::Multi:
            // All kMaxPlanes entries are filled, however many planes the job prints. Each plane
            // falls back by itself: if only the files for plane 3 are missing, only plane 3 gets
            // "FINEDITHER1".
            for (int plane = 0; plane < kMaxPlanes; ++plane)
                screens.perPlane[std::size_t(plane)] =
                    std::make_shared<const ThresholdScreen>(fileOrFallback(multiScreenFileName(search, plane)));
            screens.common = *screens.perPlane[0];
            return screens;
        default: screens.common = builtin("FINEDITHER"); return screens;
    }
}

}  // namespace vz
