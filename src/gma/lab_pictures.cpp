/*
 * Packs L*a*b* colours into pixel bytes and unpacks them, and copies or resizes bitmaps pixel by
 * pixel. The copying never interprets the bytes, so it serves encoded pictures and plain RGB ones
 * alike.
 */
#include "gma/lab_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vz {
namespace {

// Clamps before narrowing, so an a* of 140, coded as 268, saturates at 255 instead of wrapping to
// 12.
uint8_t code(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

PixelColour LabPixel(const Lab& lab) { return {code(lab.b + 128), code(lab.a + 128), code(lab.l * 2.55), 0}; }

// Undoes LabPixel up to rounding; values that were clamped there do not come back.
Lab PixelLab(const PixelColour& p) { return {p.blue / 2.55, p.green - 128.0, p.red - 128.0}; }

void DrawBitmap(VzBitmap& target, const VzBitmap& source, int x, int y) {
    for (int sy = 0; sy < source.height; ++sy) {
        const int ty = y + sy;
        // Clipping is done per row and per pixel, so x and y may be negative or lie beyond the
        // target.
        if (ty < 0 || ty >= target.height) continue;
        for (int sx = 0; sx < source.width; ++sx) {
            const int tx = x + sx;
            if (tx >= 0 && tx < target.width) setPixel(target, tx, ty, pixelAt(source, sx, sy));
        }
    }
}

Bitmap StretchBitmap(const VzBitmap& source, int width, int height) {
    Bitmap out(width, height, 24);
    // Each target pixel takes the source pixel at its scaled-down position: halving a width of 4
    // picks columns 0 and 2. Truncation keeps the index below the source size, and the 64-bit
    // product avoids overflow.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setPixel(out.raw(), x, y,
                     pixelAt(source, int(int64_t(x) * source.width / width), int(int64_t(y) * source.height / height)));
    return out;
}

}  // namespace vz
