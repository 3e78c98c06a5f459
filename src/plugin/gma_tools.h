// The gamut-mapping tools as the host reaches them: the job's picture handed
// over for the soft proof, the soft-proof window opened modally (its Accept
// puts the chosen mapping into the settings block), the soft-proof render and
// the gamut comparison chart as bitmaps, and the action callback through which
// the tools print their samples and open the printer settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "colour/colour_engine.h"
#include "gma/monitor_settings.h"
#include "platform/bitmap.h"
#include "platform/user_interaction.h"

namespace vz {

class Plugin;

// Actions of the host action callback.
enum class HostAction : int32_t {
    PrintBitmap = 2,   // argument 1 a bitmap (L*a*b* encoding), 2 and 3 its pixels per inch
    OpenSettings = 3,  // the printer settings dialog, as Choose_Plugin_Data 1
};
using HostActionCallback = std::function<void(int32_t action, intptr_t argument1, int32_t argument2,
                                              int32_t argument3)>;

// What the soft-proof window works with while it is open.
struct GmaPreviewSession {
    ColourEngine& engine;        // its working record is what the window edits
    GmaRecord initial;           // the settings block's record the window starts from
    UserInteraction& ui;
    std::filesystem::path programFolder;
    MonitorRecord& monitor;      // the current monitor, edited by monitor setup
    const MonitorFile& monitorFile;
    std::function<void()> monitorChanged;  // the engine takes the monitor again
    HostActionCallback hostAction;
    int32_t pageWidth = 0;       // micrometres, the sample wizard's default page
    int32_t pageHeight = 0;
};

class GmaTools {
public:
    // At library load: the current monitor from section MON_0 of `monitorFile`
    // (defaults when there is none) handed to the engine.
    GmaTools(Plugin& plugin, std::filesystem::path monitorFile);

    // Set_Plugin_Preview: the picture (fitted into 320 x 320) becomes the soft
    // proof, mapped with the working record and shown through the current
    // monitor. A picture without pixels leaves the soft proof empty.
    void setPreview(const VzBitmap& picture);
    // Choose_Plugin_Data 11: true when the window closed with Accept (the
    // working record and black generation then are the settings block's).
    bool choose();
    // Get_GMA_Data: 1 the gamut comparison chart (a profile must be loaded), 2
    // the soft proof mapped with the settings block's record (0 meaning the
    // stored width or height); an empty Bitmap when there is nothing to give.
    Bitmap gmaData(int32_t type, int32_t width, int32_t height);
    // The host action callback; nothing before the window was first opened.
    void hostAction(int32_t action, intptr_t argument1, int32_t argument2, int32_t argument3);

    int32_t paletteLevel() const { return paletteLevel_; }
    int32_t pageWidth() const { return pageWidth_; }
    int32_t pageHeight() const { return pageHeight_; }
    MonitorRecord& monitor() { return monitor_; }
    const MonitorFile& monitorFile() const { return monitorFile_; }
    // Another "Monitors.ini" (tests, a host of its own): MON_0 read again.
    void useMonitorFile(std::filesystem::path file);

private:
    // The monitor into the engine; the palette level follows it.
    void monitorChanged();

    Plugin& plugin_;
    MonitorFile monitorFile_;
    MonitorRecord monitor_;
    int32_t paletteLevel_ = 1000;
    int32_t pageWidth_ = 200000, pageHeight_ = 290000;
    bool callbackSet_ = false;
};

}  // namespace vz
