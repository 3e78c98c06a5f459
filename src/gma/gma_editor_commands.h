// The GMA editor's commands on the working record: the text form for the
// clipboard, the parameters derived from the printer gamut's cusps, the hue
// shifts from the ink primaries, the four presets, and the hue curve plot's
// geometry (nodes, dragging, stepping).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "colour/gamut_boundary.h"
#include "colour/gma_record.h"

namespace vz {

// The parameters the editor offers per hue (0 hue shift .. 6 polar blend).
inline constexpr int kEditedHueParams = 7;
// The mapping methods the editor offers, in the order of its drop-down.
inline constexpr std::array<const char*, 4> kGmaMethodNames{"0 Knee", "1 K Clip", "2 Off", "3 Perceptual"};
inline constexpr std::array<const char*, 6> kGmaIntentNames{"0 Default",  "1 Accurate", "2 Saturation",
                                                            "3 Photo",    "4 Pleasant", "5 Logo"};

// "[GMA_0]", DESC, RI#, GMA and H#0 .. H#11, joined by CR LF (no M#, no DISSABLED).
std::string GmaTextForm(const GmaRecord& record);

// A number typed into an input box; nullopt for an empty or non-numeric text.
std::optional<double> ParseInputNumber(std::string_view text);

// The printer cusp at hue (radians) over boundary points 0..20: greatest chroma,
// a later point replacing only when strictly greater, starting at C 0, J 50.
struct CuspPoint {
    double j = 50.0, c = 0.0;
};
CuspPoint PrinterCusp(const GamutBoundary& printer, double hue);
// The greatest chroma over points first..last at hue (radians), 0 when none.
double GreatestChroma(const GamutBoundary& boundary, double hue, int first, int last);

// "LT": every hue's target at its printer cusp lightness.
void SetTargetsFromCusps(GmaRecord& record, const GamutBoundary& printer);
// "LS": every hue's spread so the K Clip anchor chroma is amount x cusp chroma.
void SetSpreadsFromCusps(GmaRecord& record, const GamutBoundary& printer, double amount);
// "?": every hue's target band from jd + d up to jd + f x (cusp J - jd).
void SetTargetBands(GmaRecord& record, const GamutBoundary& printer, double jd, double f, double d);
// "H": the hue shift of the six odd hues to where the printer reaches farthest.
void SetHueShiftsFromGamut(GmaRecord& record, const GamutBoundary& printer);
// "Hue": the hue shifts from the hues (radians, 0..2 pi) of the printer's cyan,
// magenta, yellow, yellow + magenta, yellow + cyan and magenta + cyan, scaled by
// amount; even hues take their neighbours' mean; magnitudes of 1 or more give 0.
// Returns false (record untouched) for an amount of 0.
struct InkPrimaryHues {
    double cyan = 0, magenta = 0, yellow = 0, red = 0, green = 0, blue = 0;
};
bool SetHueShiftsFromPrimaries(GmaRecord& record, const InkPrimaryHues& hues, double amount);

// "CLR": parameter k at all twelve hues becomes 0.
void ClearHueParam(GmaRecord& record, int k);
// The step buttons: +-0.01 on node's parameter k while it stays within -1..1;
// nothing for node -1.
void StepHueParam(GmaRecord& record, int node, int k, double delta);

// The hue curve plot (360 x 150): y of a value, and the value a drag to y stores.
int HueCurveY(double value);
double HueCurveValueAt(int y);
// The node under (x, y): the last k with |angle - x| < 6 and |y(value) - y| < 6, or -1.
int HueCurveNodeAt(const GmaRecord& record, int k, int x, int y);
// A drag of node to y: its value, or every hue's with Ctrl held.
void DragHueNode(GmaRecord& record, int node, int k, int y, bool allHues);

// Round half to even, as the editor's plots round.
int nint(double x);

// The presets. The editor asks the inputs first (nullopt: the user cancelled
// an input, the preset stops with the record already reset where it resets).
enum class GmaPreset { Accurate, Saturation, Photo, Default };
struct PresetOutcome {
    std::string section;  // the profile section it writes
    std::string desc;     // the description box's text
    int intent = 0;
};
struct PresetInputs {
    double bandFraction = 0.80;  // "?" f
    double bandOffset = 8.0;     // "?" d
    double spreadAmount = 0.66;  // "LS"
};
// Applies the steps of a left click on a preset button up to "Write to Profile".
PresetOutcome ApplyPreset(GmaRecord& record, GmaPreset preset, const GamutBoundary& printer, double jd,
                          const PresetInputs& inputs);
// The section a press with another button reads.
std::string PresetSection(GmaPreset preset);

// "Smooth Ha" / "Smooth La" over the printer boundary, slice by slice, each slice
// until a step changes nothing. `pump` runs between steps; `elapsedSeconds` tells
// how long it has run. Throws vz::Error once 60 seconds have passed (the steps made
// stay). Returns whether any step changed the boundary.
enum class SmoothDirection { AlongHue, AlongElevation };
bool SmoothPrinterBoundary(GamutBoundary& printer, SmoothDirection direction, int minAngleDegrees, double jd,
                           const std::function<void()>& pump, const std::function<double()>& elapsedSeconds);

}  // namespace vz
