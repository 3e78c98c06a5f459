// The ten folder settings kept under "\software\Kestrawyn" and shared with the
// host: where documents, images, profiles, data, caches and output live.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/folders.h"
#include "platform/settings_store.h"

namespace vz {

inline constexpr std::string_view kKestrawynKey = "\\software\\Kestrawyn";

struct FolderSetting {
    std::string_view valueName;  // "ProfileDir"
    std::string_view label;      // "Profiles:" as the paths dialog shows it
    std::string_view group;      // "System Files"
};

class FolderSettings {
public:
    FolderSettings(SettingsStore& store, Folders folders);

    // The ten settings in dialog order.
    static const std::array<FolderSetting, 10>& all();

    // The folder in force, with a trailing '/': the stored folder when it exists,
    // else the default. Throws std::invalid_argument for a name not among the ten.
    std::string folder(std::string_view valueName) const;
    // The default of a setting as the lookup falls back to it, with a trailing '/':
    // the folder of that name beside the host when it exists, else the host folder;
    // in an installed layout every folder but "Profiles" and "Data" is the user's
    // own instead (the cache folder, or one in Folders::userDataFolder).
    std::string defaultFolder(std::string_view valueName) const;
    // Stores `text` as typed (plus a trailing '/'), creating the folder and its
    // parents when missing. Throws FileError when the store cannot be written.
    void store(std::string_view valueName, std::string_view text);

    std::string profileFolder() const { return folder("ProfileDir"); }
    std::string dataFolder() const { return folder("DataDir"); }
    std::string cacheFolder() const { return folder("CacheDir"); }
    std::string tempFolder() const { return folder("TempDir"); }
    std::string ripFolder() const { return folder("RipDir"); }

private:
    SettingsStore& store_;
    Folders folders_;
};

}  // namespace vz
