// The sample print wizard's sheet: the layout of one tile per gamut-mapping
// variant on the page, and the sheet itself in the L*a*b* encoding (title, an
// optional company header per tile, the soft proof with the variant's mapping
// and its description).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "colour/colour_engine.h"
#include "colour/gma_record.h"
#include "gma/lab_pictures.h"

namespace vz {

inline constexpr double kSmallTileMm = 25.4, kMediumTileMm = 50.8, kLargeTileMm = 76.2;
inline constexpr double kDefaultGapMm = 12.7, kLetterPageMm = 200.0;
inline constexpr int kHeaderWidth = 240, kHeaderHeight = 120, kLabelWidth = 240, kLabelHeight = 40;

struct SampleLayout {
    double mmPerPixel = 1;
    int tileWidth = 0, tileHeight = 0;  // a, h
    int gap = 0, pageWidth = 0;         // d, P
    int totalWidth = 0, totalHeight = 0;
    int columns = 0, rows = 0;
    double totalWidthMm() const { return totalWidth * mmPerPixel; }
    double totalHeightMm() const { return totalHeight * mmPerPixel; }
    std::string arrangement() const;  // "4 x 1 tiles."
};
SampleLayout LayoutSamples(int storedWidth, int storedHeight, double tileMm, double gapMm, double pageMm,
                           bool header, int count);
// Pixels per inch at which a tile prints at the tile size; 0 for a tile size of 0.
double SampleResolution(const SampleLayout& layout, double tileMm);
// Roll width from the tool page width (micrometres): that / 1000, or 1200 for 0.
double RollWidthMm(int32_t toolPageWidth);

// A 240 x 40 label: text on white, in the L*a*b* encoding.
using LabelMaker = std::function<Bitmap(const std::string& text)>;
LabelMaker MakeLabelMaker(ColourEngine& engine, TextPainter* text);

struct SampleSheetJob {
    SampleLayout layout;
    std::vector<GmaRecord> records;
    std::string title;      // "[name]  date"
    const VzBitmap* header = nullptr;  // 240 x 120 RGB, when included
    std::function<void(int done, int count)> progress;  // before each tile
};
// The sheet of the layout's total size, in the L*a*b* encoding.
Bitmap ComposeSampleSheet(ColourEngine& engine, const SampleSheetJob& job, const LabelMaker& label);

// The host action callback as the tools call it: action, then three arguments
// (for action 2 the bitmap, then the horizontal and vertical resolution).
using HostActionCallback = std::function<void(int32_t action, intptr_t a1, int32_t a2, int32_t a3)>;
inline constexpr int32_t kActionPrintBitmap = 2;
inline constexpr int32_t kActionSettings = 3;

}  // namespace vz
