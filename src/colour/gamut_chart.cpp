/*
 * Draws two gamut boundaries over each other in the a-b plane and then colours their areas pixel
 * by pixel. Each boundary is first reduced to a polygon with one point per hue slice. The polygons
 * are filled in pure red and then pure blue, and the colouring pass reads those fills back as
 * markers, so it has to run after both. Red that the blue fill has not covered is what only the
 * monitor reaches.
 */
#include "colour/gamut_chart.h"

#include <cmath>
#include <vector>

#include "colour/colour_engine.h"

namespace vz {

namespace {

// Per hue slice the boundary point farthest from the J axis, as chart pixels.
std::vector<PolygonPoint> outline(const GamutBoundary& gbd, int32_t w, int32_t h) {
    std::vector<PolygonPoint> points;
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) {
        // `best` holds a squared distance; a slice with nothing beyond 1 falls to the centre of
        // the chart.
        float bestA = 0, bestB = 0, best = 1;
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) {
            const GamutCell& c = gbd.cell(i, j);
            float d = c.ac * c.ac + c.bc * c.bc;
            if (d > best) best = d, bestA = c.ac, bestB = c.bc;
        }
        // The chart spans 350 units each way: at w = 700 an a of 50 lands at 100 + 350 = 450. Rows
        // count downwards, hence the minus for b.
        points.push_back({double(int32_t(std::nearbyint(w * double(bestA) / 350)) + w / 2),
                          double(h / 2 - int32_t(std::nearbyint(h * double(bestB) / 350)))});
    }
    return points;
}

void drawOutline(VzBitmap& b, const std::vector<PolygonPoint>& p, PixelColour colour, bool closed) {
    auto line = [&](const PolygonPoint& a, const PolygonPoint& z) {
        drawLine(b, int32_t(a.x), int32_t(a.y), int32_t(z.x), int32_t(z.y), colour);
    };
    for (std::size_t k = 0; k + 1 < p.size(); ++k) line(p[k], p[k + 1]);
    if (closed && p.size() > 1) line(p.back(), p.front());
}

}  // namespace

Bitmap GamutComparisonChart(ColourEngine& engine, int32_t w, int32_t h) {
    Bitmap chart(w, h, 24);
    if (w == 0 || h == 0) return chart;
    VzBitmap& b = chart.raw();
    const PixelColour white{255, 255, 255}, grey{160, 160, 160}, red{255, 0, 0}, blue{0, 0, 255},
        black{0, 0, 0}, navy{0, 0, 128};
    std::vector<PolygonPoint> monitor = outline(engine.mapper().source, w, h);
    std::vector<PolygonPoint> printer = outline(engine.mapper().destination, w, h);

    fillBitmap(b, white);
    for (int k = 0; k <= 20; ++k) {
        drawLine(b, w * k / 10, 0, w * k / 10, h - 1, grey);
        drawLine(b, 0, h * k / 10, w - 1, h * k / 10, grey);
    }
    fillPolygon(b, monitor, red);
    drawOutline(b, monitor, black, true);
    fillPolygon(b, printer, blue);
    drawOutline(b, printer, navy, true);
    // The printer's fill may have covered parts of this outline, so it is drawn again.
    drawOutline(b, monitor, black, false);

    // The plane read as CIE a* and b* for the colouring.
    ColourModels& models = engine.models();
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = chart.row(y);
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = row + 3 * x;
            // Pixels are stored blue, green, red. Grid, outline and background pixels match
            // neither marker and keep their colour.
            bool outside = p[2] == 255 && p[1] == 0, inside = p[0] == 255 && p[1] == 0;
            if (!outside && !inside) continue;
            Lab lab{outside ? 60.0 : 65.0, double(x - w / 2) * 350 / w, double(h / 2 - y) * 350 / h};
            Rgb c = models.LabToRgb(lab);
            // Two parts colour to one part white: a channel of 120 becomes 165.
            if (outside) c = {(2 * c.r + 255) / 3, (2 * c.g + 255) / 3, (2 * c.b + 255) / 3};
            p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
        }
    }
    drawLine(b, w / 2, 0, w / 2, h - 1, black);
    drawLine(b, 0, h / 2, w - 1, h / 2, black);
    return chart;
}

}  // namespace vz
