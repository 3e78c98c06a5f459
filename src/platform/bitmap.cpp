// Bitmap ownership, BMP file reading and writing, and clipped drawing.
#include "platform/bitmap.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/atomic_file.h"
#include "platform/byte_io.h"

namespace vz {

// ---------------------------------------------------------------- ownership

Bitmap::Bitmap(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (width < 0 || height < 0) throw BitmapError("bitmap size must not be negative");
    if (bitsPerPixel != 24 && bitsPerPixel != 32) throw BitmapError("bitmaps have 24 or 32 bits per pixel");
    bitmap_ = vz_bitmap_create(width, height, bitsPerPixel);
    // If this throws, nothing is left to free: bitmap_ is null, and no destructor runs for an
    // object whose constructor threw.
    if (bitmap_ == nullptr)
        throw BitmapError("cannot make a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels");
}

// Takes the pointer without checking size, depth or stride. From here on the result frees it, so
// the caller must not.
Bitmap Bitmap::adopt(VzBitmap* bitmap) noexcept {
    Bitmap result;
    result.bitmap_ = bitmap;
    return result;
}

// Leaving null in the source keeps its destructor from freeing the bitmap a second time.
Bitmap::Bitmap(Bitmap&& other) noexcept : bitmap_(std::exchange(other.bitmap_, nullptr)) {}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept {
    // Without this test a self-move would free the bitmap and then go on holding the dangling
    // pointer.
    if (this != &other) {
        vz_bitmap_free(bitmap_);
        bitmap_ = std::exchange(other.bitmap_, nullptr);
    }
    return *this;
}

// Also runs with null, after a move or release() and for a default-constructed Bitmap, so it
// relies on vz_bitmap_free accepting null.
Bitmap::~Bitmap() { vz_bitmap_free(bitmap_); }

VzBitmap* Bitmap::release() noexcept { return std::exchange(bitmap_, nullptr); }

void checkBitmap(const VzBitmap& bitmap) {
    if (bitmap.width < 0 || bitmap.height < 0) throw BitmapError("bitmap with a negative size");
    if (bitmap.bitsPerPixel != 24 && bitmap.bitsPerPixel != 32)
        throw BitmapError("bitmap with " + std::to_string(bitmap.bitsPerPixel) + " bits per pixel");
    // The product is formed in 64 bits so that a huge width cannot wrap and pass. A width of 10 at
    // 24 bits needs a stride of at least 30; a negative stride fails too, since the width is known
    // not to be negative by now.
    if (static_cast<int64_t>(bitmap.stride) < static_cast<int64_t>(bitmap.width) * (bitmap.bitsPerPixel / 8))
        throw BitmapError("bitmap rows are shorter than its width");
    if (bitmap.pixels == nullptr && bitmap.width > 0 && bitmap.height > 0)
        throw BitmapError("bitmap without pixels");
}

namespace {

// Widening y before the multiplication matters: 30000 rows of 90000 bytes give 2.7e9, more than an
// int32_t holds. There is no bounds check here or in putPixel; callers must have clipped x and y.
inline uint8_t* pixelAddress(VzBitmap& bitmap, int32_t x, int32_t y) {
    return bitmap.pixels + static_cast<std::ptrdiff_t>(y) * bitmap.stride +
           static_cast<std::ptrdiff_t>(x) * (bitmap.bitsPerPixel / 8);
}

inline void putPixel(VzBitmap& bitmap, int32_t x, int32_t y, PixelColour colour) {
    uint8_t* p = pixelAddress(bitmap, x, y);
    // Pixels lie in memory as blue, green, red, the order BMP files use as well, which lets
    // decodeBmp and encodeBmp copy whole rows.
    p[0] = colour.blue;
    p[1] = colour.green;
    p[2] = colour.red;
    if (bitmap.bitsPerPixel == 32) p[3] = colour.spare;
}

// Fills x0..x1-1 of row y; the caller has clipped.
void fillSpan(VzBitmap& bitmap, int32_t y, int32_t x0, int32_t x1, PixelColour colour) {
    for (int32_t x = x0; x < x1; ++x) putPixel(bitmap, x, y, colour);
}

}  // namespace

PixelColour pixelAt(const VzBitmap& bitmap, int32_t x, int32_t y) {
    const uint8_t* p = bitmap.pixels + static_cast<std::ptrdiff_t>(y) * bitmap.stride +
                       static_cast<std::ptrdiff_t>(x) * (bitmap.bitsPerPixel / 8);
    // A 24-bit pixel comes back with spare 0, so it never compares equal to a colour that was
    // drawn with another spare value.
    return {p[2], p[1], p[0], bitmap.bitsPerPixel == 32 ? p[3] : uint8_t(0)};
}

void setPixel(VzBitmap& bitmap, int32_t x, int32_t y, PixelColour colour) {
    if (x >= 0 && y >= 0 && x < bitmap.width && y < bitmap.height) putPixel(bitmap, x, y, colour);
}

void fillBitmap(VzBitmap& bitmap, PixelColour colour) {
    for (int32_t y = 0; y < bitmap.height; ++y) fillSpan(bitmap, y, 0, bitmap.width, colour);
}

// ---------------------------------------------------------------- BMP files

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;  // BITMAPINFOHEADER
constexpr int kMaskOffset = kFileHeaderSize + kInfoHeaderSize;  // masks follow the 40 bytes
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
// Also keeps the size arithmetic harmless: at 32 bits per pixel a row has at most 2^22 bytes and
// the whole picture 2^42, far inside int64_t.
constexpr int64_t kMaxSide = 1 << 20;  // far beyond any picture the system makes

// Field offsets within the file (file header + BITMAPINFOHEADER).
constexpr int kOffBits = 10, kBiSize = 14, kBiWidth = 18, kBiHeight = 22, kBiPlanes = 26, kBiBitCount = 28,
              kBiCompression = 30, kBiSizeImage = 34, kBiXPelsPerMeter = 38, kBiYPelsPerMeter = 42,
              kBiClrUsed = 46, kBiClrImportant = 50;
static_assert(kBiClrImportant + 4 == kFileHeaderSize + kInfoHeaderSize);

inline uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Rows in a BMP file are padded to a multiple of 4 bytes. Width 3 at 24 bits: (72 + 31) / 32 = 3,
// times 4 gives 12 bytes for 9 bytes of pixels.
int64_t fileStride(int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// One channel of a BI_BITFIELDS pixel, scaled to 0..255.
struct ChannelMask {
    uint32_t mask = 0;
    int shift = 0;
    // 0 marks a channel the file does not have; extract() then yields 0 for every pixel.
    int bits = 0;

    static ChannelMask make(uint32_t mask, bool required, const char* name) {
        ChannelMask result;
        if (mask == 0) {
            if (required) throw BitmapError(std::string("BMP file: empty ") + name + " mask");
            return result;
        }
        result.mask = mask;
        result.shift = std::countr_zero(mask);
        result.bits = std::popcount(mask);
        // Shifted down, a contiguous mask is a plain run of ones: 0xF800 has shift 11 and 5 bits
        // and gives 0x1F, which matches. 0x0500 gives 5 where 2 bits would need 3, so it is
        // refused. The full 32-bit mask is handled apart because shifting a 32-bit value by 32 is
        // undefined.
        if ((mask >> result.shift) != (result.bits == 32 ? ~0u : (1u << result.bits) - 1))
            throw BitmapError(std::string("BMP file: the ") + name + " mask is not contiguous");
        return result;
    }

    uint8_t extract(uint32_t pixel) const {
        if (bits == 0) return 0;
        uint32_t value = (pixel & mask) >> shift;
        // Wide channels keep their top 8 bits: 1023 in a 10-bit channel becomes 255.
        if (bits >= 8) return uint8_t(value >> (bits - 8));
        uint32_t top = (1u << bits) - 1;
        // Narrow channels are scaled with rounding so that the largest value reaches 255. With 5
        // bits top is 31, and 16 becomes (4080 + 15) / 31 = 132.
        return uint8_t((value * 255 + top / 2) / top);
    }
};

}  // namespace

// Every read from the file follows a size check that covers it, and the bitmap is allocated only
// once the pixel bytes are known to be there, so a tiny file that announces a huge picture fails
// before it costs memory. Keep that order when adding fields.
Bitmap decodeBmp(std::span<const uint8_t> file) {
    const uint8_t* f = file.data();
    const int64_t size = static_cast<int64_t>(file.size());
    if (size < kFileHeaderSize + kInfoHeaderSize) throw BitmapError("BMP file: too short for its header");
    if (f[0] != 'B' || f[1] != 'M') throw BitmapError("not a BMP file");

    const uint32_t headerSize = readU32(f + kBiSize);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        throw BitmapError("BMP file: unsupported header of " + std::to_string(headerSize) + " bytes");
    if (size < kFileHeaderSize + int64_t(headerSize)) throw BitmapError("BMP file: header cut short");

    const int64_t width = readI32(f + kBiWidth);
    // Held in 64 bits because the smallest int32_t has no positive counterpart in 32 bits and is
    // negated below.
    const int64_t signedHeight = readI32(f + kBiHeight);
    const bool topDown = signedHeight < 0;
    const int64_t height = topDown ? -signedHeight : signedHeight;
    if (readU16(f + kBiPlanes) != 1) throw BitmapError("BMP file: plane count is not 1");
    const int bitsPerPixel = readU16(f + kBiBitCount);
    const uint32_t compression = readU32(f + kBiCompression);
    if (width <= 0 || height <= 0) throw BitmapError("BMP file: empty or negative picture size");
    if (width > kMaxSide || height > kMaxSide)
        throw BitmapError("BMP file: picture size " + std::to_string(width) + " x " + std::to_string(height) +
                          " is out of range");
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        throw BitmapError("BMP file: " + std::to_string(bitsPerPixel) + " bits per pixel are not supported");
    const bool bitfields = compression == kBiBitfields;
    if (!(compression == kBiRgb || (bitfields && bitsPerPixel == 32)))
        throw BitmapError("BMP file: compression " + std::to_string(compression) + " is not supported");

    int64_t headerEnd = kFileHeaderSize + headerSize;
    ChannelMask red, green, blue, alpha;
    if (bitfields) {
        // With the 40-byte header the three masks follow it; the longer headers carry
        // them at the same place, and from 56 bytes on an alpha mask as well.
        if (headerSize == 40) headerEnd += 12;
        // Matters for the 40-byte header, whose masks end at byte 66. The longer headers were
        // already checked in full, which for 56 bytes and more includes the alpha mask at bytes 66
        // to 69.
        if (size < kMaskOffset + 12) throw BitmapError("BMP file: colour masks cut short");
        red = ChannelMask::make(readU32(f + kMaskOffset), true, "red");
        green = ChannelMask::make(readU32(f + kMaskOffset + 4), true, "green");
        blue = ChannelMask::make(readU32(f + kMaskOffset + 8), true, "blue");
        if (headerSize >= 56) alpha = ChannelMask::make(readU32(f + kMaskOffset + 12), false, "alpha");
    }

    // Read as unsigned into 64 bits, so it cannot turn negative. A gap between the headers and the
    // pixels is accepted and skipped.
    const int64_t offset = readU32(f + kOffBits);
    if (offset < headerEnd || offset > size) throw BitmapError("BMP file: pixel data offset is broken");
    const int64_t stride = fileStride(width, bitsPerPixel);
    // The check below divides instead of multiplying. A 24-bit picture of 3 x 2 has stride 12 and
    // 9 row bytes, so it needs 21 bytes: (21 - 9) / 12 = 1 passes, while 20 bytes give 0 and fail.
    // Its second half is needed for a single row, where a small negative difference divides to 0
    // and would pass.
    const int64_t rowBytes = width * (bitsPerPixel / 8);
    // The last row's padding may be missing; its pixels may not.
    if ((size - offset - rowBytes) / stride < height - 1 || size - offset < rowBytes)
        throw BitmapError("BMP file: pixel data cut short (" + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels announced)");

    Bitmap bitmap(int32_t(width), int32_t(height), bitsPerPixel);
    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up files begin with the lowest row: with height 3, y = 0 reads file row 2. The
        // bitmap itself always gets its top row first.
        const uint8_t* source = f + offset + (topDown ? y : height - 1 - y) * stride;
        uint8_t* target = bitmap.row(int32_t(y));
        if (!bitfields) {
            // Copies pixels only, since the bitmap's stride need not equal the file's. In a 32-bit
            // file the fourth byte is carried over as it stands.
            std::memcpy(target, source, size_t(rowBytes));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            const uint32_t pixel = readU32(source + 4 * x);
            target[4 * x] = blue.extract(pixel);
            target[4 * x + 1] = green.extract(pixel);
            target[4 * x + 2] = red.extract(pixel);
            target[4 * x + 3] = alpha.extract(pixel);
        }
    }
    return bitmap;
}

