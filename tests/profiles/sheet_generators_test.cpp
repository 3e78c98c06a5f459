// The sheets' pictures against their geometry: sizes, where each band and
// patch lies, the ink amounts of every step, the markers and separators, the
// row spacing rules, the combination tables and the swatch grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/builtin_swatch_inks.h"
#include "profiles/sheet_generators.h"
#include "profiles/sheet_text.h"

namespace vz {
namespace {

const std::vector<std::string> kNoText;

// The first row at or below `from` in column x that is not paper, -1 for none.
int firstInkRow(const Bitmap& b, int x, int from = 0) {
    for (int y = from; y < b.height(); ++y)
        if (inkPixelAt(b.raw(), x, y) != kPaperPixel) return y;
    return -1;
}

// Rows of column x where a band starts (paper above, ink here).
std::vector<int> bandStarts(const Bitmap& b, int x) {
    std::vector<int> starts;
    for (int y = 0; y < b.height(); ++y)
        if (inkPixelAt(b.raw(), x, y) != kPaperPixel && (y == 0 || inkPixelAt(b.raw(), x, y - 1) == kPaperPixel))
            starts.push_back(y);
    return starts;
}

TEST(SheetGenerators, RampStepsMarkersAndBandsFollowTheUnit) {
    const Bitmap sheet = rampSheet(kNoText, 6, 6);
    ASSERT_EQ(sheet.width(), 709);
    ASSERT_EQ(sheet.height(), 960);
    // Ramp 0 (black): upper band from y = 18 (s/2), 37 rows; lower band u = 6 rows later.
    const int upper = 18, lower = 18 + 37 + 6;
    struct Step {
        int j;
        uint8_t amount;
        bool marker;
    };
    const Step steps[] = {{0, 255, false}, {1, 247, false}, {15, 135, false}, {16, 127, false},
                          {25, 56, false}, {26, 48, true},   {31, 8, true}};
    for (const Step& s : steps) {
        const int band = s.j < 16 ? upper : lower;
        const int x = 36 + 42 * (s.j % 16);
        SCOPED_TRACE("step " + std::to_string(s.j));
        EXPECT_EQ(inkPixelAt(sheet.raw(), x, band), (InkPixel{s.amount, 0, 0, 1}));
        EXPECT_EQ(inkPixelAt(sheet.raw(), x + 35, band + 36), (InkPixel{s.amount, 0, 0, 1}));
        EXPECT_EQ(inkPixelAt(sheet.raw(), x, band + 37), kPaperPixel);
        // The marker: u + 1 pixels after the patch, the last one under the next patch.
        EXPECT_EQ(inkPixelAt(sheet.raw(), x + 36, band), s.marker ? kBlackPixel : kPaperPixel);
        EXPECT_EQ(inkPixelAt(sheet.raw(), x + 41, band), s.marker ? kBlackPixel : kPaperPixel);
    }
    // Six ramps each in its ink and with the s/2 gap before every one.
    const InkPixel firstStep[] = {{255, 0, 0, 1}, {255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 50}, {0, 0, 255, 50}};
    std::vector<int> starts = bandStarts(sheet, 36);
    ASSERT_EQ(starts.size(), 12u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(starts[std::size_t(2 * i)], 18 + i * (18 + 80)) << i;
        EXPECT_EQ(starts[std::size_t(2 * i + 1)], starts[std::size_t(2 * i)] + 43) << i;
        EXPECT_EQ(inkPixelAt(sheet.raw(), 36, starts[std::size_t(2 * i)]), firstStep[i]) << i;
    }
    // Four ramps: s/2 before the first, s before the others.
    starts = bandStarts(rampSheet(kNoText, 6, 4), 36);
    ASSERT_EQ(starts.size(), 8u);
    EXPECT_EQ(starts[0], 18);
    EXPECT_EQ(starts[2], 18 + 80 + 36);
    EXPECT_EQ(starts[6], 18 + 3 * (80 + 36));
    // Unit 2 (the test page) and the stop once a ramp would not fit.
    const Bitmap small = rampSheet(kNoText, 2, 40);
    EXPECT_EQ(small.width(), 237);
    EXPECT_EQ(small.height(), 320);
    starts = bandStarts(small, 12);
    EXPECT_EQ(starts.size(), 12u);  // the ramps past 5 print no ink
}

TEST(SheetGenerators, PatchGridsHoldTheirLevels) {
    struct Case {
        PatchGrid grid;
        int width, rows, columns;
    };
    for (const Case& c : {Case{PatchGrid::Levels4, 709, 8, 16}, Case{PatchGrid::Levels5, 667, 9, 15}, Case{PatchGrid::Levels6, 793, 12, 18}}) {
        const Bitmap sheet = patchSheet(kNoText, 6, 14, c.grid);
        EXPECT_EQ(sheet.width(), c.width);
        EXPECT_EQ(sheet.height(), 1080);
        // Row r starts at y = 36 + 73 r.
        const int lastY = 36 + 73 * (c.rows - 1);
        EXPECT_EQ(inkPixelAt(sheet.raw(), 36 + 42 * (c.columns - 1), lastY).selection, 14);
        EXPECT_EQ(inkPixelAt(sheet.raw(), 36, lastY + 73), kPaperPixel);
    }
    struct Patch {
        PatchGrid grid;
        int r, k;
        InkPixel pixel;
    };
    const Patch patches[] = {
        {PatchGrid::Levels4, 0, 0, {0, 0, 0, 7}},       {PatchGrid::Levels4, 0, 1, {85, 0, 0, 7}},
        {PatchGrid::Levels4, 2, 14, {170, 255, 170, 7}}, {PatchGrid::Levels4, 4, 0, {191, 191, 191, 7}},
        {PatchGrid::Levels4, 5, 6, {234, 212, 212, 7}},  {PatchGrid::Levels4, 7, 15, {255, 255, 255, 7}},
        {PatchGrid::Levels5, 0, 1, {63, 0, 0, 7}},       {PatchGrid::Levels5, 1, 14, {255, 0, 63, 7}},
        {PatchGrid::Levels5, 8, 4, {255, 255, 255, 7}},  {PatchGrid::Levels5, 8, 5, {0, 0, 0, 7}},
        {PatchGrid::Levels5, 8, 14, {0, 0, 0, 7}},       {PatchGrid::Levels6, 0, 7, {51, 51, 0, 7}},
        {PatchGrid::Levels6, 11, 17, {255, 255, 255, 7}}, {PatchGrid::Levels6, 6, 0, {0, 0, 153, 7}},
    };
    for (const Patch& p : patches) {
        const Bitmap sheet = patchSheet(kNoText, 6, 7, p.grid);
        SCOPED_TRACE("grid " + std::to_string(int(p.grid)) + " row " + std::to_string(p.r) + " column " + std::to_string(p.k));
        EXPECT_EQ(inkPixelAt(sheet.raw(), 36 + 42 * p.k + 17, 36 + 73 * p.r + 18), p.pixel);
    }
    // The 128-patch grid marks its first column with a black separator.
    const Bitmap levels4 = patchSheet(kNoText, 6, 0, PatchGrid::Levels4);
    EXPECT_EQ(inkPixelAt(levels4.raw(), 72, 36), kBlackPixel);
    EXPECT_EQ(inkPixelAt(levels4.raw(), 114, 36), kPaperPixel);
    EXPECT_EQ(inkPixelAt(patchSheet(kNoText, 6, 0, PatchGrid::Levels5).raw(), 72, 36), kPaperPixel);
}

TEST(SheetGenerators, SingleRampIsTwoBandsOfBlack) {
    const Bitmap ramp = singleRamp(0);
    ASSERT_EQ(ramp.width(), 709);
    ASSERT_EQ(ramp.height(), 114);
    EXPECT_EQ(bandStarts(ramp, 36), (std::vector<int>{0, 43}));
    EXPECT_EQ(inkPixelAt(ramp.raw(), 36, 36), (InkPixel{255, 0, 0, 1}));
    EXPECT_EQ(inkPixelAt(ramp.raw(), 36, 37), kPaperPixel);
    EXPECT_EQ(inkPixelAt(ramp.raw(), 36, 43), (InkPixel{127, 0, 0, 1}));
    EXPECT_EQ(inkPixelAt(ramp.raw(), 36 + 42 * 15, 79), (InkPixel{8, 0, 0, 1}));
    EXPECT_EQ(inkPixelAt(ramp.raw(), 36 + 42 * 15, 80), kPaperPixel);
}

TEST(SheetGenerators, CombinationsCountAndSpacing) {
    EXPECT_EQ(primaryCombinations(PrimaryInks::Cmyk).entries.size(), 15u);
    EXPECT_EQ(primaryCombinations(PrimaryInks::CmykOrGr).entries.size(), 42u);
    const PrimaryCombinations all = primaryCombinations(PrimaryInks::CmykOrGrRdBl);
    ASSERT_EQ(all.entries.size(), 93u);
    ASSERT_EQ(all.descriptions.size(), 93u);
    // Black and cyan (mask 3): its own mask, both inks full; yellow alone within mask 13.
    EXPECT_EQ(primaryCombinations(PrimaryInks::Cmyk).entries[3], (InkPixel{255, 255, 0, 3}));
    EXPECT_EQ(all.entries[0], (InkPixel{0, 0, 0, 7}));
    EXPECT_EQ(all.entries[8], (InkPixel{0, 0, 255, 11}));  // yellow: the first table mask with it is 11 (K, C, Y)
    // Red alone: the first table entry with red is entry 20 (K, C, red).
    const std::size_t red = 1 + 6 + 15 + 20;  // the masks below 64 with up to three inks come first
    EXPECT_EQ(all.entries[red], (InkPixel{0, 0, 255, 84}));
    EXPECT_EQ(all.descriptions[red], "42  R\t\t 0,0,255 [84] =67 -extra");
    EXPECT_EQ(all.descriptions[3], "3  KC\t\t 255,255,0 [7]");
    EXPECT_EQ(threeInkMasks()[0], 7);
    EXPECT_EQ(threeInkMasks()[55], 224);
    EXPECT_EQ(threeInkMasks()[56], 0);

    // Five rows: s/2 before the first, s before the others; six rows: s/2 always.
    std::vector<InkPixel> entries(96, InkPixel{255, 0, 0, 1});
    std::vector<int> five = bandStarts(combinationSheet(kNoText, 6, 79, entries, 0), 36);
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five[0], 18);
    EXPECT_EQ(five[1], 18 + 43 + 36);
    std::vector<int> six = bandStarts(combinationSheet(kNoText, 6, 92, all.entries, 0), 36);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[1], 18 + 43 + 18);
    // Past the last entry no ink; a test colour fills every patch.
    const Bitmap partial = combinationSheet(kNoText, 6, 92, all.entries, 0);
    EXPECT_EQ(inkPixelAt(partial.raw(), 36 + 42 * 13, six[5]), (InkPixel{0, 0, 0, 0}));
    const Bitmap test = combinationSheet(kNoText, 6, 92, all.entries, 42);
    EXPECT_EQ(inkPixelAt(test.raw(), 36 + 42 * 13, six[5]), (InkPixel{0, 0, 255, 84}));
    EXPECT_EQ(inkPixelAt(test.raw(), 36, six[0]), (InkPixel{0, 0, 255, 84}));
    // The page ends a patch height below its last row.
    EXPECT_EQ(partial.height(), six[5] + 37 + 6 + 36);
    const Bitmap one = combinationSheet(kNoText, 6, 15, entries, 0);
    EXPECT_EQ(one.height(), 18 + 37 + 6 + 36);
}

