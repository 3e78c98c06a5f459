// PathsDialog, the "System Path Editor": the ten folder settings in the groups
// "Work files", "System Files" and "Output", each with a browse button,
// restored to the defaults by "Default" and stored once "OK" is confirmed.
#pragma once

#include <QDialog>
#include <array>

#include "platform/folder_settings.h"
#include "platform/user_interaction.h"
#include "plugin/paths_model.h"

class QLineEdit;
class QToolButton;

namespace vz {

class PathsDialog final : public QDialog {
public:
    PathsDialog(FolderSettings& folders, UserInteraction& ui, QWidget* parent = nullptr);

    // The field of setting `i` in the order of FolderSettings::all().
    QLineEdit* field(std::size_t i) const { return fields_[i]; }
    QToolButton* browseButton(std::size_t i) const { return browse_[i]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFields();
    void takeFields();

    PathsModel model_;
    UserInteraction& ui_;
    std::array<QLineEdit*, 10> fields_{};
    std::array<QToolButton*, 10> browse_{};
};

// True when the dialog was closed with "OK" (confirmed or not).
bool runPathsDialog(QWidget* parent, FolderSettings& folders, UserInteraction& ui);

}  // namespace vz
