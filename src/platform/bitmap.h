// Bitmaps in the form host and plug-in share (VzBitmap): an owner for them, BMP
// files for the pictures the system stores, and the simple drawing its pictures need.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/error.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

class BitmapError : public vz::Error {
public:
    explicit BitmapError(const std::string& message) : vz::Error(vz::ErrorKind::Invalid, message) {}
};

// A colour to draw with. `spare` is the fourth byte of a 32-bit pixel (alpha, or
// the fourth channel of an ink picture); 24-bit bitmaps ignore it.
struct PixelColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t spare = 0;
    bool operator==(const PixelColour&) const = default;
};

// Owns one VzBitmap made with vz_bitmap_create and frees it with vz_bitmap_free.
// A default-constructed Bitmap holds nothing. 0 x 0 and 0 x n bitmaps are allowed.
class Bitmap {
public:
    Bitmap() = default;
    // Throws BitmapError for a negative size, a depth other than 24 or 32, a size
    // the bitmap form cannot hold, or when memory is short.
    Bitmap(int32_t width, int32_t height, int32_t bitsPerPixel = 24);
    // Takes over a bitmap made with vz_bitmap_create (nullptr gives an empty Bitmap).
    static Bitmap adopt(VzBitmap* bitmap) noexcept;

    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap();

    explicit operator bool() const { return bitmap_ != nullptr; }
    VzBitmap& raw() { return *bitmap_; }
    const VzBitmap& raw() const { return *bitmap_; }
    // Hands the bitmap over; the caller frees it with vz_bitmap_free.
    VzBitmap* release() noexcept;

    int32_t width() const { return bitmap_ ? bitmap_->width : 0; }
    int32_t height() const { return bitmap_ ? bitmap_->height : 0; }
    int32_t bitsPerPixel() const { return bitmap_ ? bitmap_->bitsPerPixel : 0; }
    int32_t stride() const { return bitmap_ ? bitmap_->stride : 0; }
    uint8_t* row(int32_t y) { return bitmap_->pixels + static_cast<std::ptrdiff_t>(y) * bitmap_->stride; }
    const uint8_t* row(int32_t y) const {
        return bitmap_->pixels + static_cast<std::ptrdiff_t>(y) * bitmap_->stride;
    }

private:
    VzBitmap* bitmap_ = nullptr;
};

// Throws BitmapError unless `bitmap` is a consistent 24- or 32-bit bitmap: sizes not
// negative, a stride that holds a row, pixels present when there is anything to hold.
// Used on bitmaps that come from outside before their bytes are touched.
void checkBitmap(const VzBitmap& bitmap);

PixelColour pixelAt(const VzBitmap& bitmap, int32_t x, int32_t y);  // x, y must lie inside
void setPixel(VzBitmap& bitmap, int32_t x, int32_t y, PixelColour colour);  // outside: nothing
void fillBitmap(VzBitmap& bitmap, PixelColour colour);

// BMP files: BITMAPINFOHEADER (and its longer successors), bottom-up or top-down
// rows, 24-bit or 32-bit BI_RGB, and 32-bit BI_BITFIELDS with any contiguous masks.
// A 24-bit file gives a 24-bit bitmap, a 32-bit file a 32-bit one (BI_BITFIELDS
// channels scaled to 8 bits; the fourth byte is 0 when the file has no alpha mask).
// Anything else, a broken header, a 0 x 0 or absurd size, or missing pixel bytes
// throws BitmapError.
Bitmap decodeBmp(std::span<const uint8_t> file);
// Also BitmapError for a file that cannot be read or is not a regular file.
Bitmap readBmp(const std::filesystem::path& path);

// Writes a bottom-up BI_RGB file of the bitmap's own depth. A bitmap without pixels
// (no width or no height) cannot be stored as BMP and throws BitmapError.
std::vector<uint8_t> encodeBmp(const VzBitmap& bitmap);
void writeBmp(const std::filesystem::path& path, const VzBitmap& bitmap);  // atomically

// Drawing, everything clipped to the bitmap; coordinates may lie anywhere.
// A line covers both end points (Bresenham: one pixel per step of the longer axis).
void drawLine(VzBitmap& bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1, PixelColour colour);
// Rectangles cover the pixels left..left+width-1, top..top+height-1; the outline is the
// one-pixel border of that area. A width or height of 0 or less draws nothing.
void drawRectangle(VzBitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height,
                   PixelColour colour);
void fillRectangle(VzBitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height,
                   PixelColour colour);

struct PolygonPoint {
    double x = 0;
    double y = 0;
};
enum class FillRule { evenOdd, nonZero };
// Fills the pixels whose centres (x + 0.5, y + 0.5) lie inside the polygon (closed
// automatically) by the chosen rule. A point that is not a number within +-1e15
// throws std::invalid_argument.
void fillPolygon(VzBitmap& bitmap, std::span<const PolygonPoint> points, PixelColour colour,
                 FillRule rule = FillRule::evenOdd);

}  // namespace vz
