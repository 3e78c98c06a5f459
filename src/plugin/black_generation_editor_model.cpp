/*
 * Lets a person choose, edit and preview how much black is replaced by C, M and Y. The model
 * writes straight into the settings of the ColourEngine it refers to and keeps a copy of the ones
 * it started with, so that they can be brought back. The plot and the thumbnail ask that same
 * engine for its curve and its blending, and therefore show the settings in force at the moment of
 * drawing.
 */
#include "plugin/black_generation_editor_model.h"

#include <cmath>
#include <cstdio>

namespace vz {

namespace {

using Colour3 = std::array<uint8_t, 3>;

// The order of arguments differs from edit(), which takes transitionEnd before smoothing. The ink
// limit of 1020 is 400 percent coverage, but choose() replaces it with the current limit.
BlackGenerationSettings preset(double begin, double smoothing, double transitionEnd, double effect) {
    BlackGenerationSettings s;
    s.begin = begin;
    s.smoothing = smoothing;
    s.transitionEnd = transitionEnd;
    s.effect = effect;
    s.inkLimit = 1020;
    s.mode = 1;
    return s;
}

const std::array<BlackGenerationPreset, 5> kPresets{{
    {"Standard Mode", preset(0.4, 0.5, 0.7, 1.0)},
    {"No BG ( K only)", preset(1.0, 0.5, 1.0, 0.0)},
    {"Light BG (small CMY)", preset(0.6, 0.5, 0.8, 0.6)},
    {"Heavy BG (more CMY)", preset(0.15, 0.7, 0.4, 1.0)},
    {"Total BG (all CMY, no K)", preset(0.0, 0.5, 0.0, 1.0)},
}};

// Entry 0 stands for the saved settings, and entries 1 to 5 repeat the names of kPresets in the
// same order. choose() relies on this shift by one, so the two lists must change together.
const std::array<std::string_view, 6> kChoices{"Current Settings",      "Standard Mode",       "No BG ( K only)",
                                               "Light BG (small CMY)", "Heavy BG (more CMY)", "Total BG (all CMY, no K)"};

constexpr Colour3 kYellowInk{150, 150, 0}, kThumbYellowInk{170, 170, 0}, kMagentaInk{255, 0, 200}, kCyanInk{0, 128, 255},
    kBlack{0, 0, 0}, kGrey{128, 128, 128}, kSilver{192, 192, 192};

// The curve's share of a black channel lightness, as a plot can use it.
double curveAt(const ColourEngine& engine, double x) {
    // A value that is not finite counts as 0, since rounding it to an integer would give no usable
    // coordinate.
    const double v = engine.BlackGenerationCurve(x);
    return std::isfinite(v) ? v : 0.0;
}

int32_t rounded(double v) { return int32_t(std::lround(v)); }

void dottedVertical(RgbImage& image, int32_t x, Colour3 colour) {
    for (int32_t y = 0; y < image.height; y += 2) image.setPixel(x, y, colour);
}

// A pen `width` pixels wide from (x0, y0) to (x1, y1).
void line(RgbImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Colour3 colour, int width = 1) {
    // A wider pen repeats the line one pixel further down each time, so width 2 also covers y + 1.
    for (int i = 0; i < width; ++i) image.drawLine(x0, y0 + i, x1, y1 + i, colour);
}

// The inks a pure black of channel lightness d (0 black .. 255 white) prints with:
// the part the curve moves, blended into C, M and Y, and the black left.
struct BlackInks {
    int32_t c, m, y, blackLeft;
};
BlackInks inksOfBlack(const ColourEngine& engine, int32_t d) {
    // With d = 55 there are 200 parts of black; a curve value of 0.5 moves 100 of them.
    const int32_t moved = rounded(curveAt(engine, d / 255.0) * (255 - d));
    int32_t C = 0, M = 0, Y = 0, residual = moved;
    // The blend updates all four arguments. What remains in residual goes back to the black below:
    // in the example 100 parts plus the residual.
    engine.BlendBlackIntoCmy(C, M, Y, residual);
    return {C, M, Y, (255 - d) - moved + residual};
}

}  // namespace

const std::array<BlackGenerationPreset, 5>& blackGenerationPresets() { return kPresets; }

// The ink limit is not compared, which fits choose(): it changes the other settings and keeps the
// limit, so two settings that differ only there count as equal.
bool SettingsEqual(const BlackGenerationSettings& a, const BlackGenerationSettings& b) {
    return a.begin == b.begin && a.smoothing == b.smoothing && a.transitionEnd == b.transitionEnd &&
           a.effect == b.effect && a.mode == b.mode;
}

// One ink at full strength is 255, or 100 percent, so a limit of 765 reads as 300 percent.
double inkCoveragePercent(int32_t inkLimit) { return inkLimit * 100.0 / 255.0; }

// The inverse of inkCoveragePercent, rounded to the nearest whole limit: 300 percent gives 765
// again.
int32_t inkLimitFromPercent(double percent) { return rounded(percent * 2.55); }

RgbImage DrawBlackGenerationThumbnail(const ColourEngine& engine, int32_t w, int32_t h) {
    RgbImage image(w, h, kSilver);
    // Too small for a frame and curves; returning here also keeps a width of 0 out of the
    // divisions below.
    if (w <= 1 || h <= 1) return image;
    for (int i = 1; i <= 9; ++i) {
        const Colour3 grid = i == 5 ? Colour3{164, 164, 164} : Colour3{175, 175, 175};
        line(image, i * w / 10, 0, i * w / 10, h - 1, grid);
        line(image, 0, i * h / 10, w - 1, i * h / 10, grid);
    }
    const BlackGenerationSettings& s = engine.blackGeneration();
    dottedVertical(image, rounded(w * s.begin), kBlack);
    dottedVertical(image, rounded(w * s.transitionEnd), kBlack);
    auto curveY = [&](int32_t i) { return h - rounded(curveAt(engine, double(i) / w) * h); };
    for (int32_t i = 1; i <= w; ++i) line(image, i - 1, curveY(i - 1), i, curveY(i), kGrey);
    // Turns an ink amount into a row, with 255 at the top (row 0) and smaller amounts further
    // down.
    auto at = [&](int32_t v) { return h - h * v / 255; };
    BlackInks last = inksOfBlack(engine, 0);
    for (int32_t k = 1; k <= w; ++k) {
        // Spreads the lightness range 0 to 255 over the width: at w = 100, column 50 shows
        // lightness 127.
        const BlackInks now = inksOfBlack(engine, k * 255 / w);
        line(image, k - 1, at(last.y), k, at(now.y), kThumbYellowInk);
        line(image, k - 1, at(last.m), k, at(now.m), kMagentaInk);
        line(image, k - 1, at(last.c), k, at(now.c), kCyanInk);
        // Black is drawn after the three inks and twice as thick, so it stays visible where the
        // curves overlap.
        line(image, k - 1, at(last.blackLeft), k, at(now.blackLeft), kBlack, 2);
        last = now;
    }
    // the frame last, so a curve that ends on the edge does not break it
    image.drawLine(0, 0, w - 1, 0, kBlack);
    image.drawLine(0, h - 1, w - 1, h - 1, kBlack);
    image.drawLine(0, 0, 0, h - 1, kBlack);
    image.drawLine(w - 1, 0, w - 1, h - 1, kBlack);
    return image;
}

const std::array<std::string_view, 6>& BlackGenerationEditorModel::choices() { return kChoices; }

// saved_ is a copy taken at this moment; it is what choose(0) and restore() go back to.
BlackGenerationEditorModel::BlackGenerationEditorModel(ColourEngine& engine)
    : engine_(engine), saved_(engine.blackGeneration()) {}

void BlackGenerationEditorModel::choose(int index) {
    if (index < 0 || index >= int(kChoices.size())) return;
    BlackGenerationSettings& s = engine_.blackGeneration();
    // The assignment below replaces the whole structure, so the limit is set aside first and put
    // back afterwards. This holds for index 0 too: it brings back the saved curve but not the
    // saved limit.
    const int32_t inkLimit = s.inkLimit;
    s = index == 0 ? saved_ : kPresets[std::size_t(index - 1)].settings;
    s.inkLimit = inkLimit;
    choice_ = index;
}

void BlackGenerationEditorModel::edit(double begin, double transitionEnd, double smoothing, double effect,
                                      double inkCoverage) {
    // One value that is not finite rejects the whole edit, so the engine never holds a
    // half-applied set.
    if (!std::isfinite(begin) || !std::isfinite(transitionEnd) || !std::isfinite(smoothing) || !std::isfinite(effect) ||
        !std::isfinite(inkCoverage))
        return;
    BlackGenerationSettings& s = engine_.blackGeneration();
    s.begin = begin;
    s.transitionEnd = transitionEnd;
    s.smoothing = smoothing;
    s.effect = effect;
    s.inkLimit = inkLimitFromPercent(inkCoverage);
    // The values no longer stand for an entry of the list. The mode is left as it was.
    choice_ = kNoChoice;
}

// Unlike choose(0), this also brings back the saved ink limit.
void BlackGenerationEditorModel::restore() {
    engine_.blackGeneration() = saved_;
    choice_ = 0;
}

RgbImage BlackGenerationEditorModel::plot() const {
    RgbImage image(kPlotWidth, kPlotHeight, {255, 255, 255});
    const BlackGenerationSettings& s = settings();
    // One pixel stands for one step of the 0 to 255 scale, so a begin of 0.4 falls on column 102.
    const int32_t beginX = rounded(s.begin * 255), endX = rounded(s.transitionEnd * 255);
    for (int32_t y = 0; y < kPlotHeight; ++y) {
        for (int32_t x = 0; x <= beginX; ++x) image.setPixel(x, y, {230, 255, 255});
        // The second tint rises from the bottom only as high as the effect: 0.6 tints from row 102
        // downwards, and 1.0 the full height.
        if (y >= 255 - rounded(s.effect * 255))
            for (int32_t x = endX; x <= 255; ++x) image.setPixel(x, y, {255, 255, 230});
    }
    // The grid goes over the tints and under the curves, which are drawn later; its lines mark
    // tenths of the scale.
    for (int i = 1; i <= 9; ++i) {
        image.drawLine(i * 255 / 10, 0, i * 255 / 10, kPlotHeight - 1, kSilver);
        image.drawLine(0, i * 255 / 10, kPlotWidth - 1, i * 255 / 10, kSilver);
    }
    dottedVertical(image, beginX, kBlack);
    dottedVertical(image, endX, kBlack);
    auto curveY = [&](int32_t i) { return 255 - rounded(curveAt(engine_, i / 255.0) * 255); };
    for (int32_t i = 1; i <= 255; ++i) image.drawLine(i - 1, curveY(i - 1), i, curveY(i), kGrey);
    // Each step joins the previous column's amounts to the current ones, so the curves have no
    // gaps where they are steep.
    BlackInks last = inksOfBlack(engine_, 0);
    for (int32_t j = 1; j <= 255; ++j) {
        const BlackInks now = inksOfBlack(engine_, j);
        image.drawLine(j - 1, 255 - last.y, j, 255 - now.y, kYellowInk);
        image.drawLine(j - 1, 255 - last.m, j, 255 - now.m, kMagentaInk);
        image.drawLine(j - 1, 255 - last.c, j, 255 - now.c, kCyanInk);
        line(image, j - 1, 255 - last.blackLeft, j, 255 - now.blackLeft, kBlack, 2);
        last = now;
    }
    return image;
}

std::string BlackGenerationEditorModel::pointerText(int x, int y) {
    char text[96];
    // Both axes run backwards: the left edge and the top edge are 100 percent, while x = 255 or y
    // = 255 gives 0.00.
    std::snprintf(text, sizeof text, "Black Channel Value: %.2f%s  Ink Value: %.2f%s", (255 - x) / 2.55, "%",
                  (255 - y) / 2.55, "%");
    return text;
}

}  // namespace vz
