// Screen selection and the screen file-name search.
#include "output/screen_selection.h"

#include <filesystem>
#include <stdexcept>

#include "output/builtin_screens.h"
#include "output/screen_file.h"

namespace vz {

namespace {

constexpr const char* kDevicePrefix = "VEZEZU_SOL";

std::string firstExisting(const std::string (&names)[3]) {
    std::error_code ec;
    for (const std::string& name : names)
        if (std::filesystem::exists(name, ec)) return name;
    return names[2];
}

ScreenFile builtin(const char* name) {
    std::optional<ScreenFile> screen = parseScreenFile(builtinScreen(name));
    if (!screen) throw std::runtime_error(std::string("built-in screen missing: ") + name);
    return *screen;
}

// The file's screen, or "FINEDITHER1" when there is none to be had from it.
ScreenFile fileOrFallback(const std::string& name) {
    if (std::optional<ScreenFile> screen = readScreenFile(name)) return *screen;
    return builtin("FINEDITHER1");
}

void load(HalftoneTables& tables, const ScreenFile& screen) {
    tables.setMatrix(screen.thresholds.data(), screen.width, screen.height);
}

}  // namespace

std::string customScreenFileName(const ScreenSearch& search) {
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

void SelectScreens(int32_t mode, HalftoneTables& tables, const ScreenSearch& search) {
    if (mode == 11) return;
    if (mode < 6) tables.BuildOrderedMatrix();
    switch (mode) {
        case 0:
        case 1: return;
        case 3: load(tables, builtin("FINEDITHER2")); return;
        case 4: load(tables, fileOrFallback(customScreenFileName(search))); return;
        case 5:
            for (int plane = 0; plane < 8; ++plane) {
                const ScreenFile screen = fileOrFallback(multiScreenFileName(search, plane));
                tables.setPlaneScreen(plane, screen.thresholds.data(), screen.width, screen.height);
            }
            tables.usePlaneScreen(0);
            return;
        default: load(tables, builtin("FINEDITHER")); return;
    }
}

}  // namespace vz
