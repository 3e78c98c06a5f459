// The arithmetic of the soft-proof window: its sliders and their labels, the
// colour the user picks and what it maps to, the patch grids, hue strips and
// hue-shift gradient, the profile's prepared adjustments, and the ".gma" files.
// Everything works on the colour engine's working record; the window only draws.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour_engine.h"
#include "colour/gma_record.h"
#include "platform/ini_file.h"

namespace vz {

// The five global sliders, in the order Clipping, Contrast, Saturation,
// Brightness, Gamma; slider n stores Global[n + 1] = position / 100.
inline constexpr int kGlobalSliders = 5;
using GlobalSliderPositions = std::array<int, kGlobalSliders>;
GlobalSliderPositions loadGlobalSliders(const GmaRecord& record);  // Gamma 0 puts its slider at 50
void setGlobalSlider(GmaRecord& record, int slider, int position);

std::string percentLabel(int position);  // "40 %"
std::string gammaLabel(int position);    // "100 %" at 0, else (3p) div 2 + 25 " %"
std::string hundredthsLabel(double value);

// "Less" and "More": the position moved by the nudge step within 0..100; a beep
// when it lands on 0 or 100.
struct Nudged {
    int position = 0;
    bool beep = false;
};
Nudged nudgeSlider(int position, int step, bool more);
// The arrows beside the hue-shift gradient: +-5 within -100..100.
int hueShiftArrow(int position, int delta);

// The intent names 0 "Default" .. 5 "Logo"; empty for any other number.
std::string intentName(int32_t intent);
std::string intentStatus(const GmaRecord& record);  // "Intent: 1 Accurate"

// The hue entry nearest to `hue` (radians, 0..2 pi) by plain difference of
// angles, node 0 first, a later node only when strictly nearer.
int nearestHueNode(const GmaRecord& record, double hue);
// Whole degrees 0..359 of a hue in radians.
int hueDegrees(double hue);

// A picked colour: its hue, node, the mapped colour on screen and as L*a*b*,
// the node's two sliders, and the status line.
struct ColourSelection {
    PaletteColour original;
    double hue = 0.0;  // radians, 0..2 pi
    int degrees = 0;
    int node = 0;
    PaletteColour reproduction;
    Lab mappedLab;
    int hueShiftPosition = 0;  // nint(100 Params[0]) of the node
    int darknessPosition = 0;  // nint(100 Params[6])
    std::string status;        // "RGB r,g,b  Hue: h¨ (name)  L*a*b* L,a,b"
};
ColourSelection selectColour(ColourEngine& engine, PaletteColour colour);

// The node sliders store position / 100, kept to hundredths.
void setHueShift(GmaRecord& record, int node, int position);
void setDarkness(GmaRecord& record, int node, int position);

// Screen colours (JabToRgb, clipped) of an RGB colour and of its full mapping.
PaletteColour screenColour(ColourEngine& engine, const Jab& jab);
Jab pictureJab(ColourEngine& engine, PaletteColour colour);
PaletteColour mappedScreenColour(ColourEngine& engine, PaletteColour colour);
PaletteColour nodeColour(const GmaRecord& record, int node);  // its Colour (blue-green-red)

// Patch grids of n x n: patch k = c + n r covers (c W div n, r H div n) to
// ((c + 1) W div n, (r + 1) H div n) and lies at elevation (k + 0.5) 180 / n^2 - 90
// degrees on the source gamut's surface at the selected hue.
struct PatchRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const PatchRect&) const = default;
};
PatchRect patchRect(int row, int column, int n, int32_t width, int32_t height);
double patchElevation(int k, int n);  // degrees
struct PatchColours {
    PaletteColour original;      // through the monitor model
    PaletteColour reproduction;  // screen colour of its full mapping
};
PatchColours patchColours(ColourEngine& engine, int k, int n, double hue);

// Which of the 12 strip segments x falls in: x * 12 div width.
int hueStripNode(int32_t x, int32_t width);
std::string hueStripHint(const GmaRecord& record, int node);  // "Hue: Red (27 Deg)"

// The hue-shift gradient: for x = 0..width the node's colour mapped with its hue
// shift at 2x / width - 1 (the record is left as it was).
std::vector<PaletteColour> hueShiftGradient(ColourEngine& engine, int node, int32_t width);
int32_t gradientMarkerX(int position, int32_t width);  // (p + 100) W div 200
std::string gradientMarkerText(int position);          // "-12 Deg."

// Where the soft proof sits in an area (centred) and the picture colour under a
// click there; nullopt outside it or while the proof has fewer than 2 colours.
struct PictureOffset {
    int32_t x = 0, y = 0;
};
PictureOffset pictureOffset(const SoftProofStore& proof, int32_t areaWidth, int32_t areaHeight);
std::optional<PaletteColour> pictureColourAt(const SoftProofStore& proof, int32_t areaWidth, int32_t areaHeight,
                                             int32_t x, int32_t y);

// "Add": the description up to the first " [", then " [n]", cut to 40.
std::string numberedDescription(std::string_view desc, int n);
// The thumbnail print's resolution: the stored width prints 50 mm wide.
int32_t thumbnailResolution(int32_t storedWidth);
// "Samples": the GMA window file of this run, folder + "GMW" + a four-digit
// number + ".GMW", the first from 1 on that does not exist yet.
std::filesystem::path nextSampleFileName(const std::filesystem::path& folder);

// The profile's prepared adjustments: sections GMA_0 .. GMA_20 with a DESC.
struct ProfilePreset {
    std::string section;
    std::string desc;
};
std::vector<ProfilePreset> profilePresets(const IniFile& profile);
// The first preset whose DESC is exactly `desc`.
std::optional<std::string> presetSection(const std::vector<ProfilePreset>& presets, std::string_view desc);
// The first section GMA_0 .. GMA_20 whose RI# (default -1) is `intent`.
std::optional<std::string> intentSection(const IniFile& profile, int32_t intent);

// ".gma" files: section "GMA WINDOWS" with PROFILENAME and COUNT 1, and the record
// as "GMW_0". Saving names the record after the file (without folder, cut to 40).
void saveGmaFile(GmaRecord& record, const std::filesystem::path& file, std::string_view profileFileName);
enum class GmaFileResult { Loaded, LoadedForOtherProfile, NoData };
struct OpenedGmaFile {
    GmaFileResult result = GmaFileResult::NoData;
    std::string message;  // the warning or error the window shows
};
// Reads the record of a ".gma" file through the mapper (which enables its first
// stage); a file of another profile is still read.
OpenedGmaFile openGmaFile(GamutMapper& mapper, GmaRecord& record, const std::filesystem::path& file,
                          std::string_view profileFileName);

}  // namespace vz
