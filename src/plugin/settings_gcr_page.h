// What the settings dialog's "GCR" page shows: the four black generation presets
// it offers and which one the settings hold, the record's checksum, the graph of
// the black generation drawn by the colour engine, and the graph's hint.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "colour/black_generation_settings.h"
#include "colour/colour_engine.h"
#include "output/print_status_model.h"
#include "plugin/driver_state.h"

namespace vz {

struct GcrPreset {
    std::string_view caption;                 // the radio button
    const BlackGenerationSettings& settings;  // the black generation editor's preset
};

// "None", "Standard", "Light", "Total": four of the black generation editor's
// presets (its "Heavy" one is not offered here).
const std::array<GcrPreset, 4>& GcrPresets();
inline constexpr int kStandardGcrPreset = 1;  // what "Default GCR" chooses

// The preset the record equals exactly in Begin, Smoothing, TransitionEnd, Effect
// and Mode (the ink limit is not compared); nullopt for any other record.
std::optional<int> RecognisedGcrPreset(const BlackGenerationSettings& settings);
// `working` with the preset's values; its ink limit stays.
BlackGenerationSettings WithGcrPreset(const BlackGenerationSettings& working, int preset);

// h = b + h * 131 over the record's 40 bytes, wrapping at 32 bits, as a signed number.
int32_t GcrChecksum(const BlackGenerationSettings& settings);
// "GCR ID: " and the checksum.
std::string GcrIdText(const BlackGenerationSettings& settings);
// "Data: 0.40 , 0.50 , 0.70 ,1.00 Limit: 1020 Mode: 1"
std::string GcrGraphHint(const BlackGenerationSettings& settings);

// The settings' profile loaded into the engine for drawing black generation
// (its black blend tables, without its lookup table) while this lives; a
// profile whose colour data is broken gives the curves without its tables.
class BlackGenerationProfile {
public:
    BlackGenerationProfile(ColourEngine& engine, const DriverState& state);
    ~BlackGenerationProfile();
    BlackGenerationProfile(const BlackGenerationProfile&) = delete;
    BlackGenerationProfile& operator=(const BlackGenerationProfile&) = delete;

private:
    ColourEngine& engine_;
};

// The black generation editor's thumbnail, width x height, drawn with the
// settings' black generation and profile; the engine keeps the settings'
// record as its working black generation.
RgbImage GcrGraph(ColourEngine& engine, const DriverState& state, int32_t width, int32_t height);

}  // namespace vz
