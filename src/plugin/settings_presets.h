// The named presets of the printer settings: each one a whole settings block
// kept as a binary value, named by the user, under "\software\Kestrawyn\Vezezu_DO".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/settings_store.h"
#include "plugin/driver_state.h"

namespace vz {

inline constexpr std::string_view kPresetKey = "\\software\\Kestrawyn\\Vezezu_DO";

class SettingsPresets {
public:
    explicit SettingsPresets(SettingsStore& store) : store_(store) {}

    // The preset names in the order they were first stored.
    std::vector<std::string> names() const;
    // Writes the whole block under `name`, replacing a preset of that name.
    // Throws FileError when the store cannot be written.
    void store(std::string_view name, const DriverState& state);
    // Reads the preset into `state`; a preset that is missing or not a whole
    // block leaves `state` as it was and gives false. The block's signature is
    // not judged: a preset is whatever the user stored.
    bool load(std::string_view name, DriverState& state) const;
    // False when there was no such preset. Throws FileError when the store cannot be written.
    bool remove(std::string_view name);

private:
    SettingsStore& store_;
};

}  // namespace vz
