// The printer settings dialog: the pages "General", "Output", "Profiles",
// "Dither", "GCR", and the custom page form's "Page Size" and "Properties" over
// the settings block, with OK, Cancel, Help and Reset Default. Its logic is SettingsDialogModel's; this class lays out the controls
// and keeps them and the block in step.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/shell.h"
#include "plugin/settings_dialog_model.h"
#include "ui/settings_printouts.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vz {
class CustomPageForm;
class SettingsDitherTab;
class SettingsGcrTab;
}  // namespace vz

namespace vz {

// The windows other parts of the plug-in open from the dialog. A control whose
// window is not given here is not shown.
struct SettingsDialogTools {
    std::function<bool(QWidget* parent)> editPaths;            // the paths dialog
    // "Custom GCR": the black generation editor on the colour engine's working
    // record, which the dialog fills from the block and takes back after OK.
    std::function<bool(QWidget* parent)> editBlackGeneration;
    std::function<std::optional<std::string>(QWidget* parent)> selectProfile;  // the profile manager
    // The printouts' file dialogs; without one, the desktop's file dialog.
    FileChooser chooseFile;
};

class SettingsDialog final : public QDialog {
public:
    SettingsDialog(SettingsDialogModel& model, Shell& shell, SettingsDialogTools tools, QWidget* parent);
    ~SettingsDialog() override;

    // "ShowSettings": every control from the block.
    void showSettings();
    // What the dialog's own controls hold ("TakeSettings" takes them).
    DialogControls controls() const;
    QTabWidget* pages() const { return pages_; }
    QWidget* pageSizePage() const;

private:
    QWidget* buildGeneralPage();
    QWidget* buildOutputPage();
    QWidget* buildProfilesPage();
    QPushButton* moreInfo(QWidget* parent, const char* topic, const char* name);

    void refreshPresets(const std::string& select);
    void refreshQueues();
    void refreshProfileCheck();
    void refreshProfilesPage();
    void refreshProfileChoices();
    void sendFile();
    void okClicked();

    SettingsDialogModel& model_;
    Shell& shell_;
    SettingsDialogTools tools_;
    bool updating_ = false;

    QTabWidget* pages_ = nullptr;
    // General
    QLabel* printerName_ = nullptr;
    QLabel* description_ = nullptr;
    QLineEdit* profile_ = nullptr;
    QComboBox* presets_ = nullptr;
    QRadioButton* modes_[4] = {};  // Custom (hidden), Draft, Normal, Hi-Res
    QLabel* checkLines_[3] = {};
    QLabel* problem_ = nullptr;
    QLabel* warning_ = nullptr;
    QCheckBox* errorCheck_ = nullptr;
    // Output
    QCheckBox* ripToFile_ = nullptr;
    QLineEdit* outputFile_ = nullptr;
    QPushButton* browse_ = nullptr;
    QListWidget* queues_ = nullptr;
    // Profiles
    QLabel* gamut_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QLabel* tone_ = nullptr;
    QComboBox* profileChoices_ = nullptr;
    QAction* useDefaultProfile_ = nullptr;
    QAction* disableGma_ = nullptr;
    QAction* disableLutCache_ = nullptr;
    SettingsDitherTab* dither_ = nullptr;
    SettingsGcrTab* gcr_ = nullptr;
    CustomPageForm* customForm_ = nullptr;  // its two pages are in `pages_`
    std::unique_ptr<SettingsPrintouts> printouts_;
};

}  // namespace vz
