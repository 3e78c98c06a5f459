// ProfileManagerWindow, the modal "Profile Manager": the profiles of the
// profile folders in a tree with five filters, the selected profile's gamut,
// description and tone curves, and the commands to compile, bring in a new
// profile, flush the cached pictures, fetch profiles from the web and set the
// folders. The settings dialog and the host open it through selectProfileDialog.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "platform/user_interaction.h"
#include "profiles/profile_manager.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vz {

class ColourEngine;

// "Set &Paths": the paths dialog, and the setup of the folders it leaves when
// it was closed with OK (nullopt for Cancel).
using ProfileManagerPaths = std::function<std::optional<ProfileManagerSetup>(QWidget* parent)>;

class ProfileManagerWindow final : public QDialog {
public:
    // Without `editPaths` the Options menu has no "Set &Paths".
    ProfileManagerWindow(ProfileManagerSetup setup, ColourEngine& engine, UserInteraction& ui, Shell& shell,
                         QWidget* owner = nullptr, ProfileManagerPaths editPaths = {});

    // Selects the printer filter and the leaf of `profilePath` (see the model).
    void preselect(std::string_view profilePath, std::string_view printerCategory);
    // The chosen profile once the window closed through "Select"; else empty.
    const std::string& result() const { return result_; }
    // The selected leaf's path, empty for a group node or none.
    const std::string& selectedPath() const { return selected_; }

    // The commands behind the buttons and menus.
    void selectClicked();
    // True when the compiler ran and succeeded; the details are then refreshed.
    bool compile();
    // "Introduce New Profile" with a chosen file: copied into the user's profile
    // folder, selected, and compiled.
    void introduceProfile(const std::string& source);
    void webUpdate();
    void flushCachedData();
    void reset();
    // "Set &Paths": after OK the tree shows the profiles of the new folders.
    void setPaths();

    QTreeWidget* tree() const { return tree_; }
    QComboBox* filterList(ProfileGroup group) const { return filters_[std::size_t(group)]; }

private:
    void fillFilters();
    void fillTree();
    void showDetails();
    QTreeWidgetItem* itemOfNode(int node) const;

    ProfileManagerSetup setup_;
    ProfileManagerPaths editPaths_;
    ProfileManagerModel model_;
    ColourEngine& engine_;
    UserInteraction& ui_;
    Shell& shell_;
    std::string selected_;
    std::string result_;
    bool compiled_ = false;
    bool filling_ = false;

    std::array<QComboBox*, kProfileGroupCount> filters_{};
    QTreeWidget* tree_;
    QLabel* gamut_;
    QPlainTextEdit* memo_;
    QLabel* toneGraph_;
    QCheckBox* compiledBox_;
    QLabel* notCompiled_;
    QPushButton* select_;
    QPushButton* compile_;
    QAction* compileAction_;
    QAction* openFileAction_;
    QLabel* matching_;
    QLabel* fileStatus_;
};

// The manager for `profileName` (a path, or a name looked for in the setup's
// folders) with the printer filter set to `printerCategory`, shown modally: the
// chosen profile's path, or nullopt when the user chose none.
std::optional<std::string> selectProfileDialog(QWidget* parent, const ProfileManagerSetup& setup,
                                               std::string_view profileName, std::string_view printerCategory,
                                               ColourEngine& engine, UserInteraction& ui, Shell& shell,
                                               ProfileManagerPaths editPaths = {});

}  // namespace vz
