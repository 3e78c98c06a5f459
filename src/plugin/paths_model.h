// The paths dialog's logic: ten folder fields shown from the folder settings,
// filled with the defaults on request, and stored all together once the user
// confirms.
#pragma once

#include <array>
#include <string>

#include "platform/folder_settings.h"
#include "platform/user_interaction.h"

namespace vz {

class PathsModel {
public:
    explicit PathsModel(FolderSettings& settings) : settings_(settings) { refresh(); }

    // In the order of FolderSettings::all().
    std::array<std::string, 10>& fields() { return fields_; }
    const std::array<std::string, 10>& fields() const { return fields_; }

    // Every field from its folder in force (each time the window becomes active).
    void refresh();
    // "Default": every field its default, nothing stored.
    void restoreDefaults();
    // "OK": asks "Update System Paths?"; Yes stores all ten fields. The dialog
    // closes with OK whatever the answer. Throws FileError when the settings
    // cannot be written.
    void accept(UserInteraction& ui);

private:
    FolderSettings& settings_;
    std::array<std::string, 10> fields_;
};

}  // namespace vz
