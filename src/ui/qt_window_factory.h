// The job's windows with Qt: the print status window and the spool window,
// owned by the host's window; none when Qt cannot show windows.
#pragma once

#include "gma/display_profile.h"
#include "platform/shell.h"
#include "platform/spooler.h"
#include "plugin/status_window.h"
#include "ui/gma_preview_window.h"
#include "ui/qt_interaction.h"
#include "ui/x11_display_profile.h"

namespace vz {

class QtWindowFactory final : public WindowFactory {
public:
    QtWindowFactory(QtInteraction& ui, Spooler& spooler, Shell& shell) : ui_(ui), spooler_(spooler), shell_(shell) {}

    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel& model) override;
    std::optional<bool> runSpoolWindow(SpoolFileSender& sender, const std::string& file,
                                       int32_t printerIndex) override;
    // The profile manager.
    std::optional<std::string> selectProfile(const ProfileManagerSetup& setup, std::string_view profileName,
                                             std::string_view printerCategory, ColourEngine& engine,
                                             FolderSettings& folders,
                                             const std::function<ProfileManagerSetup()>& setupAfterPaths) override;
    // The profile request wizard.
    bool runProfileWizard(ProfileRequestRecord& record) override;
    // The bitmap editing window.
    bool editBitmap(Bitmap& bitmap, const std::filesystem::path& cacheFolder) override;

    // The black generation editor and the paths dialog.
    std::optional<bool> runBlackGenerationEditor(ColourEngine& engine) override;
    std::optional<bool> runPathsDialog(FolderSettings& folders) override;
    // the printer settings dialog
    std::optional<bool> runSettingsDialog(SettingsDialogModel& model, bool sizePage) override;

    // The soft-proof window, with the gamut-mapping tools it opens.
    std::optional<bool> runGmaPreview(GmaPreviewSession& session) override;

private:
    QtInteraction& ui_;
    Spooler& spooler_;
    Shell& shell_;
    X11DisplayProfile x11Profile_;
    ColordDisplayProfile colordProfile_;
};

}  // namespace vz