TEST(SheetGenerators, TextBlockIsCourierOfTheUnitsHeight) {
    EXPECT_EQ(sheetTextHeight(6), 15);
    EXPECT_EQ(sheetTextHeight(2), 5);
    const std::vector<std::string> lines = {"KESTRAWYN Test File", " ", "Created: 24.12.2026"};
    const Bitmap sheet = rampSheet(lines, 6, 1);
    const SheetText text = renderSheetText(lines, SheetFace::CourierNew, SheetFontSize::Em, 15, 600);
    EXPECT_GE(text.lineAdvance, 15);
    EXPECT_LE(text.lineAdvance, 19);
    EXPECT_EQ(text.height, 3 * text.lineAdvance);
    // Black text (selection 1) from x = 6u, within its block, most of it full ink;
    // the ramp below it.
    int inked = 0, full = 0;
    for (int y = 0; y < text.height; ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            InkPixel p = inkPixelAt(sheet.raw(), x, y);
            if (p == kPaperPixel) continue;
            EXPECT_EQ(p.selection, 1);
            EXPECT_GE(x, 36);
            ++inked;
            full += p.first == 255;
        }
    EXPECT_GT(inked, 200);
    EXPECT_GT(2 * full, inked);
    EXPECT_EQ(firstInkRow(sheet, 36 + 42 * 2, text.height), text.height + 18);
    // The blank line holds no ink.
    for (int y = text.lineAdvance; y < 2 * text.lineAdvance; ++y)
        for (int x = 0; x < sheet.width(); ++x) ASSERT_EQ(inkPixelAt(sheet.raw(), x, y), kPaperPixel);
}

