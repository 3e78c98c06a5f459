// The printouts the settings dialog starts from its "Advanced" menu and its
// pages' print buttons: the file dialogs they need, the printout itself, the
// clipboard copies, and the dialog's pages shown again afterwards.
#pragma once

#include <QString>
#include <functional>

#include "platform/shell.h"
#include "plugin/settings_dialog_model.h"

class QWidget;

namespace vz {

// A file dialog a printout asks: open or save, its title, filter and where it
// starts (a folder or a proposed file); the file chosen, empty when cancelled.
struct FileQuestion {
    bool save = false;
    QString title;
    QString filter;
    QString start;
    QString suffix;  // the save dialog's default extension
};
using FileChooser = std::function<QString(QWidget* parent, const FileQuestion& question)>;
// The file dialog of the desktop (Qt's).
QString ChooseFileWithDialog(QWidget* parent, const FileQuestion& question);

class SettingsPrintouts {
public:
    // `take` puts the dialog's controls into the block, `show` shows the block again.
    SettingsPrintouts(SettingsDialogModel& model, Shell& shell, FileChooser chooseFile, QWidget* parent,
                      std::function<void()> take, std::function<void()> show);

    void testPage();
    void linearCurveTest();
    void singleRamp();
    void colourPatches(PatchGrid grid);
    void primaryCombinations(PrimaryInks inks);
    void customProfilePartOne();
    void customProfilePartTwo();
    void profileSheet();
    void swatches();
    void savedPatches();
    void inkMixture();

private:
    QString chooseProfileFile(const std::string& folder);
    // Runs a printout, reporting what it throws, then shows the block again.
    void run(const std::function<void(ProfilePrintouts&)>& printout);
    static void copyPicture(const ProfilePrintouts& printouts, PrintoutResult result);

    SettingsDialogModel& model_;
    Shell& shell_;
    FileChooser chooseFile_;
    QWidget* parent_;
    std::function<void()> take_;
    std::function<void()> show_;
    QString profileFile_;  // the profile file dialog's current file name (empty when never used)
    QString infoFile_;     // the profile information save dialog's current file name
};

}  // namespace vz
