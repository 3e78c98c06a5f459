/*
 * Thin layer over the settings store that keeps whole driver state blocks as named values under
 * one key.
 */
#include "plugin/settings_presets.h"

#include <algorithm>

namespace vz {

std::vector<std::string> SettingsPresets::names() const { return store_.valueNames(kPresetKey); }

void SettingsPresets::store(std::string_view name, const DriverState& state) {
    store_.writeBinary(kPresetKey, name, state.bytes());
}

bool SettingsPresets::load(std::string_view name, DriverState& state) const {
    std::optional<std::vector<uint8_t>> bytes = store_.readBinary(kPresetKey, name);
    // Checked before copying, so a failed load cannot leave a half-written state. Unlike
    // loadDriverState, a shorter block is refused here.
    if (!bytes || bytes->size() != std::size_t(DriverState::kBlockSize)) return false;
    std::copy(bytes->begin(), bytes->end(), state.bytes().begin());
    return true;
}

bool SettingsPresets::remove(std::string_view name) { return store_.deleteValue(kPresetKey, name); }

}  // namespace vz
