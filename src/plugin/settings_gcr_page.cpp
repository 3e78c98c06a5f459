#include "plugin/settings_gcr_page.h"

#include <cmath>
#include <cstdio>

namespace vz {

const std::array<GcrPreset, 4>& GcrPresets() {
    static const std::array<GcrPreset, 4> presets{{
        {"None", 1.0, 0.5, 1.0, 0.0},
        {"Standard", 0.4, 0.5, 0.7, 1.0},
        {"Light", 0.6, 0.5, 0.8, 0.6},
        {"Total", 0.0, 0.5, 0.0, 1.0},
    }};
    return presets;
}

std::optional<int> RecognisedGcrPreset(const BlackGenerationSettings& s) {
    for (std::size_t i = 0; i < GcrPresets().size(); ++i) {
        const GcrPreset& p = GcrPresets()[i];
        if (s.begin == p.begin && s.smoothing == p.smoothing && s.transitionEnd == p.transitionEnd &&
            s.effect == p.effect && s.mode == p.mode)
            return int(i);
    }
    return std::nullopt;
}

BlackGenerationSettings WithGcrPreset(const BlackGenerationSettings& working, int preset) {
    const GcrPreset& p = GcrPresets().at(std::size_t(preset));
    BlackGenerationSettings s = working;
    s.begin = p.begin;
    s.smoothing = p.smoothing;
    s.transitionEnd = p.transitionEnd;
    s.effect = p.effect;
    s.mode = p.mode;
    return s;
}

int32_t GcrChecksum(const BlackGenerationSettings& settings) {
    uint8_t bytes[BlackGenerationSettings::kSize];
    settings.encode(bytes);
    uint32_t h = 0;
    for (uint8_t b : bytes) h = b + h * 131u;
    return int32_t(h);
}

std::string GcrIdText(const BlackGenerationSettings& settings) {
    return "GCR ID: " + std::to_string(GcrChecksum(settings));
}

std::string GcrGraphHint(const BlackGenerationSettings& s) {
    char text[160];
    std::snprintf(text, sizeof text, "Data: %.2f , %.2f , %.2f ,%.2f Limit: %d Mode: %d", s.begin, s.smoothing,
                  s.transitionEnd, s.effect, s.inkLimit, s.mode);
    return text;
}

namespace {

constexpr PixelColour kSilver{192, 192, 192}, kGrid{175, 175, 175}, kMiddleGrid{164, 164, 164},
    kCurve{128, 128, 128}, kBlack{0, 0, 0}, kYellowInk{170, 170, 0}, kMagentaInk{255, 0, 200},
    kCyanInk{0, 128, 255};

void dottedVertical(VzBitmap& b, int32_t x, PixelColour c) {
    for (int32_t y = 0; y < b.height; y += 2) setPixel(b, x, y, c);
}

void drawGraph(const ColourEngine& engine, VzBitmap& b) {
    const int32_t w = b.width, h = b.height;
    fillBitmap(b, kSilver);
    for (int i = 1; i <= 9; ++i) {
        const PixelColour c = i == 5 ? kMiddleGrid : kGrid;
        drawLine(b, i * w / 10, 0, i * w / 10, h - 1, c);
        drawLine(b, 0, i * h / 10, w - 1, i * h / 10, c);
    }
    const BlackGenerationSettings& s = engine.blackGeneration();
    auto yOf = [h](double v) { return int32_t(h - h * v / 255.0); };
    int32_t lastX = 0, lastY = 0;
    for (int32_t i = 0; i <= w; ++i) {
        const int32_t y = h - int32_t(std::lround(engine.BlackGenerationCurve(double(i) / w) * h));
        if (i) drawLine(b, lastX, lastY, i, y, kCurve);
        lastX = i, lastY = y;
    }
    dottedVertical(b, int32_t(std::lround(w * s.begin)), kBlack);
    dottedVertical(b, int32_t(std::lround(w * s.transitionEnd)), kBlack);

    struct Point {
        int32_t x, y;
    };
    Point last[4]{};
    const PixelColour colours[4] = {kYellowInk, kMagentaInk, kCyanInk, kBlack};
    for (int32_t k = 0; k <= w; ++k) {
        const int32_t d = k * 255 / w;
        const auto a = int32_t(std::lround(engine.BlackGenerationCurve(d / 255.0) * (255 - d)));
        int32_t C = 0, M = 0, Y = 0, K = a;
        engine.BlendBlackIntoCmy(C, M, Y, K);
        const double values[4] = {double(Y), double(M), double(C), double((255 - d) - a + K)};
        for (int j = 0; j < 4; ++j) {
            const Point p{k, yOf(values[j])};
            if (k) {
                drawLine(b, last[j].x, last[j].y, p.x, p.y, colours[j]);
                if (j == 3) drawLine(b, last[j].x, last[j].y + 1, p.x, p.y + 1, colours[j]);
            }
            last[j] = p;
        }
    }
    drawRectangle(b, 0, 0, w, h, kBlack);
}

}  // namespace

Bitmap GcrGraph(ColourEngine& engine, const DriverState& state, int32_t width, int32_t height) {
    Bitmap graph(width, height);
    if (width < 2 || height < 2) return graph;
    engine.blackGeneration() = state.blackGeneration();
    try {
        engine.LoadProfile(state.profileName(), false, 0.0);
    } catch (const std::exception&) {
        // a profile whose colour data is broken: the curves without its blend tables
        engine.LoadProfile("", false, 0.0);
    }
    drawGraph(engine, graph.raw());
    engine.FreeProfile();
    return graph;
}

}  // namespace vz
