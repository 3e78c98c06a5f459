/*
 * Moves ten folder texts between the dialog's fields and the folder settings; each loop pairs
 * field i with entry i of FolderSettings::all(), so that order must stay the same for reading,
 * defaults and storing.
 */
#include "plugin/paths_model.h"

namespace vz {

void PathsModel::refresh() {
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i] = settings_.folder(FolderSettings::all()[i].valueName);
}

void PathsModel::restoreDefaults() {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        fields_[i] = settings_.defaultFolder(FolderSettings::all()[i].valueName);
}

void PathsModel::accept(UserInteraction& ui) {
    if (ui.messageBox("Update System Paths?", "Confirm", MessageButtons::YesNo, MessageIcon::Question) !=
        MessageAnswer::Yes)
        return;
    for (std::size_t i = 0; i < fields_.size(); ++i) settings_.store(FolderSettings::all()[i].valueName, fields_[i]);
}

}  // namespace vz