Bitmap readBmp(const std::filesystem::path& path) {
    // Only regular files: a pipe or a device could block or never end.
    std::error_code error;
    // With the error_code form a missing or unreachable path does not throw here; it passes both
    // tests and is reported when the open fails.
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status)) throw BitmapError(path.string() + " is a folder, not a BMP file");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw BitmapError(path.string() + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw BitmapError("cannot open " + path.string() + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw BitmapError("cannot read " + path.string());
    try {
        return decodeBmp(bytes);
    } catch (const BitmapError& e) {
        // Thrown again only to put the path in front, as decodeBmp knows nothing of files.
        throw BitmapError(path.string() + ": " + e.what());
    }
}

std::vector<uint8_t> encodeBmp(const VzBitmap& bitmap) {
    checkBitmap(bitmap);
    if (bitmap.width == 0 || bitmap.height == 0) throw BitmapError("an empty bitmap cannot be stored as BMP");
    const int64_t stride = fileStride(bitmap.width, bitmap.bitsPerPixel);
    const int64_t rowBytes = int64_t(bitmap.width) * (bitmap.bitsPerPixel / 8);
    const int64_t imageSize = stride * bitmap.height;
    const int64_t fileSize = kFileHeaderSize + kInfoHeaderSize + imageSize;
    // Both sizes go into 32-bit fields, so this must come before the narrowing casts below.
    if (fileSize > UINT32_MAX) throw BitmapError("bitmap too large for a BMP file");

    // The zero fill is relied upon: the reserved header bytes, the high bytes of the two 16-bit
    // fields and the row padding are not written later.
    std::vector<uint8_t> file(size_t(fileSize), 0);
    uint8_t* f = file.data();
    f[0] = 'B';
    f[1] = 'M';
    writeU32(f + 2, uint32_t(fileSize));
    writeU32(f + kOffBits, kFileHeaderSize + kInfoHeaderSize);
    writeU32(f + kBiSize, kInfoHeaderSize);
    writeI32(f + kBiWidth, bitmap.width);
    writeI32(f + kBiHeight, bitmap.height);  // positive: bottom-up rows
    // One byte is enough for each of these 16-bit fields, as 1, 24 and 32 all fit in the low one.
    f[kBiPlanes] = 1;
    f[kBiBitCount] = uint8_t(bitmap.bitsPerPixel);
    writeU32(f + kBiCompression, kBiRgb);
    writeU32(f + kBiSizeImage, uint32_t(imageSize));
    writeI32(f + kBiXPelsPerMeter, 3780);  // 96 dots per inch
    writeI32(f + kBiYPelsPerMeter, 3780);
    writeU32(f + kBiClrUsed, 0);
    writeU32(f + kBiClrImportant, 0);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* source = bitmap.pixels + std::ptrdiff_t(y) * bitmap.stride;
        // Row 0 goes to the end of the file. Only rowBytes are copied, so whatever lies in the
        // source's own padding stays out of the file.
        std::memcpy(f + kFileHeaderSize + kInfoHeaderSize + (bitmap.height - 1 - y) * stride, source,
                    size_t(rowBytes));
    }
    return file;
}

