// The windows a print job opens, as the job sees them: the print status window
// from open to close of the output, and the modal window of a spool transfer.
// The Qt windows implement these in src/ui/; without a display the factory
// gives no window and the job runs without one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "colour/colour_engine.h"
#include "output/print_status_model.h"
#include "output/spool_file_sender.h"
#include "platform/bitmap.h"
#include "platform/clock.h"
#include "platform/folder_settings.h"
#include "platform/spooler.h"
#include "platform/user_interaction.h"
#include "plugin/job_status.h"
#include "profiles/profile_manager.h"
#include "profiles/profile_request.h"

namespace vz {

class ColourEngine;
class SettingsDialogModel;
struct GmaPreviewSession;

// One open status window. Destroying it closes the window (animation stopped,
// the host's windows usable again). It paints what its model holds.
class PrintStatusWindow {
public:
    virtual ~PrintStatusWindow() = default;
    // After PrintStatusModel::refresh: texts, bars, animation, error picture;
    // repaints and pumps messages.
    virtual void showRefresh() = 0;
    // After PrintStatusModel::previewRow or clearPreview: the preview,
    // separation view, gauges and graph; repaints and pumps messages.
    virtual void showPreview() = 0;
};

class WindowFactory {
public:
    virtual ~WindowFactory() = default;
    // The status window bound to `model` (which outlives it), shown at once;
    // nullptr when there is no display.
    virtual std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel& model) = 0;
    // Shows the modal spool window, which runs `sender` on `file` once it is
    // on screen and closes itself; the transfer's result. nullopt when there is
    // no display (the caller then runs the transfer without a window).
    virtual std::optional<bool> runSpoolWindow(SpoolFileSender& sender, const std::string& file,
                                               int32_t printerIndex) = 0;

    // The black generation editor on the engine's own settings (put back unless
    // accepted) and the paths dialog on the folder settings: true on OK, nullopt
    // when there is no display (a factory without these windows has none).
    virtual std::optional<bool> runBlackGenerationEditor(ColourEngine&) { return std::nullopt; }
    virtual std::optional<bool> runPathsDialog(FolderSettings&) { return std::nullopt; }
    // The profile manager: the chosen profile's path; nullopt when none was
    // chosen or there is no display. Its "Set Paths" edits `folders` and then
    // shows the profiles of `setupAfterPaths()`. Without a window (headless, and
    // factories that show only the job's windows) nothing is chosen.
    virtual std::optional<std::string> selectProfile(const ProfileManagerSetup& /*setup*/,
                                                     std::string_view /*profileName*/,
                                                     std::string_view /*printerCategory*/, ColourEngine& /*engine*/,
                                                     FolderSettings& /*folders*/,
                                                     const std::function<ProfileManagerSetup()>& /*setupAfterPaths*/) {
        return std::nullopt;
    }
    // The profile request wizard: true when the person confirmed with OK (the
    // record then holds what was entered); false, the record unchanged, when
    // cancelled or without a display.
    virtual bool runProfileWizard(ProfileRequestRecord& /*record*/) { return false; }
    // The bitmap editing window, its private file in `cacheFolder`: true when
    // the edited picture was applied (it is then in `bitmap`); false, the
    // bitmap unchanged, when cancelled or without a display.
    virtual bool editBitmap(Bitmap& /*bitmap*/, const std::filesystem::path& /*cacheFolder*/) { return false; }
    // The printer settings dialog on `model`, shown modally (on its page size
    // with `sizePage`): true when it closed with OK; nullopt when there is no display.
    virtual std::optional<bool> runSettingsDialog(SettingsDialogModel& /*model*/, bool /*sizePage*/) {
        return std::nullopt;
    }
    // The soft-proof window of the gamut-mapping tools, modal: true when closed
    // with Accept; nullopt when there is no display.
    virtual std::optional<bool> runGmaPreview(GmaPreviewSession&) { return std::nullopt; }
};

// No windows at all.
class HeadlessWindowFactory final : public WindowFactory {
public:
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel&) override { return nullptr; }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override {
        return std::nullopt;
    }

    // The black generation editor and the paths dialog.
    std::optional<bool> runBlackGenerationEditor(ColourEngine&) override { return std::nullopt; }
    std::optional<bool> runPathsDialog(FolderSettings&) override { return std::nullopt; }
    // the printer settings dialog
    std::optional<bool> runSettingsDialog(SettingsDialogModel&, bool) override { return std::nullopt; }
    // The soft-proof window: none.
    std::optional<bool> runGmaPreview(GmaPreviewSession&) override { return std::nullopt; }
};

// The job status fields a refresh reads.
PrintStatusFields printStatusFields(const JobStatus& status);

// The job's handle on its status window: the model and, when there is a
// display, the window. Open it at a successful open of the output, call
// refresh() after every printed row (and on open failure and at close),
// previewRow() when the preview row changes, close() at the close of the output.
class PrintStatus {
public:
    PrintStatus(WindowFactory& windows, UserInteraction& ui, Clock& clock)
        : windows_(windows), ui_(ui), clock_(clock) {}

    // Nothing when already open. The refresh deadline becomes now.
    void open(const PrintStatusJob& job);
    // Closes the window and forgets the model.
    void close();
    bool isOpen() const { return model_ != nullptr; }
    // The model while open (tests, the job's reading of the flags).
    PrintStatusModel* model() { return model_.get(); }

    // The next refresh runs whatever the deadline.
    void forceRefresh();
    // Only while a window is shown and the deadline has come: waits while Pause
    // is down (pumping messages), computes the texts from `status`, stores the
    // State the window decides (the abort mark) into `status` and shows it all.
    void refresh(JobStatus& status, bool writeError);
    // Row r of the thumbnail from the job's planes; nothing when no window is
    // shown or r is not a new row inside the thumbnail.
    void previewRow(int32_t r, std::span<const std::span<const uint8_t>> planes);
    // A new page: the preview back to blank.
    void clearPreview();

private:
    WindowFactory& windows_;
    UserInteraction& ui_;
    Clock& clock_;
    std::unique_ptr<PrintStatusModel> model_;
    std::unique_ptr<PrintStatusWindow> window_;
};

// Sends a stored print file unchanged to the queue at `printerIndex` (-1 the
// default queue) in the spool window, or without one when there is no display.
// 1 when the file was sent and the queue closed normally, else 0.
int32_t SpoolPrintJob(const std::string& file, int32_t printerIndex, Spooler& spooler, UserInteraction& ui,
                      WindowFactory& windows);

}  // namespace vz
