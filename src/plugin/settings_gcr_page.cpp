/*
 * Maps the page's four preset buttons onto the black generation editor's presets, derives an
 * identifying number and a hint text from a settings record, and draws its graph. The drawing
 * loads a profile into the shared colour engine through a scope object, which frees it again when
 * the drawing is done.
 */
#include "plugin/settings_gcr_page.h"

#include <cstdio>

#include "plugin/black_generation_editor_model.h"

namespace vz {

// The page order differs from the editor's, hence the indices 1, 0, 2, 4. Positions matter to
// callers: kStandardGcrPreset expects "Standard" at 1.
const std::array<GcrPreset, 4>& GcrPresets() {
    const auto& editor = blackGenerationPresets();
    static const std::array<GcrPreset, 4> presets{{
        {"None", editor[1].settings},
        {"Standard", editor[0].settings},
        {"Light", editor[2].settings},
        {"Total", editor[4].settings},
    }};
    return presets;
}

std::optional<int> RecognisedGcrPreset(const BlackGenerationSettings& s) {
    for (std::size_t i = 0; i < GcrPresets().size(); ++i)
        if (SettingsEqual(s, GcrPresets()[i].settings)) return int(i);
    return std::nullopt;
}

BlackGenerationSettings WithGcrPreset(const BlackGenerationSettings& working, int preset) {
    // at() throws std::out_of_range for a number outside 0..3; a negative one turns into a huge
    // index and is caught too.
    BlackGenerationSettings s = GcrPresets().at(std::size_t(preset)).settings;
    s.inkLimit = working.inkLimit;
    return s;
}

int32_t GcrChecksum(const BlackGenerationSettings& settings) {
    uint8_t bytes[BlackGenerationSettings::kSize];
    settings.encode(bytes);
    uint32_t h = 0;
    // Unsigned arithmetic makes the wrap well defined. Bytes 1, 2 give 1, then 2 + 131 = 133, so
    // byte order matters.
    for (uint8_t b : bytes) h = b + h * 131u;
    return int32_t(h);
}

std::string GcrIdText(const BlackGenerationSettings& settings) {
    return "GCR ID: " + std::to_string(GcrChecksum(settings));
}

std::string GcrGraphHint(const BlackGenerationSettings& s) {
    char text[160];
    std::snprintf(text, sizeof text, "Data: %.2f , %.2f , %.2f ,%.2f Limit: %d Mode: %d", s.begin, s.smoothing,
                  s.transitionEnd, s.effect, s.inkLimit, s.mode);
    return text;
}

BlackGenerationProfile::BlackGenerationProfile(ColourEngine& engine, const DriverState& state) : engine_(engine) {
    try {
        engine.LoadProfile(state.profileName(), false, 0.0);
    } catch (const std::exception&) {
        engine.LoadProfile("", false, 0.0);
    }
}

BlackGenerationProfile::~BlackGenerationProfile() { engine_.FreeProfile(); }

RgbImage GcrGraph(ColourEngine& engine, const DriverState& state, int32_t width, int32_t height) {
    engine.blackGeneration() = state.blackGeneration();
    // Must be a named local: it lives until the thumbnail has been drawn, and its destructor then
    // frees the profile.
    const BlackGenerationProfile profile(engine, state);
    return DrawBlackGenerationThumbnail(engine, width, height);
}

}  // namespace vz
