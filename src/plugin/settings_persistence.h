// Keeps the settings block in the user's settings store from one run of the host
// to the next: value "Vezezu_DO" under "\software\Kestrawyn".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings_store.h"
#include "plugin/driver_state.h"

namespace vz {

inline constexpr std::string_view kDriverStateValue = "Vezezu_DO";

// Reads the stored block into `state`. True only when exactly 2240 bytes were
// stored; a shorter value overwrites only its own bytes, a longer one nothing.
// A bare profile name is completed with the profile folder beside the host.
bool loadDriverState(SettingsStore& store, DriverState& state, const std::filesystem::path& hostFolder);

// Writes the whole block; throws FileError when it cannot, keeping the old value.
void saveDriverState(SettingsStore& store, const DriverState& state);

// A profile name without a folder means the "Profiles" folder beside the host
// program; the completed path is cut to 255 characters. Other names are kept.
std::string completeProfilePath(std::string_view name, const std::filesystem::path& hostFolder);

}  // namespace vz
