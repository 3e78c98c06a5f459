// The generators of the sheets' pictures.
#include "profiles/sheet_generators.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "profiles/sheet_text.h"
#include "profiles/swatch_line.h"

namespace vz {

namespace {

// 432 swatches fill 24 rows of 18: the last starts at x = 4 + 44 * 17 = 752 and y = 48 + 44 * 23 =
// 1060 and ends at 788 and 1096, just inside the sheet. A larger pitch or count needs a larger
// sheet.
constexpr int32_t kSwatchSheetWidth = 800, kSwatchSheetHeight = 1100;
// Also the line step of swatchSheet(), whose subtitle at y = 20 sits one line below the title at y
// = 4.
constexpr int32_t kSwatchTextPixels = 16;

// The first amount travels in the blue member, the second in green, the third in red. inkPixelAt()
// undoes the same swap, so the two must change together.
void setInk(VzBitmap& bitmap, int32_t x, int32_t y, InkPixel p) {
    setPixel(bitmap, x, y, PixelColour{p.third, p.second, p.first, p.selection});
}

void fillInk(VzBitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height, InkPixel p) {
    fillRectangle(bitmap, left, top, width, height, PixelColour{p.third, p.second, p.first, p.selection});
}

// Paper is not all zero bytes: its selection is 1, so the whole area is filled explicitly.
Bitmap paperBitmap(int32_t width, int32_t height) {
    Bitmap bitmap(width, height, 32);
    fillInk(bitmap.raw(), 0, 0, width, height, kPaperPixel);
    return bitmap;
}

// Round half to even, as the sheets' values are defined.
uint8_t roundedLevel(double value) { return uint8_t(std::nearbyint(value)); }

// Step j (0..31) of a ramp: the amount 255 - Round(j / 32 * 255), and whether a
// marker follows it.
uint8_t rampAmount(int j) { return uint8_t(255 - roundedLevel(j / 32.0 * 255.0)); }
// Step 25 gives 199 and has no marker, step 26 gives 207 and has one, so steps 26..31 are marked.
bool rampMarker(int j) { return roundedLevel(j / 32.0 * 255.0) > 200; }

// One band of 16 ramp steps, rows y .. y + s.
void drawRampBand(VzBitmap& bitmap, int32_t unit, int32_t y, int firstStep, InkPixel (*pixel)(uint8_t, int),
                  int ramp) {
    // A patch (6u) and its strip (u + 1) are one pixel wider than the pitch of 7u. The next patch
    // paints over that extra column, so the steps must be drawn left to right; the last strip ends
    // at 118u + 1, the width the callers give the bitmap.
    const int32_t s = 6 * unit, x0 = 6 * unit;
    for (int j = 0; j < 16; ++j) {
        const int step = firstStep + j;
        const int32_t x = 7 * unit * j + x0;
        fillInk(bitmap, x, y, s, s + 1, pixel(rampAmount(step), ramp));
        fillInk(bitmap, x + s, y, unit + 1, s + 1, rampMarker(step) ? kBlackPixel : kPaperPixel);
    }
}

InkPixel rampPixel(uint8_t a, int ramp) {
    switch (ramp) {
        case 0: return {a, 0, 0, 1};
        case 1: return {a, 0, 0, 0};
        case 2: return {0, a, 0, 0};
        case 3: return {0, 0, a, 0};
        case 4: return {0, a, 0, 50};  // cyan + orange + green: the second amount is orange
        case 5: return {0, 0, a, 50};  // the third is green
        default: return kPaperPixel;
    }
}

// Column and row are the digits of a number whose base is the count of levels: the first amount
// changes fastest, the third slowest. For Levels5, r = 2 and k = 3 give n = 33, digits 3, 1, 1 and
// amounts 191, 63, 63.
InkPixel patchPixel(PatchGrid grid, int r, int k, uint8_t selection) {
    auto level = [](int numerator, int denominator) { return roundedLevel(double(numerator) / denominator * 255.0); };
    switch (grid) {
        case PatchGrid::Levels4:
            if (r < 4) return {level(k % 4, 3), level(k / 4, 3), level(r, 3), selection};
            // The lower four rows repeat the scheme over the dark end, 9/12 to 12/12. Half-to-even
            // rounding matters here: 10/12 * 255 = 212.5 becomes 212.
            return {level(k % 4 + 9, 12), level(k / 4 + 9, 12), level(r % 4 + 9, 12), selection};
        case PatchGrid::Levels5: {
            const int n = 15 * r + k;
            // Nine rows of 15 hold 135 cells for 125 combinations; the last ten get no ink.
            if (n >= 125) return {0, 0, 0, selection};
            return {uint8_t(n % 5 * 255 / 4), uint8_t(n / 5 % 5 * 255 / 4), uint8_t(n / 25 * 255 / 4), selection};
        }
        case PatchGrid::Levels6: {
            const int n = 18 * r + k;
            return {uint8_t(n % 6 * 255 / 5), uint8_t(n / 6 % 6 * 255 / 5), uint8_t(n / 36 * 255 / 5), selection};
        }
    }
    // Reached only for a value that is none of the enumerators.
    return kPaperPixel;
}

}  // namespace

InkPixel inkPixelAt(const VzBitmap& bitmap, int32_t x, int32_t y) {
    PixelColour c = pixelAt(bitmap, x, y);
    return {c.blue, c.green, c.red, c.spare};
}

const std::array<uint8_t, 64>& threeInkMasks() {
    // Built once, on the first call. The order matters, because a selection byte stores an index
    // into this table.
    static const std::array<uint8_t, 64> masks = [] {
        std::array<uint8_t, 64> m{};
        int n = 0;
        for (int value = 0; value < 256; ++value)
            if (std::popcount(unsigned(value)) == 3) m[std::size_t(n++)] = uint8_t(value);
        return m;
    }();
    return masks;
}

int32_t sheetUnit(int32_t unit) { return unit == 0 ? 6 : unit; }

int32_t sheetTextHeight(int32_t unit) { return int32_t(std::lround(6.0 * sheetUnit(unit) * 15.0 / 36.0)); }

// Text goes in as black alone, its coverage being the amount; uncovered pixels become paper. Rows
// below the bitmap are cut off, yet the full text height is returned, so a caller's own height
// check then stops its drawing.
int32_t drawSheetText(VzBitmap& inkBitmap, std::span<const std::string> lines, int32_t unit) {
    unit = sheetUnit(unit);
    const int32_t x0 = 6 * unit;
    SheetText text = renderSheetText(lines, SheetFace::CourierNew, SheetFontSize::Em, sheetTextHeight(unit),
                                     std::max(inkBitmap.width - x0, 0), SheetTextEdges::Solid);
    for (int32_t y = 0; y < std::min(text.height, inkBitmap.height); ++y)
        for (int32_t x = 0; x < text.width; ++x) setInk(inkBitmap, x0 + x, y, InkPixel{text.at(x, y), 0, 0, 1});
    return text.height;
}

Bitmap rampSheet(std::span<const std::string> lines, int32_t unit, int32_t ramps) {
    unit = sheetUnit(unit);
    const int32_t s = 6 * unit;
    Bitmap bitmap = paperBitmap(118 * unit + 1, 160 * unit);
    int32_t y = drawSheetText(bitmap.raw(), lines, unit);
    for (int i = 0; i < ramps; ++i) {
        // More than four ramps use half the gap, to fit more on the page.
        y += i == 0 || ramps > 4 ? s / 2 : s;
        // Both bands together take 2(s + 1) + u rows, which is less than 3s, so a ramp is drawn
        // whole or not at all. For u = 6 that is 80 rows against 108.
        if (y + 3 * s > bitmap.height()) break;
        drawRampBand(bitmap.raw(), unit, y, 0, rampPixel, i);
        y += s + 1 + unit;
        drawRampBand(bitmap.raw(), unit, y, 16, rampPixel, i);
        y += s + 1;
    }
    return bitmap;
}

Bitmap patchSheet(std::span<const std::string> lines, int32_t unit, uint8_t selection, PatchGrid grid) {
    unit = sheetUnit(unit);
    const int32_t s = 6 * unit, x0 = 6 * unit;
    const int rows = grid == PatchGrid::Levels4 ? 8 : grid == PatchGrid::Levels5 ? 9 : 12;
    const int columns = grid == PatchGrid::Levels4 ? 16 : grid == PatchGrid::Levels5 ? 15 : 18;
    // The width is the left margin, the pitches and the last patch with its strip: 118u + 1 for 16
    // columns, 111u + 1 for 15, 132u + 1 for 18.
    Bitmap bitmap = paperBitmap(unit * (7 * (columns - 1) + 13) + 1, 180 * unit);
    int32_t y = drawSheetText(bitmap.raw(), lines, unit);
    for (int r = 0; r < rows; ++r) {
        y += s;
        // Rows that no longer fit are dropped. With u = 6 the twelve rows of Levels6 take 12 * 73
        // = 876 of 1080 pixels, leaving 204 for the text.
        if (y + s + 1 > bitmap.height()) break;
        for (int k = 0; k < columns; ++k) {
            const int32_t x = 7 * unit * k + x0;
            fillInk(bitmap.raw(), x, y, s, s + 1, patchPixel(grid, r, k, selection));
            const bool black = grid == PatchGrid::Levels4 && k == 0;
            fillInk(bitmap.raw(), x + s, y, unit + 1, s + 1, black ? kBlackPixel : kPaperPixel);
        }
        y += s + 1;
    }
    return bitmap;
}

Bitmap singleRamp(int32_t unit) {
    unit = sheetUnit(unit);
    const int32_t s = 6 * unit;
    Bitmap bitmap = paperBitmap(118 * unit + 1, 19 * unit);
    drawRampBand(bitmap.raw(), unit, 0, 0, rampPixel, 0);
    drawRampBand(bitmap.raw(), unit, s + 1 + unit, 16, rampPixel, 0);
    return bitmap;
}

Bitmap combinationSheet(std::span<const std::string> lines, int32_t unit, int32_t lastEntry,
                        std::span<const InkPixel> entries, int32_t testColour) {
    unit = sheetUnit(unit);
    const int32_t s = 6 * unit, x0 = 6 * unit;
    Bitmap bitmap = paperBitmap(118 * unit + 1, 160 * unit);
    int32_t y = drawSheetText(bitmap.raw(), lines, unit);
    const int32_t lastRow = lastEntry / 16;
    // Cells past `lastEntry` or past the list get no ink, so a last row that is only partly used
    // reads nothing out of range. With lastEntry = 20, cells 21..31 of the second row are such
    // cells.
    auto entry = [&](int32_t e) {
        return e >= 0 && e <= lastEntry && std::size_t(e) < entries.size() ? entries[std::size_t(e)] : InkPixel{0, 0, 0, 0};
    };
    for (int32_t r = 0; r <= lastRow; ++r) {
        // Six rows or more halve the gap, as the 93 entries of the eight-ink form need (92 / 16 =
        // 5).
        y += r == 0 || lastRow >= 5 ? s / 2 : s;
        if (y + 3 * s > bitmap.height()) break;
        for (int k = 0; k < 16; ++k)
            fillInk(bitmap.raw(), x0 + 7 * unit * k, y, s, s + 1, entry(testColour >= 1 ? testColour : 16 * r + k));
        y += s + 1 + unit;
    }
    // The page ends a patch below the last row: a four-ink set's one row feeds no
    // blank media after it.
    bitmap.raw().height = std::min(bitmap.height(), y + s);
    return bitmap;
}

// The loop counter is itself the ink mask, one bit per ink. Masks of four or more inks are skipped
// because a pixel carries only three amounts, which leaves 15, 42 or 93 entries.
PrimaryCombinations primaryCombinations(PrimaryInks inks) {
    PrimaryCombinations out;
    const int count = inks == PrimaryInks::Cmyk ? 16 : inks == PrimaryInks::CmykOrGr ? 64 : 256;
    static const char kLetters[] = "KCMYOGRB";
    for (int i = 0; i < count; ++i) {
        const int used = std::popcount(unsigned(i));
        if (used >= 4) continue;
        if (inks != PrimaryInks::CmykOrGrRdBl) {
            // The mask serves directly as the selection, so the amounts fill from the front: black
            // with magenta, i = 5, gives 255, 255, 0 with selection 5.
            out.entries.push_back({uint8_t(used >= 1 ? 255 : 0), uint8_t(used >= 2 ? 255 : 0), uint8_t(used >= 3 ? 255 : 0),
                                   uint8_t(i)});
            continue;
        }
        // The eight-ink form instead pads each combination to a three-ink mask, the first in the
        // table that contains it. One exists for every mask of up to three bits, so the search
        // ends before the zero entries.
        const std::array<uint8_t, 64>& masks = threeInkMasks();
        int j = 0;
        while (j < 64 && (masks[std::size_t(j)] & i) != i) ++j;
        const uint8_t mask = masks[std::size_t(j)];
        uint8_t bytes[3] = {};
        // Amounts follow the bits of the padded mask from the lowest up, and the padding inks get
        // 0. For i = 5 the mask is 7 and the amounts are 255, 0, 255.
        for (int bit = 0, n = 0; bit < 8 && n < 3; ++bit)
            if (mask >> bit & 1) bytes[n++] = (i >> bit & 1) ? 255 : 0;
        const bool extra = (i & 0xC0) != 0;
        // Masks with bit 64 or 128 do not fit the direct range 2..63 and go by table index. i = 64
        // finds mask 67 at j = 20, hence selection 84 and amounts 0, 0, 255.
        const uint8_t selection = extra ? uint8_t(64 + j) : mask;
        out.entries.push_back({bytes[0], bytes[1], bytes[2], selection});
        std::string letters;
        for (int bit = 0; bit < 8; ++bit)
            if (i >> bit & 1) letters += kLetters[bit];
        char line[96];
        // Taken after the push, so the number is the entry's own index, the one combinationSheet()
        // accepts as `testColour`.
        const int number = int(out.entries.size()) - 1;
        if (extra)
            std::snprintf(line, sizeof line, "%d  %s\t\t %d,%d,%d [%d] =%d -extra", number, letters.c_str(), bytes[0], bytes[1],
                          bytes[2], selection, mask);
        else
            std::snprintf(line, sizeof line, "%d  %s\t\t %d,%d,%d [%d]", number, letters.c_str(), bytes[0], bytes[1], bytes[2],
                          selection);
        out.descriptions.push_back(line);
    }
    return out;
}

int32_t swatchSheetLineHeight() { return kSwatchTextPixels; }

void drawSwatchSheetText(VzBitmap& first, const std::string& line, int32_t x, int32_t y) {
    const std::string lines[] = {line};
    SheetText text = renderSheetText(lines, SheetFace::Arial, SheetFontSize::Cell, kSwatchTextPixels,
                                     std::max(first.width - x, 0));
    for (int32_t ty = 0; ty < text.height; ++ty)
        for (int32_t tx = 0; tx < text.width; ++tx) {
            const uint8_t c = text.at(tx, ty);
            if (c == 0 || y + ty < 0 || y + ty >= first.height) continue;
            PixelColour under = pixelAt(first, x + tx, y + ty);
            // The ink of the text laid over what is there, in proportion to its coverage.
            auto over = [c](uint8_t background, uint8_t ink) { return uint8_t((ink * c + background * (255 - c) + 127) / 255); };
            // Black rises towards 255 while cyan and magenta fade towards 0. At coverage 128,
            // black 0 becomes 128 and a cyan of 200 becomes 100.
            setPixel(first, x + tx, y + ty, PixelColour{over(under.red, 0), over(under.green, 0), over(under.blue, 255), 0});
        }
}

InkPairBitmaps swatchSheet(std::span<const std::string> swatchLines, const std::string& title,
                           const std::string& subtitle) {
    InkPairBitmaps pair;
    if (swatchLines.empty()) return pair;
    pair.first = Bitmap(kSwatchSheetWidth, kSwatchSheetHeight, 24);
    pair.second = Bitmap(kSwatchSheetWidth, kSwatchSheetHeight, 24);
    drawSwatchSheetText(pair.first.raw(), title, 4, 4);
    drawSwatchSheetText(pair.first.raw(), subtitle, 4, 20);
    const std::size_t count = std::min<std::size_t>(swatchLines.size(), kSwatchesPerSheet);
    for (std::size_t k = 0; k < count; ++k) {
        // The place comes from the line's index, so a line that is skipped below leaves a gap and
        // the others keep their positions.
        const int32_t row = int32_t(k / 18), column = int32_t(k % 18);
        const int32_t left = 4 + 44 * column, top = 48 + 44 * row;
        SwatchInkFields fields = readSwatchInkFields(swatchLines[k]);
        if (fields.count < 3) continue;
        const SwatchInks& a = fields.inks;
        fillRectangle(pair.first.raw(), left, top, 36, 36, PixelColour{a[kSwatchMagenta], a[kSwatchCyan], a[kSwatchBlack], 0});
        // A line with at least three fields but not the full set still shows its black, cyan and
        // magenta; only the second picture lacks the swatch.
        if (fields.count < kSwatchInkCount) continue;
        fillRectangle(pair.second.raw(), left, top, 36, 36, PixelColour{a[kSwatchGreen], a[kSwatchOrange], a[kSwatchYellow], 0});
    }
    return pair;
}

}  // namespace vz
