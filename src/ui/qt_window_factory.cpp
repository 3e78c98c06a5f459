// Creating the job's Qt windows.
#include "ui/qt_window_factory.h"

#include <QTabWidget>

#include "plugin/printer_description.h"
#include "ui/bitmap_edit_window.h"
#include "ui/black_generation_editor.h"
#include "ui/gma_tool_windows.h"
#include "ui/paths_dialog.h"
#include "ui/print_status_window.h"
#include "ui/profile_manager_window.h"
#include "ui/profile_request_wizard.h"
#include "ui/settings_dialog.h"
#include "ui/spool_file_window.h"

namespace vz {

// The returned window keeps references to the model, ui_, spooler_ and shell_, so these must
// outlive it; the caller owns the window. Null tells the caller that no window can be shown.
std::unique_ptr<PrintStatusWindow> QtWindowFactory::openPrintStatus(PrintStatusModel& model) {
    if (!ui_.guiAvailable()) return nullptr;
    return std::make_unique<QtPrintStatusWindow>(model, ui_, spooler_, shell_, ui_.ownerWidget());
}

// nullopt means that no window could be shown, which callers can tell apart from the result of a
// window that ran. exec() blocks until the window closes, so the result is read after it.
std::optional<bool> QtWindowFactory::runSpoolWindow(SpoolFileSender& sender, const std::string& file,
                                                    int32_t printerIndex) {
    if (!ui_.guiAvailable()) return std::nullopt;
    SpoolFileWindow window(sender, file, printerIndex, ui_.ownerWidget());
    window.exec();
    return window.result();
}

std::optional<bool> QtWindowFactory::runBlackGenerationEditor(ColourEngine& engine) {
    if (!ui_.guiAvailable()) return std::nullopt;
    // The vz:: is needed: inside the member the plain name finds the member itself, which hides
    // the free function.
    return vz::runBlackGenerationEditor(ui_.ownerWidget(), engine);
}

std::optional<bool> QtWindowFactory::runPathsDialog(FolderSettings& folders) {
    if (!ui_.guiAvailable()) return std::nullopt;
    return vz::runPathsDialog(ui_.ownerWidget(), folders, ui_);
}

// nullopt stands both for no display and for a user who chose no profile. The lambda may capture
// the arguments by reference because the dialog is modal and returns before they go out of scope.
std::optional<std::string> QtWindowFactory::selectProfile(const ProfileManagerSetup& setup,
                                                          std::string_view profileName,
                                                          std::string_view printerCategory, ColourEngine& engine,
                                                          FolderSettings& folders,
                                                          const std::function<ProfileManagerSetup()>& setupAfterPaths) {
    if (!ui_.guiAvailable()) return std::nullopt;
    // "Set Paths": the paths dialog, then the profiles of its folders.
    auto editPaths = [this, &folders, &setupAfterPaths](QWidget* parent) -> std::optional<ProfileManagerSetup> {
        // Cancel gives nullopt and leaves the setup alone; setupAfterPaths runs after the dialog
        // has closed, so it sees the folders as the dialog left them.
        if (!vz::runPathsDialog(parent, folders, ui_)) return std::nullopt;
        return setupAfterPaths();
    };
    return selectProfileDialog(ui_.ownerWidget(), setup, profileName, printerCategory, engine, ui_, shell_, editPaths);
}

// Without a display the wizard is not built, the record stays as it was and the answer is false,
// the same as for Cancel.
bool QtWindowFactory::runProfileWizard(ProfileRequestRecord& record) {
    return ui_.guiAvailable() && RunProfileWizard(record, ui_.ownerWidget());
}

bool QtWindowFactory::editBitmap(Bitmap& bitmap, const std::filesystem::path& cacheFolder) {
    return ui_.guiAvailable() && EditBitmapImage(bitmap, cacheFolder, shell_, ui_.ownerWidget());
}

std::optional<bool> QtWindowFactory::runSettingsDialog(SettingsDialogModel& model, bool sizePage) {
    if (!ui_.guiAvailable()) return std::nullopt;
    SettingsDialogTools tools;
    tools.editPaths = [this, &model](QWidget* parent) {
        // Asked from the model at each click, so the dialog starts from the folders in force then.
        FolderSettings folders = model.folderSettings();
        return vz::runPathsDialog(parent, folders, ui_);
    };
    // The profile manager's "Set Paths": the same paths dialog, then the profiles of its folders.
    auto managerPaths = [editPaths = tools.editPaths, &model](QWidget* parent) -> std::optional<ProfileManagerSetup> {
        if (!editPaths(parent)) return std::nullopt;
        return model.profileManagerSetup();
    };
    tools.editBlackGeneration = [&model](QWidget* parent) {
        return vz::runBlackGenerationEditor(parent, model.colourEngine());
    };
    // managerPaths is copied into the hook and brings its own copy of editPaths. The setup,
    // profile name and engine are read from the model at the click, not when the settings dialog
    // is built.
    tools.selectProfile = [this, &model, managerPaths](QWidget* parent) {
        return selectProfileDialog(parent, model.profileManagerSetup(), model.state().profileName(),
                                   kProfilePrinterCategory, model.colourEngine(), ui_, shell_, managerPaths);
    };
    SettingsDialog dialog(model, shell_, tools, ui_.ownerWidget());
    // Choose_Plugin_Data 22 asks for the page size page.
    if (sizePage) dialog.pages()->setCurrentWidget(dialog.pageSizePage());
    return dialog.exec() == QDialog::Accepted;
}

std::optional<bool> QtWindowFactory::runGmaPreview(GmaPreviewSession& session) {
    if (!ui_.guiAvailable()) return std::nullopt;
    // The tools and the window need each other: the window is built with the tools' hooks, then
    // attach() tells the tools which window they serve. Declared first, the tools are destroyed
    // last, so the hooks stay valid while the window exists.
    GmaToolWindows tools(session, shell_);
    GmaPreviewWindow window(session, tools.hooks(), shell_, {&colordProfile_, &x11Profile_}, ui_.ownerWidget());
    tools.attach(window);
    return window.exec() == QDialog::Accepted;
}

}  // namespace vz
