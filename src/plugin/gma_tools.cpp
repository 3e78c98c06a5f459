/*
 * Moves the current monitor, the soft proof and the chosen gamut mapping between host, settings
 * block and colour engine. The engine holds the proof, the loaded profile and the working record,
 * so preview, modal window and render act on shared state. The monitor is applied first, then a
 * picture becomes the proof, the window edits the working record, and Accept copies it into the
 * settings block.
 */
#include "plugin/gma_tools.h"

#include <cmath>

#include "colour/gamut_chart.h"
#include "colour/profile_paths.h"
#include "gma/soft_proof_picture.h"
#include "platform/error.h"
#include "plugin/plugin.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

// The plugin's colour engine must exist by now, since the monitor is applied to it during
// construction.
GmaTools::GmaTools(Plugin& plugin, std::filesystem::path monitorFile)
    : plugin_(plugin), monitorFile_(std::move(monitorFile)) {
    useMonitorFile(monitorFile_.path());
}

void GmaTools::useMonitorFile(std::filesystem::path file) {
    monitorFile_ = MonitorFile(std::move(file));
    // Back to defaults before the read, so no value of the previous monitor lingers when the new
    // file has no section 0.
    monitor_ = MonitorRecord();
    monitorFile_.read(0, monitor_);
    monitorChanged();
}

void GmaTools::monitorChanged() {
    applyMonitorRecord(plugin_.colourEngine(), monitor_);
    paletteLevel_ = clampPaletteLevel(monitor_.paletteLevel);
}

void GmaTools::setPreview(const VzBitmap& picture) {
    ColourEngine& engine = plugin_.colourEngine();
    engine.FreePreviewImage();
    checkBitmap(picture);
    if (picture.width > 0 && picture.height > 0) {
        Bitmap fitted = fitForSoftProof(picture);
        engine.BuildSoftProof(fitted.raw(), paletteLevel_);
    }
    // The level the monitor asks for holds from the next picture on.
    monitorChanged();
    // Comes last so that the proof is remapped with the monitor record just applied.
    engine.RemapSoftProof(true);
}

bool GmaTools::choose() {
    ColourEngine& engine = plugin_.colourEngine();
    DriverState& state = plugin_.state();
    callbackSet_ = true;
    // Millimetres to micrometres, rounded because a float may miss the decimal: 215.9 is held as
    // about 215.899994 and gives 215900, where truncation would give 215899.
    pageWidth_ = int32_t(std::nearbyint(double(state.mediaWidth()) * 1000));
    pageHeight_ = int32_t(std::nearbyint(double(state.mediaLength()) * 1000));
    engine.LoadProfile(state.profileName(), false, 0.0);
    engine.blackGeneration() = state.blackGeneration();
    if (engine.softProof().empty()) {
        Bitmap test = softProofTestPicture();
        setPreview(test.raw());
    }
    if (engine.softProof().empty()) return false;
    // The session borrows the engine, monitor and monitor file by reference and its callbacks
    // capture this object, so it must not outlive them.
    GmaPreviewSession session{engine,
                              state.gma(),
                              plugin_.ui(),
                              plugin_.folders().hostFolder,
                              monitor_,
                              monitorFile_,
                              [this] { monitorChanged(); },
                              [this](int32_t action, intptr_t a, int32_t b, int32_t c) { hostAction(action, a, b, c); },
                              pageWidth_,
                              pageHeight_};
    // No value means no display, false a close without Accept; only true reaches the settings
    // block.
    std::optional<bool> accepted = plugin_.windows().runGmaPreview(session);
    if (!accepted) throw Error(ErrorKind::Unusable, "no display: the soft-proof window needs one");
    if (!*accepted) return false;
    state.setGma(engine.workingGma());
    state.setBlackGeneration(engine.blackGeneration());
    return true;
}

Bitmap GmaTools::gmaData(int32_t type, int32_t width, int32_t height) {
    ColourEngine& engine = plugin_.colourEngine();
    if (type == 1) {
        if (!engine.profileLoaded()) return Bitmap();
        return GamutComparisonChart(engine, width, height);
    }
    if (type == 2) {
        if (engine.softProof().empty()) return Bitmap();
        // The proof shows the settings' profile: mapped against another printer
        // (or against none, before any profile was loaded) it would show a
        // print that never comes out.
        const std::string wanted = ResolveProfilePath(plugin_.state().profileName(), plugin_.folders().hostFolder);
        // The wanted path is cut to 255 characters, so an engine path held at that length still
        // matches and spares a reload.
        if (!engine.profileLoaded() || engine.profilePath() != wanted.substr(0, 255))
            engine.LoadProfile(plugin_.state().profileName(), false, 0.0);
        // This replaces the engine's working record, not just the one used for this render.
        engine.SetWorkingGma(plugin_.state().gma());
        return engine.softProof().renderDisplay(width, height);
    }
    return Bitmap();
}

void GmaTools::hostAction(int32_t action, intptr_t argument1, int32_t argument2, int32_t argument3) {
    if (!callbackSet_) return;
    if (action == int32_t(HostAction::PrintBitmap)) {
        const VzBitmap* bitmap = reinterpret_cast<const VzBitmap*>(argument1);
        if (bitmap == nullptr) return;
        // The samples carry colours mapped already.
        plugin_.ripBitmap(*bitmap, VZ_INPUT_LAB, argument2, argument3, false, "GMA Samples", "GMA Samples");
        plugin_.loadProfile();
    } else if (action == int32_t(HostAction::OpenSettings)) {
        // The dialog's result is not looked at: the profile is loaded again after a cancel too.
        plugin_.chooseData(VZ_CHOOSE_SETTINGS);
        plugin_.loadProfile();
    }
}

}  // namespace vz
