// The black generation editor's logic: five presets, the copy taken when the
// editor opens (put back by Reset and Cancel), the ink coverage percentage,
// and the plot and thumbnail of what happens to a pure black channel, drawn
// with the colour engine's own curve and black blend.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "colour/black_generation_settings.h"
#include "colour/colour_engine.h"
#include "output/print_status_model.h"

namespace vz {

struct BlackGenerationPreset {
    std::string_view name;
    BlackGenerationSettings settings;  // its InkLimit is never applied
};

// "Standard Mode" ... "Total BG (all CMY, no K)".
const std::array<BlackGenerationPreset, 5>& blackGenerationPresets();

// Equal curves: Begin, Smoothing, TransitionEnd, Effect and Mode; the ink limit
// does not count (a preset is recognised whatever the limit).
bool SettingsEqual(const BlackGenerationSettings& a, const BlackGenerationSettings& b);

// Ink limit (1/255 of one full ink) as the editor's percentage, and back.
double inkCoveragePercent(int32_t inkLimit);
int32_t inkLimitFromPercent(double percent);

// The thumbnail the settings dialog shows of the engine's black generation.
RgbImage DrawBlackGenerationThumbnail(const ColourEngine& engine, int32_t width, int32_t height);

class BlackGenerationEditorModel {
public:
    static constexpr int kPlotWidth = 256, kPlotHeight = 256;
    static constexpr int kNoChoice = -1;
    // The combo: "Current Settings" (the copy taken at opening), then the presets.
    static const std::array<std::string_view, 6>& choices();

    // Works on the engine's settings in place; takes the copy now.
    explicit BlackGenerationEditorModel(ColourEngine& engine);

    const BlackGenerationSettings& settings() const { return engine_.blackGeneration(); }
    const BlackGenerationSettings& saved() const { return saved_; }
    // The combo's item, kNoChoice after an edit.
    int choice() const { return choice_; }

    // A combo item: its curve replaces the settings', the ink limit stays.
    void choose(int index);
    // The five edits, the ink limit as a percentage: the combo loses its item.
    void edit(double begin, double transitionEnd, double smoothing, double effect, double inkCoveragePercent);
    // The copy taken at opening back, whole (Reset; Cancel and the close box).
    void restore();

    // The plot: blue the blacks left to black ink, yellow those rendered with
    // C, M and Y only, the curve in grey and the four inks of every black.
    RgbImage plot() const;
    // The status line for the mouse at (x, y) of the plot.
    static std::string pointerText(int x, int y);
    static std::string_view statusText() { return "Black Generation Module V1.0"; }

private:
    ColourEngine& engine_;
    BlackGenerationSettings saved_;
    int choice_ = 0;
};

}  // namespace vz