void writeBmp(const std::filesystem::path& path, const VzBitmap& bitmap) {
    // encodeBmp runs before the write begins, so a bitmap it refuses leaves an existing file
    // untouched.
    writeFileAtomically(path, encodeBmp(bitmap));
}

// ---------------------------------------------------------------- drawing

void drawLine(VzBitmap& bitmap, int32_t x0, int32_t y0, int32_t x1, int32_t y1, PixelColour colour) {
    // Bresenham's pixels in closed form: along the longer axis one pixel per step, the
    // other coordinate rounded to the nearest (halves towards the start). Computing
    // each pixel directly lets the walk cover only the visible part of the longer
    // axis, so a line from far outside costs no more than one across the bitmap.
    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    // On an exact diagonal x counts as the longer axis. From here on major and minor stand for the
    // two axes, and putPixel swaps them back at the end.
    const bool xMajor = adx >= ady;
    const int64_t major0 = xMajor ? x0 : y0, major1 = xMajor ? x1 : y1;
    const int64_t minor0 = xMajor ? y0 : x0;
    const int64_t majorSize = xMajor ? bitmap.width : bitmap.height;
    const int64_t minorSize = xMajor ? bitmap.height : bitmap.width;
    const int64_t longer = xMajor ? adx : ady, shorter = xMajor ? ady : adx;
    const int64_t majorStep = major1 >= major0 ? 1 : -1;
    const int64_t minorStep = (xMajor ? dy : dx) >= 0 ? 1 : -1;

    // Only the range walked is clipped. The steps are still counted from the true start, so
    // clipping does not shift any pixel.
    const int64_t first = std::max<int64_t>(std::min(major0, major1), 0);
    const int64_t last = std::min<int64_t>(std::max(major0, major1), majorSize - 1);
    for (int64_t major = first; major <= last; ++major) {
        // 128 bits, because the differences can approach 2^32 and twice their product would
        // overflow int64_t. From (0,0) to (4,2), steps 1 to 4 give 7/8, 11/8, 15/8 and 19/8, that
        // is offsets 0, 1, 1 and 2. A single point has longer == 0 and must not reach the
        // division.
        const __int128 t = (major - major0) * majorStep;  // steps from the start, 0..longer
        const int64_t offset =
            longer == 0 ? 0 : int64_t((2 * __int128(shorter) * t + longer - 1) / (2 * __int128(longer)));
        const int64_t minor = minor0 + minorStep * offset;
        // Goes on instead of stopping, since a line that starts above or beside the bitmap may
        // still enter it.
        if (minor < 0 || minor >= minorSize) continue;
        if (xMajor)
            putPixel(bitmap, int32_t(major), int32_t(minor), colour);
        else
            putPixel(bitmap, int32_t(minor), int32_t(major), colour);
    }
}

