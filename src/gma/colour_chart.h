// The colour chart: 20 x 16 patches of one hue spanning the printer gamut's
// lightness (rows A .. T, dark to light) and chroma (columns 1 .. 16), drawn on
// screen in RGB or printed in the L*a*b* encoding, and its spot colour list.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "colour/colour_conversions.h"
#include "colour/gamut_boundary.h"
#include "gma/lab_pictures.h"

namespace vz {

struct StandardColour {
    const char* name;
    double hue;  // degrees
};
inline constexpr std::array<StandardColour, 12> kStandardColours{{{"Maroon", 6.97},
                                                                  {"Red", 27.1},
                                                                  {"Orange", 47.78},
                                                                  {"Yellow", 102.64},
                                                                  {"Lime", 136.7},
                                                                  {"Green", 147.19},
                                                                  {"Jade", 160.76},
                                                                  {"Cyan", 197.87},
                                                                  {"Aqua", 244.56},
                                                                  {"Blue", 263.37},
                                                                  {"Purple", 295.47},
                                                                  {"Magenta", 336.81}}};
// The standard colour nearest in circular distance; the first of equals wins.
int NearestStandardColour(double hueDegrees);

inline constexpr int kChartRows = 20, kChartColumns = 16;
inline constexpr int kChartPrintWidth = 810, kChartPrintHeight = 1035, kChartPrintResolution = 100;

// "A1" .. "T16".
std::string PatchName(int row, int column);
// The printer's greatest chroma at the hue (its cusp), 100 when it has none.
double ChartMaxChroma(const GamutBoundary& printer, double hueDegrees);
// Row `row`'s lightness (J 2.5, 7.5 .. 97.5).
double ChartRowLightness(int row);
// How far the row's chroma runs: what the printer reaches at the row's
// lightness and the hue, at most `cmax`; 0 where the row is darker than the
// printer's black (`blackJ`), little towards its white.
double ChartRowChroma(const GamutBoundary& printer, double blackJ, int row, double hueDegrees, double cmax);
// Patch (row, column) in the working space: the 16 columns split the row's
// chroma evenly, the last one just inside it.
Jab ChartPatchColour(int row, int column, double rowChroma, double hueDegrees);

enum class ChartEncoding { Rgb, Lab };
struct ColourChart {
    Bitmap bitmap;
    std::vector<std::string> lines;  // the spot colour list, when asked for
    double cmax = 100;             // the printer's cusp chroma at the hue
    std::array<double, kChartRows> rowChroma{};  // how far each row runs
};
// Draws the chart at width x height for the printer's gamut (`printer`, its
// black lightness `blackJ`). `text` may be null (no captions).
ColourChart DrawColourChart(ColourModels& models, const GamutBoundary& printer, double blackJ, int width, int height,
                            const std::string& name, ChartEncoding encoding, bool withLines, double hueDegrees,
                            TextPainter* text);
// Writes the lines; false when the file cannot be written.
bool WriteColourChartFile(const std::filesystem::path& file, const std::vector<std::string>& lines);
// The file of a chart's spot colour list: "ColorCharts/NAME.ini" in the user's
// data folder (the host folder is read-only once installed).
std::filesystem::path ColourChartFile(const std::filesystem::path& userDataFolder, const std::string& chartName);

}  // namespace vz
