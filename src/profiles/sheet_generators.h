// The pictures of the test pages and profile sheets. Their pixels are ink
// amounts, not screen colours, and they print as jobs of their own through the
// plug-in's bitmap jobs.
//
// An ink picture (InkBitmap) is a 32-bit bitmap whose pixel bytes are three ink
// amounts (0 none .. 255 full) and a selection byte: 0 the three are cyan,
// magenta, yellow; 1 the first is black alone; 2..63 a mask of inks (1 black,
// 2 cyan, 4 magenta, 8 yellow, 16 orange, 32 green) whose lowest ink takes the
// first amount, the next the second, the next the third; 64 + n the same with
// the mask of entry n of threeInkMasks(). Paper is (0, 0, 0, 1).
//
// An ink pair (InkPairBitmaps) is two 24-bit bitmaps of one size: the first's
// bytes are black, cyan, magenta, the second's yellow and the two extra inks.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace vz {

struct InkPixel {
    uint8_t first = 0, second = 0, third = 0, selection = 1;
    bool operator==(const InkPixel&) const = default;
};
inline constexpr InkPixel kPaperPixel{0, 0, 0, 1};
inline constexpr InkPixel kBlackPixel{255, 0, 0, 1};

InkPixel inkPixelAt(const VzBitmap& bitmap, int32_t x, int32_t y);

// The 64 masks of the selection bytes 64..127: the 56 byte values with exactly
// three bits set, ascending (7, 11, 13, ..., 224; bit 64 red, 128 blue ink), then
// eight zeros.
const std::array<uint8_t, 64>& threeInkMasks();

// Common geometry for unit u (0 means 6): patches s = 6u wide, the left margin
// 6u, a pitch of 7u.
int32_t sheetUnit(int32_t unit);

// The em height of the sheets' text, s * 15 / 36 rounded (15 for u = 6).
int32_t sheetTextHeight(int32_t unit);

// Draws `lines` in "Courier New" at x = 6u from the top and returns the height
// of the text block, where the drawing below it starts.
int32_t drawSheetText(VzBitmap& inkBitmap, std::span<const std::string> lines, int32_t unit);

// 32 steps of one ink per ramp, from full ink to 8/255 of ink, in two bands of
// 16, with black markers after the six lightest patches: black, cyan, magenta,
// yellow, orange, green for ramps 0..5 (n ramps; ramps past 5 stay white).
Bitmap rampSheet(std::span<const std::string> lines, int32_t unit, int32_t ramps);

// Grid types of patchSheet.
enum class PatchGrid : int32_t {
    Levels4 = 0,   // 8 rows of 16: levels 0, 85, 170, 255, then 191, 212, 234, 255
    Levels5 = 10,  // 9 rows of 15: the 125 combinations of 0, 63, 127, 191, 255
    Levels6 = 20,  // 12 rows of 18: the 216 combinations of 0, 51, 102, 153, 204, 255
};
Bitmap patchSheet(std::span<const std::string> lines, int32_t unit, uint8_t selection, PatchGrid grid);

// The black ramp alone, without text.
Bitmap singleRamp(int32_t unit);

// Rows of 16 patches, one for each entry up to `lastEntry` (each entry is the
// four bytes of its pixel), or every patch the entry `testColour` when it is 1 or
// more.
Bitmap combinationSheet(std::span<const std::string> lines, int32_t unit, int32_t lastEntry,
                        std::span<const InkPixel> entries, int32_t testColour);

// The primary combinations printed by combinationSheet: every mask of up to
// three inks, each ink full, in order of the mask, and for the eight-ink form a
// description line per entry.
enum class PrimaryInks { Cmyk, CmykOrGr, CmykOrGrRdBl };
struct PrimaryCombinations {
    std::vector<InkPixel> entries;
    std::vector<std::string> descriptions;  // CmykOrGrRdBl only
};
PrimaryCombinations primaryCombinations(PrimaryInks inks);

// Both pictures of a swatch sheet: up to 432 swatches of 36 x 36 pixels, 18 a
// row, from fields 1..6 of the swatch lines, under a title and subtitle in
// "Arial" 16 pixels. An empty list gives no pictures.
struct InkPairBitmaps {
    Bitmap first;   // black, cyan, magenta
    Bitmap second;  // yellow, orange, green
    explicit operator bool() const { return bool(first); }
};
inline constexpr int32_t kSwatchesPerSheet = 432;
InkPairBitmaps swatchSheet(std::span<const std::string> swatchLines, const std::string& title,
                           const std::string& subtitle);

// Text in "Arial" 16 pixels, full black ink, on the first picture of a swatch
// sheet, from (x, y).
void drawSwatchSheetText(VzBitmap& first, const std::string& text, int32_t x, int32_t y);
// One line of that face's height.
int32_t swatchSheetLineHeight();

}  // namespace vz