namespace {

struct ClippedRect {
    int32_t left, top, right, bottom;  // right and bottom exclusive
    bool empty() const { return left >= right || top >= bottom; }
};

// The far edges are summed in 64 bits, as left + width can pass INT32_MAX. Width and height must
// be positive, or the casts back could lose range. With a bitmap 100 wide, left -5 and width 10
// give 0..5; left 200 gives 200..100, which empty() reports.
ClippedRect clipRect(const VzBitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height) {
    const int64_t right = int64_t(left) + width, bottom = int64_t(top) + height;
    return {int32_t(std::max<int64_t>(left, 0)), int32_t(std::max<int64_t>(top, 0)),
            int32_t(std::min<int64_t>(right, bitmap.width)), int32_t(std::min<int64_t>(bottom, bitmap.height))};
}

}  // namespace

void fillRectangle(VzBitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height,
                   PixelColour colour) {
    if (width <= 0 || height <= 0) return;
    const ClippedRect r = clipRect(bitmap, left, top, width, height);
    if (r.empty()) return;
    for (int32_t y = r.top; y < r.bottom; ++y) fillSpan(bitmap, y, r.left, r.right, colour);
}

void drawRectangle(VzBitmap& bitmap, int32_t left, int32_t top, int32_t width, int32_t height,
                   PixelColour colour) {
    if (width <= 0 || height <= 0) return;
    const int64_t right = int64_t(left) + width - 1, bottom = int64_t(top) + height - 1;
    // An edge clamped to INT32_MAX still draws nothing, because the last column or row of a bitmap
    // is at most INT32_MAX - 1.
    auto clampToInt = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // Four edges as one-pixel rectangles; the vertical ones skip the corners.
    fillRectangle(bitmap, left, top, width, 1, colour);
    if (height > 1) fillRectangle(bitmap, left, clampToInt(bottom), width, 1, colour);
    // The tests on height and width keep each pixel from being drawn twice when edges coincide. A
    // 4 x 3 outline takes 4 + 4 pixels for top and bottom and 1 + 1 for the sides.
    if (height > 2) {
        fillRectangle(bitmap, left, clampToInt(int64_t(top) + 1), 1, height - 2, colour);
        if (width > 1) fillRectangle(bitmap, clampToInt(right), clampToInt(int64_t(top) + 1), 1, height - 2, colour);
    }
}

