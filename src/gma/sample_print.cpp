/*
 * Lays out equal tiles on a page and draws one soft proof per record into them. LayoutSamples
 * converts millimetres to pixels by the tile's width, and ComposeSampleSheet draws on that grid,
 * so the layout must come from the engine's current soft proof size and the same header choice.
 * Labels come from a callback, which MakeLabelMaker supplies.
 */
#include "gma/sample_print.h"

#include <algorithm>
#include <cmath>

#include "gma/gma_editor_commands.h"

namespace vz {

std::string SampleLayout::arrangement() const { return std::to_string(columns) + " x " + std::to_string(rows) + " tiles."; }

// Proof 320 x 320, tile 50.8 mm, gap 12.7 mm, page 200 mm, no header, four tiles: 0.15875 mm per
// pixel, gap 80, page 1260, tile height 360. Three tiles fit across, the fourth wraps, and the
// total is 1120 x 840.
SampleLayout LayoutSamples(int storedWidth, int storedHeight, double tileMm, double gapMm, double pageMm,
                           bool header, int count) {
    SampleLayout l;
    const int a = std::max(storedWidth, 240);
    l.tileWidth = a;
    l.mmPerPixel = tileMm == 0 ? 1.0 : tileMm / a;
    l.tileHeight = storedHeight + 40 + (header ? 120 : 0);
    const int h = l.tileHeight;
    l.gap = nint(gapMm / l.mmPerPixel);
    l.pageWidth = nint(pageMm / l.mmPerPixel);
    const int d = l.gap;
    int x = 0, y = 40;
    for (int n = 0; n < count; ++n) {
        l.totalWidth = std::max(l.totalWidth, x + a);
        l.totalHeight = std::max(l.totalHeight, y + h);
        // Looks ahead to the next tile, so the first one in a row is placed even on a page
        // narrower than itself.
        if (x + a + d + a > l.pageWidth) x = 0, y += d + h;
        else x += d + a;
    }
    if (d + a > 0) l.columns = (d + l.totalWidth) / (d + a);
    // The total includes the 40 title rows, which integer division drops: (80 + 840) / 440 is 2.
    if (d + h > 0) l.rows = (d + l.totalHeight) / (d + h);
    return l;
}

double SampleResolution(const SampleLayout& layout, double tileMm) {
    return tileMm == 0 ? 0.0 : layout.tileWidth / (tileMm / 25.4);
}

double RollWidthMm(int32_t toolPageWidth) { return toolPageWidth != 0 ? toolPageWidth / 1000.0 : 1200.0; }

// The returned function keeps a reference to the engine and the painter's pointer, so both must
// outlive it. Without a painter the labels are blank.
LabelMaker MakeLabelMaker(ColourEngine& engine, TextPainter* text) {
    return [&engine, text](const std::string& t) {
        Bitmap picture(kLabelWidth, kLabelHeight, 24);
        fillBitmap(picture.raw(), {255, 255, 255, 0});
        // Arial at 10 points on a 96 dpi display.
        if (text) text->drawText(picture.raw(), 5, 15, t, "Arial", 13, {0, 0, 0, 0});
        return engine.PictureToLab(picture.raw());
    };
}

Bitmap ComposeSampleSheet(ColourEngine& engine, const SampleSheetJob& job, const LabelMaker& label) {
    const SampleLayout& l = job.layout;
    // Kept so that the engine's working record can be put back after the variants are rendered.
    const GmaRecord working = engine.workingGma();
    Bitmap sheet(l.totalWidth, l.totalHeight, 24);
    Bitmap header;
    if (job.header) header = engine.PictureToLab(*job.header);
    fillBitmap(sheet.raw(), kLabWhite);
    DrawBitmap(sheet.raw(), label(job.title).raw(), 0, -10);
    const int n = int(job.records.size());
    const int storedWidth = engine.softProof().width(), storedHeight = engine.softProof().height();
    for (int r = 0; r < l.rows; ++r)
        for (int c = 0; c < l.columns; ++c) {
            const int k = l.columns * r + c;
            // The last row may have more cells than records left.
            if (k >= n) continue;
            if (job.progress) job.progress(k + 1, n);
            const int x = (l.tileWidth + l.gap) * c;
            int y = (l.tileHeight + l.gap) * r + 40;
            if (header) {
                DrawBitmap(sheet.raw(), header.raw(), x, y);
                y += kHeaderHeight;
            }
            Bitmap proof = engine.RenderSoftProofLab(job.records[std::size_t(k)]);
            // A proof narrower than the 240-pixel minimum tile is centred: 80 wide starts 80
            // pixels in.
            if (proof) DrawBitmap(sheet.raw(), proof.raw(), x + (l.tileWidth - storedWidth) / 2, y);
            DrawBitmap(sheet.raw(), label(job.records[std::size_t(k)].desc).raw(), x, y + storedHeight);
        }
    engine.SetWorkingGma(working);
    return sheet;
}

}  // namespace vz
