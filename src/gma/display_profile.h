// The display's own ICC profile as an alternative to typing the monitor's
// primaries: where the desktop keeps it (colord, or the X server's _ICC_PROFILE
// property of the root window, which the Qt layer reads) and what a matrix
// display profile says about the primaries, white and gammas.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gma/monitor_settings.h"

namespace vz {

// One way of finding the display's profile.
class DisplayProfileSource {
public:
    virtual ~DisplayProfileSource() = default;
    virtual std::string name() const = 0;  // "colord", "X server"
    // The profile's bytes; nullopt when this source has none.
    virtual std::optional<std::vector<uint8_t>> displayProfile() = 0;
};

// colord, asked over the system bus with gdbus: the first display device's
// first profile file. Nothing when gdbus or colord is not there.
class ColordDisplayProfile final : public DisplayProfileSource {
public:
    std::string name() const override { return "colord"; }
    std::optional<std::vector<uint8_t>> displayProfile() override;
};

// The record a matrix display profile describes: the primaries and white of the
// display itself (the profile's D50 values taken back through its chromatic
// adaptation), each channel's gamma fitted to its tone curve, the profile's
// description as the name; field brightness, flare and palette level stay as
// `base` holds them. nullopt for anything that is not an RGB display profile
// with primaries and tone curves.
std::optional<MonitorRecord> monitorFromIccProfile(std::span<const uint8_t> profile, const MonitorRecord& base);

// The quoted strings of a GVariant text as gdbus prints it (object paths and
// strings), in order.
std::vector<std::string> gvariantStrings(const std::string& text);

}  // namespace vz
