// What the gamut-mapping tools print: bitmaps in the L*a*b* encoding (blue byte
// L* x 2.55, green a* + 128, red b* + 128, each rounded and clamped), their text
// drawn through a painter the window layer supplies, and copying between bitmaps.
#pragma once

#include <string>
#include <string_view>

#include "colour/cie_lab.h"
#include "platform/bitmap.h"

namespace vz {

PixelColour LabPixel(const Lab& lab);
Lab PixelLab(const PixelColour& pixel);
// White (L* 100, a* 0, b* 0) in the encoding: RGB 128, 128, 255.
inline constexpr PixelColour kLabWhite{128, 128, 255, 0};
inline constexpr PixelColour kLabBlack{128, 128, 0, 0};

// Draws text into a bitmap; the window layer draws with the desktop's fonts.
class TextPainter {
public:
    virtual ~TextPainter() = default;
    // Text with its top left at (x, y), in the named font at `pixelHeight`.
    virtual void drawText(VzBitmap& bitmap, int x, int y, std::string_view text, std::string_view font,
                          int pixelHeight, PixelColour colour) = 0;
    virtual int textWidth(std::string_view text, std::string_view font, int pixelHeight) = 0;
    virtual int textHeight(std::string_view text, std::string_view font, int pixelHeight) = 0;
};

// Copies `source` into `target` with its top left at (x, y), clipped to `target`.
void DrawBitmap(VzBitmap& target, const VzBitmap& source, int x, int y);
// `source` resampled to width x height (nearest pixel).
Bitmap StretchBitmap(const VzBitmap& source, int width, int height);

}  // namespace vz
