/*
 * Draws a chart of colour patches at a single hue, with lightness changing by row and chroma by
 * column, and can save the patch values as text. DrawColourChart first finds the greatest chroma
 * of the hue, then how far each row reaches at its own lightness, and spreads that row's patches
 * over this reach. Each patch starts as a Jab colour, which the colour models turn into L*a*b* or
 * RGB for the pixels. Titles and labels appear only when a text painter is given. The lines
 * gathered while drawing are in the form WriteColourChartFile takes.
 */
#include "gma/colour_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "colour/gamut_boundary_query.h"
#include "platform/printf_text.h"

namespace vz {
namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
constexpr const char* kFont = "Arial";

// The title at `height`, made to fit `maxWidth`: the font shrinks to half its
// height at most, then the text is cut (at a character's start) and ends in an
// ellipsis.
struct FittedText {
    std::string text;
    int height;
};
FittedText fitText(TextPainter& painter, std::string text, int height, int maxWidth) {
    const int width = painter.textWidth(text, kFont, height);
    if (width <= maxWidth) return {std::move(text), height};
    const int smallest = std::max(1, height / 2);
    // Estimates the height by assuming that width grows in proportion to it: at height 40, a text
    // 500 wide in a space of 400 starts at 32. The loop below corrects rounding. The 64-bit
    // product avoids overflow.
    height = std::max(smallest, int(int64_t(height) * maxWidth / width));
    while (height > smallest && painter.textWidth(text, kFont, height) > maxWidth) --height;
    if (painter.textWidth(text, kFont, height) <= maxWidth) return {std::move(text), height};
    const std::string ellipsis = "\u2026";
    // Measured with the ellipsis attached, since that is what gets drawn. If even the ellipsis
    // alone is too wide, the loop ends on the empty text and returns it anyway.
    while (!text.empty() && painter.textWidth(text + ellipsis, kFont, height) > maxWidth) {
        unsigned char last;
        do {  // one whole character: its continuation bytes, then its first byte
            last = static_cast<unsigned char>(text.back());
            // UTF-8 continuation bytes have the top bits 10. For the bytes C3 A9, A9 is removed
            // and the loop goes on; C3 is removed and ends it.
            text.pop_back();
        } while (!text.empty() && (last & 0xC0) == 0x80);
    }
    return {text + ellipsis, height};
}

}  // namespace

int NearestStandardColour(double hue) {
    int best = 0;
    double bestDistance = 1e9;
    for (std::size_t n = 0; n < kStandardColours.size(); ++n) {
        double d = std::fabs(hue - kStandardColours[n].hue);
        // Hues lie on a circle: 350 and 10 differ by 340 directly but by 20 the short way round.
        if (d > 180) d = 360 - d;
        // The strict comparison lets the earlier colour win a tie.
        if (d < bestDistance) bestDistance = d, best = int(n);
    }
    return best;
}

std::string PatchName(int row, int column) {
    char name[16];
    // Row 2, column 4 gives "C5": letters count from A, numbers from 1.
    std::snprintf(name, sizeof name, "%c%d", char('A' + row), column + 1);
    return name;
}

double ChartMaxChroma(const GamutBoundary& printer, double hueDegrees) {
    double c = MaxChromaAtHue(printer, hueDegrees * kDegree);
    // A zero, negative or non-finite chroma is replaced by 100, so cmax is always a valid upper
    // limit for the clamp in ChartRowChroma.
    return c > 0 && std::isfinite(c) ? c : 100.0;
}

// The middle of a band 5 wide: row 0 gives 2.5, row 9 gives 47.5.
double ChartRowLightness(int row) { return (row + 0.5) * 5; }

double ChartRowChroma(const GamutBoundary& printer, double blackJ, int row, double hueDegrees, double cmax) {
    // Along the row's lightness, outwards from the grey axis.
    const double j = ChartRowLightness(row), across = 10.0;
    // The point at chroma 10 and lightness j is passed in polar form around lightness 50 on the
    // grey axis. For row 0, j is 2.5, so the radius is about 48.5 and the angle about -78 degrees.
    const double reach = DistanceToBoundary(printer, blackJ, j, std::hypot(across, j - 50), std::atan2(j - 50, across),
                                            hueDegrees * kDegree);
    // A negative distance becomes 0, which turns the whole row grey.
    return std::clamp(reach, 0.0, cmax);
}