TEST(SheetGenerators, SwatchSheetPlacesEveryInkInItsPicture) {
    EXPECT_FALSE(swatchSheet({}, "t", "s"));
    std::vector<std::string> lines;
    for (const SwatchLine& s : builtinSwatchInks()) lines.push_back(formatSwatchLine(s));
    lines.push_back("10,20,30,zz,00,00, C,0,0,0,000000");  // swatch 334: the fourth field cannot be read
    const InkPairBitmaps sheet = swatchSheet(lines, "Profile (X.icc)", "Send to: somewhere");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet.first.width(), 800);
    EXPECT_EQ(sheet.first.height(), 1100);
    EXPECT_EQ(sheet.second.width(), 800);
    auto first = [&](int k) { PixelColour c = pixelAt(sheet.first.raw(), 4 + 44 * (k % 18) + 10, 48 + 44 * (k / 18) + 10); return std::array<int, 3>{c.blue, c.green, c.red}; };
    auto second = [&](int k) { PixelColour c = pixelAt(sheet.second.raw(), 4 + 44 * (k % 18) + 10, 48 + 44 * (k / 18) + 10); return std::array<int, 3>{c.blue, c.green, c.red}; };
    EXPECT_EQ(first(16), (std::array<int, 3>{0xFF, 0, 0}));     // black FF
    EXPECT_EQ(first(18 + 1), (std::array<int, 3>{0, 0x0F, 0}));  // cyan 0F
    EXPECT_EQ(second(72 + 16), (std::array<int, 3>{0, 0xFF, 0})); // orange FF
    EXPECT_EQ(second(90 + 16), (std::array<int, 3>{0, 0, 0xFF})); // green FF
    EXPECT_EQ(first(333), (std::array<int, 3>{0xFF, 0x66, 0x66})); // the six inks, limited
    EXPECT_EQ(second(333), (std::array<int, 3>{0x66, 0x66, 0x66}));
    EXPECT_EQ(first(334), (std::array<int, 3>{0x10, 0x20, 0x30}));  // drawn up to the field that fails
    EXPECT_EQ(second(334), (std::array<int, 3>{0, 0, 0}));
    // Each swatch is 36 x 36 from (4 + 44 column, 48 + 44 row).
    const int left = 4 + 44 * 16, top = 48;
    EXPECT_EQ(pixelAt(sheet.first.raw(), left, top).blue, 0xFF);
    EXPECT_EQ(pixelAt(sheet.first.raw(), left + 35, top + 35).blue, 0xFF);
    EXPECT_EQ(pixelAt(sheet.first.raw(), left + 36, top).blue, 0);
    EXPECT_EQ(pixelAt(sheet.first.raw(), left, top + 36).blue, 0);
    // The title is black ink only, above the swatches.
    int title = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 800; ++x) {
            PixelColour c = pixelAt(sheet.first.raw(), x, y);
            EXPECT_EQ(c.green, 0);
            title += c.blue > 128;
        }
    EXPECT_GT(title, 100);
    // 433 lines: the 433rd goes to the next sheet.
    std::vector<std::string> many(433, "FF,00,00,00,00,00, C,0,0,0,000000");
    many[432] = "00,FF,00,00,00,00, C,0,0,0,000000";
    const InkPairBitmaps full = swatchSheet(many, "", "");
    EXPECT_EQ(pixelAt(full.first.raw(), 4 + 44 * 17 + 5, 48 + 44 * 23 + 5).blue, 0xFF);  // swatch 431
    for (int y = 48 + 44 * 24; y < 1100; ++y) ASSERT_EQ(pixelAt(full.first.raw(), 10, y).green, 0);
}

}  // namespace
}  // namespace vz