void fillPolygon(VzBitmap& bitmap, std::span<const PolygonPoint> points, PixelColour colour, FillRule rule) {
    // Coordinates up to 1e15 keep every product below finite limits, so no crossing
    // can come out as infinity or NaN.
    constexpr double kLimit = 1e15;
    double minY = kLimit, maxY = -kLimit;
    for (const PolygonPoint& p : points) {
        // Written as a negated <= so that NaN, which fails every comparison, is refused too. It
        // runs over all points before anything is drawn, and before the test for fewer than 3
        // points.
        if (!(std::fabs(p.x) <= kLimit && std::fabs(p.y) <= kLimit))
            throw std::invalid_argument("polygon point is not a number within the drawable range");
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (points.size() < 3 || bitmap.width == 0) return;

    struct Crossing {
        double x;
        int direction;
    };
    std::vector<Crossing> crossings;
    crossings.reserve(points.size());
    // Rows whose centre line can meet the polygon.
    const double firstRow = std::max(0.0, std::ceil(minY - 0.5));
    const double lastRow = std::min(double(bitmap.height) - 1, std::floor(maxY - 0.5) + 1);
    for (double row = firstRow; row <= lastRow; ++row) {
        const int32_t y = int32_t(row);
        const double centre = row + 0.5;
        crossings.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const PolygonPoint& a = points[i];
            const PolygonPoint& b = points[(i + 1) % points.size()];
            // Half-open in y, so a vertex on the centre line counts once.
            const bool down = a.y <= centre && centre < b.y;
            const bool up = b.y <= centre && centre < a.y;
            // Horizontal edges are neither down nor up and drop out here, which also keeps b.y -
            // a.y below from being zero.
            if (!down && !up) continue;
            crossings.push_back({a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y), down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
        auto fill = [&](double from, double to) {
            // pixels whose centre x + 0.5 lies in [from, to)
            const double x0 = std::max(0.0, std::ceil(from - 0.5));
            const double x1 = std::min(double(bitmap.width), std::ceil(to - 0.5));
            if (x0 < x1) fillSpan(bitmap, y, int32_t(x0), int32_t(x1), colour);
        };
        if (rule == FillRule::evenOdd) {
            // A closed outline crosses a row's centre line an even number of times, so the sorted
            // crossings pair up as entry and exit.
            for (size_t i = 0; i + 1 < crossings.size(); i += 2) fill(crossings[i].x, crossings[i + 1].x);
        } else {
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                // The sum tells how often the outline surrounds the stretch up to the next
                // crossing. Two nested squares drawn the same way round give 1, 2, 1 and are
                // filled throughout, where evenOdd leaves the inner one open.
                winding += crossings[i].direction;
                if (winding != 0) fill(crossings[i].x, crossings[i + 1].x);
            }
        }
    }
}

}  // namespace vz
