// BMP files and the drawing calls: any file decodes or throws BitmapError; a
// decoded bitmap encodes and decodes to the same pixels; drawing anywhere stays
// inside the bitmap.
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "platform/bitmap.h"

namespace {

double readDouble(const uint8_t*& p, const uint8_t* end) {
    double v = 0;
    if (end - p >= 8) {
        std::memcpy(&v, p, 8);
        p += 8;
    }
    return v;
}

int32_t readInt(const uint8_t*& p, const uint8_t* end) {
    int32_t v = 0;
    if (end - p >= 4) {
        std::memcpy(&v, p, 4);
        p += 4;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 0 && data[0] == 0xD7) {
        // Drawing: a small bitmap, then lines, rectangles and a polygon from the input.
        const uint8_t* p = data + 1;
        const uint8_t* end = data + size;
        vz::Bitmap bitmap(17, 9, (size & 1) ? 32 : 24);
        vz::PixelColour colour{1, 2, 3, 4};
        int32_t a = readInt(p, end), b = readInt(p, end), c = readInt(p, end), d = readInt(p, end);
        vz::drawLine(bitmap.raw(), a, b, c, d, colour);
        vz::drawRectangle(bitmap.raw(), a, b, c, d, colour);
        vz::fillRectangle(bitmap.raw(), c, d, a, b, colour);
        std::vector<vz::PolygonPoint> points;
        while (end - p >= 16 && points.size() < 64) {
            double x = readDouble(p, end);
            points.push_back({x, readDouble(p, end)});
        }
        try {
            vz::fillPolygon(bitmap.raw(), points, colour, (size & 2) ? vz::FillRule::nonZero : vz::FillRule::evenOdd);
        } catch (const std::invalid_argument&) {
        }
        return 0;
    }
    vz::Bitmap bitmap;
    try {
        bitmap = vz::decodeBmp({data, size});
    } catch (const vz::BitmapError&) {
        return 0;
    }
    vz::checkBitmap(bitmap.raw());
    std::vector<uint8_t> encoded = vz::encodeBmp(bitmap.raw());
    vz::Bitmap again = vz::decodeBmp(encoded);
    VZ_FUZZ_CHECK(again.width() == bitmap.width() && again.height() == bitmap.height() &&
                  again.bitsPerPixel() == bitmap.bitsPerPixel());
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < bitmap.width(); ++x)
            VZ_FUZZ_CHECK(vz::pixelAt(bitmap.raw(), x, y) == vz::pixelAt(again.raw(), x, y));
    return 0;
}
