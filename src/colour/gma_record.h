// The gamut-mapping adjustment record (1552 bytes): description, rendering
// intent, method, six global parameters and twelve hue entries of ten parameters.
// Held in the settings block, in the colour engine and in profile sections.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vz {

struct GmaHueEntry {
    static constexpr int kSize = 120;
    double angle = 0.0;   // CIECAM97 hue angle, radians
    int32_t colour = 0;   // editor colour, blue-green-red
    std::string name;     // at most 20 characters
    std::array<double, 10> params{};
    bool operator==(const GmaHueEntry&) const = default;
};

struct GmaRecord {
    static constexpr int kSize = 1552;
    static constexpr int kDescMax = 40;

    std::string desc = "UNTITLED";
    int32_t intent = 0;  // 0 Default, 1 Accurate, 2 Saturation, 3 Photo, 4 Pleasant, 5 Logo
    int32_t method = 0;  // 0 knee compression, 1 "K Clip", 2 mapping off
    std::array<double, 6> global{};
    std::array<GmaHueEntry, 12> hues;
    bool disabled = false;

    GmaRecord();  // the reset record with Global[0] 0 and Disabled false

    // The reset values; Global[0] and Disabled keep what they hold.
    void reset();

    // Field by field; a name or description longer than its field is cut.
    static GmaRecord decode(const uint8_t* bytes);
    void encode(uint8_t* bytes) const;

    bool operator==(const GmaRecord&) const = default;
};

}  // namespace vz
