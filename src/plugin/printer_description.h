// The printer description the host asks for first: names, the settings-block
// signature, the profile family, media size and resolution (580 bytes).
#pragma once

#include <cstdint>

#include "plugin/driver_state.h"

namespace vz {

inline constexpr int kPrinterDescriptionSize = 580;
// The profile family of these printers: the printer category of their profiles.
inline constexpr const char* kProfilePrinterCategory = "VEZEZU_SOL";

// Fills `record` (at least 580 bytes) from the settings block; changes nothing else.
void fillPrinterDescription(uint8_t* record, const DriverState& state);

}  // namespace vz
