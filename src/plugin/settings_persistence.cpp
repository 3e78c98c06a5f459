/*
 * Moves the driver state between memory and the settings store as one raw block, and turns a bare
 * profile name into a full path after reading.
 */
#include "plugin/settings_persistence.h"

#include <algorithm>

#include "colour/profile_paths.h"
#include "platform/folder_settings.h"

namespace vz {

std::string completeProfilePath(std::string_view name, const std::filesystem::path& hostFolder) {
    std::string path = ResolveProfilePath(name, hostFolder);
    if (path.size() > 255) path.resize(255);
    return path;
}

bool loadDriverState(SettingsStore& store, DriverState& state, const std::filesystem::path& hostFolder) {
    std::optional<std::vector<uint8_t>> stored = store.readBinary(kKestrawynKey, kDriverStateValue);
    bool complete = false;
    // The size check keeps the copy inside the block. With a shorter value, the bytes beyond it
    // keep what the caller had in `state`.
    if (stored && stored->size() <= std::size_t(DriverState::kBlockSize)) {
        std::copy(stored->begin(), stored->end(), state.bytes().begin());
        complete = stored->size() == std::size_t(DriverState::kBlockSize);
    }
    // Runs even when nothing was read, so a name already in `state` is completed too.
    std::string profile = state.profileName();
    if (!profile.empty()) state.setProfileName(completeProfilePath(profile, hostFolder));
    return complete;
}

void saveDriverState(SettingsStore& store, const DriverState& state) {
    store.writeBinary(kKestrawynKey, kDriverStateValue, state.bytes());
}

}  // namespace vz