Jab ChartPatchColour(int row, int column, double rowChroma, double hueDegrees) {
    // Patches sit at the middle of equal chroma steps, so the first is half a step off grey and
    // the last half a step short of the row's reach.
    const double j = ChartRowLightness(row), c = (column + 0.5) * rowChroma / kChartColumns;
    return {j, c * std::cos(hueDegrees * kDegree), c * std::sin(hueDegrees * kDegree)};
}

ColourChart DrawColourChart(ColourModels& models, const GamutBoundary& printer, double blackJ, int width, int height,
                            const std::string& name, ChartEncoding encoding, bool withLines, double hueDegrees,
                            TextPainter* text) {
    ColourChart chart;
    if (withLines) chart.lines = {"[ColorChart Info]", "ChartName=" + name, "[Colors]"};
    // Needed before the rows, which are limited by it.
    chart.cmax = ChartMaxChroma(printer, hueDegrees);
    for (int r = 0; r < kChartRows; ++r)
        chart.rowChroma[std::size_t(r)] = ChartRowChroma(printer, blackJ, r, hueDegrees, chart.cmax);
    const bool lab = encoding == ChartEncoding::Lab;
    // The cell pitch and the patch side, both rounded down: a width of 1700 gives 100 and 87,
    // leaving a gap of 13 between patches.
    const int b = width / 17, q = b * 7 / 8;
    chart.bitmap = Bitmap(width, height, 24);
    VzBitmap& bm = chart.bitmap.raw();
    fillBitmap(bm, lab ? kLabWhite : PixelColour{255, 255, 255, 0});
    const PixelColour ink = lab ? kLabBlack : PixelColour{0, 0, 0, 0};
    if (text) {
        const int fontHeight = q * 2 / 3;
        // The title keeps the page's left margin on the right too.
        const FittedText title = fitText(*text, "Kestrawyn ColorChart: " + name, fontHeight, width - 2 * b);
        text->drawText(bm, b, b / 2, title.text, kFont, title.height, ink);
        const int letterHeight = text->textHeight("A", kFont, fontHeight);
        for (int m = 1; m <= kChartColumns; ++m)
            text->drawText(bm, b * m, 2 * b - letterHeight * 8 / 6, std::to_string(m), kFont, fontHeight, ink);
        const int letterWidth = text->textWidth("AB", kFont, fontHeight);
        for (int r = 0; r < kChartRows; ++r)
            text->drawText(bm, b - letterWidth, 2 * b + b * r, std::string(1, char('A' + r)), kFont, fontHeight, ink);
    }
    for (int r = 0; r < kChartRows; ++r)
        for (int i = 0; i < kChartColumns; ++i) {
            Jab jab = ChartPatchColour(r, i, chart.rowChroma[std::size_t(r)], hueDegrees);
            // Computed for RGB charts too, because the text lines list L*a*b* in either encoding.
            Lab l = models.JabToLab(jab);
            PixelColour fill;
            if (lab) {
                fill = LabPixel(l);
            } else {
                Rgb rgb = models.JabToRgb(jab);
                // Clamped before narrowing; otherwise 300 would wrap to 44 instead of becoming
                // 255.
                auto c8 = [](int32_t v) { return uint8_t(std::clamp(v, 0, 255)); };
                fill = {c8(rgb.r), c8(rgb.g), c8(rgb.b), 0};
            }
            fillRectangle(bm, b + b * i, 2 * b + b * r, q, q, fill);
            if (withLines) chart.lines.push_back(format("%s=%.2f,%.2f,%.2f", PatchName(r, i).c_str(), l.l, l.a, l.b));
        }
    return chart;
}

bool WriteColourChartFile(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::error_code ignored;
    // The error is ignored here because a missing folder makes opening the file fail, which the
    // result reports.
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    // Closed before the state is tested, so that a failure while flushing the last data also gives
    // false.
    out.close();
    return bool(out);
}

std::filesystem::path ColourChartFile(const std::filesystem::path& userDataFolder, const std::string& chartName) {
    return userDataFolder / "ColorCharts" / (chartName + ".ini");
}

}  // namespace vz
