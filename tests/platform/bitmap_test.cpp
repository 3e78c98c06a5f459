// Bitmaps: BMP files written and read back, hand-made files, broken files, and
// drawing clipped at the bitmap's edges.
#include "platform/bitmap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_io.h"

namespace vz {
namespace {

// The channels all differ, so a pixel written with two of them swapped reads as '.' in picture().
// The spare value 40 takes no part there and is checked on its own in the test with extreme
// coordinates.
constexpr PixelColour kInk{10, 20, 30, 40};

// The bitmap as rows of '#' (pixel of kInk's red, green, blue) and '.'.
std::vector<std::string> picture(const VzBitmap& bitmap) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        std::string row;
        for (int32_t x = 0; x < bitmap.width; ++x) {
            const PixelColour c = pixelAt(bitmap, x, y);
            // The spare channel is left out of the comparison because a 24-bit pixel has three
            // bytes and no room for it.
            row += c.red == kInk.red && c.green == kInk.green && c.blue == kInk.blue ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// The window of a larger canvas, for comparing clipped drawing with unclipped drawing.
std::vector<std::string> window(const VzBitmap& canvas, int32_t left, int32_t top, int32_t width, int32_t height) {
    // The whole canvas is turned into text first and then cut. The window must lie inside the
    // canvas: the row index is not checked, and substr throws when left is past the end of a row.
    std::vector<std::string> all = picture(canvas), rows;
    for (int32_t y = top; y < top + height; ++y) rows.push_back(all[size_t(y)].substr(size_t(left), size_t(width)));
    return rows;
}

// A BMP file made byte by byte: 14-byte file header, 40-byte info header, optional
// masks, then the rows as given.
std::vector<uint8_t> handMadeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                                 const std::vector<uint32_t>& masks, const std::vector<uint8_t>& rows) {
    // The pixel rows start after both headers and the masks: 14 + 40 = 54 without masks, 54 + 3 *
    // 4 = 66 with three.
    const uint32_t offset = 54 + uint32_t(masks.size()) * 4;
    // Starting from zeros lets the header fields that are not set below read as 0.
    std::vector<uint8_t> f(offset, 0);
    f[0] = 'B';
    f[1] = 'M';
    // The size field follows the rows as given, so it matches the real length even when the rows
    // are too short for the width and height.
    writeU32(&f[2], offset + uint32_t(rows.size()));
    writeU32(&f[10], offset);
    writeU32(&f[14], 40);
    writeI32(&f[18], width);
    // Written signed, because a negative height marks rows stored from the top down. Neither
    // dimension is compared with the rows, which is how the tests build files that contradict
    // themselves.
    writeI32(&f[22], height);
    // Planes and bits per pixel are 16-bit fields; setting the low byte is enough, as the high
    // byte is already 0 and the values used are at most 32.
    f[26] = 1;
    f[28] = uint8_t(bits);
    writeU32(&f[30], compression);
    // The masks follow the info header directly, at bytes 54, 58 and 62.
    for (size_t i = 0; i < masks.size(); ++i) writeU32(&f[54 + 4 * i], masks[i]);
    f.insert(f.end(), rows.begin(), rows.end());
    return f;
}

// The process id in the name keeps test programs running at the same time apart. Two objects in
// one process would share the folder, and the first to go would delete it for both, so a test
// holds one at a time. The destructor also runs when a failed ASSERT leaves the test early.
struct TempFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vz_bitmap_test_" + std::to_string(::getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

TEST(BitmapTest, OwnerMovesAndFrees) {
    Bitmap a(3, 2, 32);
    // 3 pixels of 4 bytes make 12, already a multiple of four, so there is no padding.
    EXPECT_EQ(a.stride(), 12);
    Bitmap b = std::move(a);
    // Moving hands the pixels over: the source tests as false afterwards and the target keeps the
    // size.
    EXPECT_FALSE(a);
    ASSERT_TRUE(b);
    EXPECT_EQ(b.width(), 3);
    // A bitmap without pixels may be constructed; encodeBmp is what refuses it, as the round-trip
    // test shows.
    Bitmap empty(0, 0);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_THROW(Bitmap(-1, 2), BitmapError);
    EXPECT_THROW(Bitmap(2, 2, 16), BitmapError);
    // 2^60 pixels: the byte count does not fit in 32 bits and could not be allocated. The failure
    // has to arrive as BitmapError, not as a wrapped small size or std::bad_alloc.
    EXPECT_THROW(Bitmap(1 << 30, 1 << 30), BitmapError);
}

TEST(BitmapTest, RoundTripThroughFileKeepsEveryByte) {
    TempFolder folder;
    // Widths 1, 3 and 5 exercise every amount of row padding in 24-bit files.
    for (int32_t bits : {24, 32}) {
        for (int32_t width : {1, 3, 5}) {
            Bitmap bitmap(width, 3, bits);
            // The channels follow different formulas, so swapped channels, rows or columns show
            // up. Blue alone tells the pixels apart: x stays below 7, so x + 7 * y does not
            // repeat.
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < width; ++x)
                    setPixel(bitmap.raw(), x, y, {uint8_t(x * 40 + y), uint8_t(200 - y * 30), uint8_t(x + 7 * y), uint8_t(x ^ y)});
            const auto path = folder.path / ("picture_" + std::to_string(bits) + "_" + std::to_string(width) + ".bmp");
            writeBmp(path, bitmap.raw());
            // Rows are rounded up to whole 32-bit words. Width 3 at 24 bits: (72 + 31) / 32 = 3
            // words = 12 bytes, 9 of pixels and 3 of padding, so the file has 54 + 3 * 12 = 90
            // bytes.
            EXPECT_EQ(std::filesystem::file_size(path), 54u + 3u * ((width * bits + 31) / 32 * 4));
            const Bitmap back = readBmp(path);
            // ASSERT rather than EXPECT, so that a wrong size ends the test before the loops read
            // pixels outside the bitmap.
            ASSERT_EQ(back.width(), width);
            ASSERT_EQ(back.height(), 3);
            ASSERT_EQ(back.bitsPerPixel(), bits);
            // Both sides are read through pixelAt, so the spare value needs no special case for
            // 24-bit bitmaps, which cannot hold it.
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < width; ++x)
                    EXPECT_EQ(pixelAt(back.raw(), x, y), pixelAt(bitmap.raw(), x, y)) << bits << " " << x << "," << y;
        }
    }
    EXPECT_THROW(encodeBmp(Bitmap(0, 4).raw()), BitmapError);
}

// Four files hold the same picture in different row orders and pixel layouts, and one set of
// checks covers them. Whatever the order in the file, row 0 of the decoded bitmap is the top row.
TEST(BitmapTest, ReadsHandMadeFilesInEveryRowOrderAndLayout) {
    // 2 x 2 pixels: red, green on the top row; blue, white on the bottom row.
    // Bottom-up 24-bit: the bottom row comes first, each row padded to 8 bytes.
    const std::vector<uint8_t> bottomUp = {255, 0, 0, 255, 255, 255, 0, 0,  // blue, white
                                           0, 0, 255, 0, 255, 0, 0, 0};     // red, green
    // The two rows of bottomUp exchanged; its file has height -2. Pixels are stored blue, green,
    // red, so 0, 0, 255 is red.
    const std::vector<uint8_t> topDown = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    // 32-bit with masks that put red in the top byte: R G B X from the high byte down;
    // and 5-bit channels (x1r5g5b5 kept in 32 bits), where full scale must read as 255.
    auto pixels32 = [](std::initializer_list<uint32_t> values) {
        std::vector<uint8_t> bytes(values.size() * 4);
        size_t at = 0;
        for (uint32_t v : values) writeU32(&bytes[4 * at++], v);
        return bytes;
    };
    // Blue and white come first because this file is bottom-up. The low byte X belongs to no mask.
    const std::vector<uint8_t> masked = pixels32({0x0000FF00u, 0xFFFFFF00u, 0xFF000000u, 0x00FF0000u});
    // Blue 0x1F is 31, the largest 5-bit value, and has to become 255. Shifting it left by three
    // bits would give 248, so the channel must be scaled.
    const std::vector<uint8_t> fiveBit = pixels32({0x001Fu, 0x7FFFu, 0x7C00u, 0x03E0u});

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int32_t bits;
    } cases[] = {
        {"bottom-up 24", handMadeBmp(2, 2, 24, 0, {}, bottomUp), 24},
        {"top-down 24", handMadeBmp(2, -2, 24, 0, {}, topDown), 24},
        {"bitfields RGBX", handMadeBmp(2, 2, 32, 3, {0xFF000000u, 0x00FF0000u, 0x0000FF00u}, masked), 32},
        {"bitfields 5 bits", handMadeBmp(2, 2, 32, 3, {0x7C00u, 0x03E0u, 0x001Fu}, fiveBit), 32},
    };
    const PixelColour red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap bitmap = decodeBmp(c.file);
        ASSERT_EQ(bitmap.width(), 2);
        // The top-down file has -2 in its header, yet the bitmap's height is positive: the sign
        // tells the row order and is not part of the size.
        ASSERT_EQ(bitmap.height(), 2);
        EXPECT_EQ(bitmap.bitsPerPixel(), c.bits);
        EXPECT_EQ(pixelAt(bitmap.raw(), 0, 0), red);
        EXPECT_EQ(pixelAt(bitmap.raw(), 1, 0), green);
        EXPECT_EQ(pixelAt(bitmap.raw(), 0, 1), blue);
        EXPECT_EQ(pixelAt(bitmap.raw(), 1, 1), white);
    }
}

TEST(BitmapTest, RejectsBrokenFilesWithAnError) {
    // 16 bytes are exactly what 2 x 2 pixels need, at 24 bits (two rows of 6 + 2 padding) and at
    // 32 bits (two rows of 8). A case therefore fails for the reason in its name and not for
    // missing data.
    const std::vector<uint8_t> pixels(16, 0);
    auto good = [&] { return handMadeBmp(2, 2, 24, 0, {}, pixels); };
    // Applies one change to a fresh copy of the good file, so the cases do not affect one another.
    auto with = [&](auto change) {
        std::vector<uint8_t> f = good();
        change(f);
        return f;
    };
    // INT32_MIN has no positive counterpart in 32 bits, so its sign cannot simply be flipped.
    // 100000 x 3 pixels need 900000 bytes where 16 are given. Cutting the bitfields file to 58
    // bytes leaves room for one mask out of three. The split mask 0xF00F has a gap between its
    // bits. "One byte short" drops three bytes because the last two are padding, and the third is
    // the first that belongs to a pixel.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"empty", {}},
        {"magic only", {'B', 'M'}},
        {"wrong magic", with([](auto& f) { f[0] = 'X'; })},
        {"core header", with([](auto& f) { writeU32(&f[14], 12); })},
        {"header longer than file", with([](auto& f) { writeU32(&f[14], 124); })},
        {"zero width", handMadeBmp(0, 2, 24, 0, {}, pixels)},
        {"zero height", handMadeBmp(2, 0, 24, 0, {}, pixels)},
        {"0 x 0", handMadeBmp(0, 0, 24, 0, {}, {})},
        {"negative width", handMadeBmp(-2, 2, 24, 0, {}, pixels)},
        {"most negative height", handMadeBmp(2, INT32_MIN, 24, 0, {}, pixels)},
        {"absurd size", handMadeBmp(1 << 30, 1 << 30, 24, 0, {}, pixels)},
        {"wide but short data", handMadeBmp(100000, 3, 24, 0, {}, pixels)},
        {"two planes", with([](auto& f) { f[26] = 2; })},
        {"8 bits", handMadeBmp(2, 2, 8, 0, {}, pixels)},
        {"16 bits", handMadeBmp(2, 2, 16, 0, {}, pixels)},
        {"run-length", handMadeBmp(2, 2, 24, 1, {}, pixels)},
        {"bitfields at 24 bits", handMadeBmp(2, 2, 24, 3, {0xFF0000u, 0xFF00u, 0xFFu}, pixels)},
        {"bitfields without masks", with([](auto& f) { f[28] = 32; writeU32(&f[30], 3); f.resize(58); })},
        {"empty mask", handMadeBmp(2, 2, 32, 3, {0xFF0000u, 0u, 0xFFu}, pixels)},
        {"split mask", handMadeBmp(2, 2, 32, 3, {0xFF0000u, 0xF00Fu, 0xF0u}, pixels)},
        {"one byte short", with([](auto& f) { f.pop_back(); f.pop_back(); f.pop_back(); })},
        {"offset past the end", with([](auto& f) { writeU32(&f[10], 5000); })},
        {"offset inside the header", with([](auto& f) { writeU32(&f[10], 20); })},
    };
    for (const Case& c : cases) EXPECT_THROW(decodeBmp(c.file), BitmapError) << c.name;

    // The last row's padding may be missing, its pixels may not.
    EXPECT_NO_THROW(decodeBmp(with([](auto& f) { f.pop_back(); f.pop_back(); })));

    TempFolder folder;
    // A folder can exist and still have no bytes to read; it must give the same error as a missing
    // file.
    EXPECT_THROW(readBmp(folder.path), BitmapError);
    EXPECT_THROW(readBmp(folder.path / "missing.bmp"), BitmapError);
    EXPECT_THROW(readBmp("/dev/zero"), BitmapError);  // would never end
}

// The longer direction sets the steps: the first line has one pixel in each of its 9 columns, the
// steep one has one in each of its 4 rows.
TEST(BitmapTest, LinesCoverBothEndsAndOnePixelPerStep) {
    Bitmap bitmap(9, 5);
    // The slope is 1/2, so odd columns fall midway between two rows and stay on the upper one: x =
    // 3 gives y = 1.5, drawn in row 1.
    drawLine(bitmap.raw(), 0, 0, 8, 4, kInk);
    EXPECT_EQ(picture(bitmap.raw()), (std::vector<std::string>{
                                         "##.......",
                                         "..##.....",
                                         "....##...",
                                         "......##.",
                                         "........#",
                                     }));
    Bitmap steep(3, 4);
    // Drawn from the bottom right to the top left. In row 2 the exact x is 4/3 and in row 1 it is
    // 2/3; both round to column 1.
    drawLine(steep.raw(), 2, 3, 0, 0, kInk);
    EXPECT_EQ(picture(steep.raw()), (std::vector<std::string>{"#..", ".#.", ".#.", "..#"}));
}

TEST(BitmapTest, ClippedDrawingMatchesTheSameDrawingOnALargerCanvas) {
    // Every shape is drawn once into a 10 x 8 bitmap and once, shifted by the margin,
    // into a canvas that holds it whole; the bitmap must equal the canvas's window.
    constexpr int32_t kMargin = 40, kWidth = 10, kHeight = 8;
    // The margin of 40 must exceed the reach of the shapes beyond the small bitmap, which is 25
    // pixels at most, to the left. A shape reaching further would be clipped on the canvas too,
    // and the comparison would prove less.
    struct Shape {
        const char* name;
        std::function<void(VzBitmap&, int32_t)> draw;  // argument: the shift
    } shapes[] = {
        {"shallow line in from the left", [](VzBitmap& b, int32_t s) { drawLine(b, -25 + s, -3 + s, 14 + s, 6 + s, kInk); }},
        {"steep line through top and bottom", [](VzBitmap& b, int32_t s) { drawLine(b, 3 + s, -20 + s, 7 + s, 25 + s, kInk); }},
        {"reversed diagonal", [](VzBitmap& b, int32_t s) { drawLine(b, 15 + s, 12 + s, -5 + s, -4 + s, kInk); }},
        {"outline over the corner", [](VzBitmap& b, int32_t s) { drawRectangle(b, -3 + s, -2 + s, 7, 5, kInk); }},
        {"outline around everything", [](VzBitmap& b, int32_t s) { drawRectangle(b, -1 + s, 2 + s, 12, 30, kInk); }},
        {"filled over the right edge", [](VzBitmap& b, int32_t s) { fillRectangle(b, 7 + s, 3 + s, 9, 2, kInk); }},
        {"triangle sticking out", [](VzBitmap& b, int32_t s) {
             // The corners are fractional but the shift is a whole number, so the edges lie the
             // same way relative to the pixels in both drawings.
             const PolygonPoint p[] = {{-6.0 + s, 1.0 + s}, {13.5 + s, 4.0 + s}, {2.0 + s, 11.0 + s}};
             fillPolygon(b, p, kInk);
         }},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Bitmap small(kWidth, kHeight), canvas(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
        shape.draw(small.raw(), 0);
        shape.draw(canvas.raw(), kMargin);
        // A line clipped by moving its end to the border and rounding there would take its steps
        // in other places than the whole line; this comparison catches that.
        EXPECT_EQ(picture(small.raw()), window(canvas.raw(), kMargin, kMargin, kWidth, kHeight));
    }
}

TEST(BitmapTest, ExtremeCoordinatesAreClippedWithoutOverflow) {
    Bitmap bitmap(6, 4, 32);
    // The ends are 2^32 - 1 apart, more than an int32_t holds, so the difference needs a wider
    // type. Row 2 comes out full.
    drawLine(bitmap.raw(), INT32_MIN, 2, INT32_MAX, 2, kInk);
    // Adding the size to the position overflows 32 bits here. The rectangle lies far outside and
    // leaves no pixel.
    drawRectangle(bitmap.raw(), INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, kInk);
    // INT32_MIN + INT32_MAX is -1, so row 0 keeps just the pixel of the diagonal drawn next.
    fillRectangle(bitmap.raw(), INT32_MIN, 0, INT32_MAX, 1, kInk);  // ends just left of 0
    drawLine(bitmap.raw(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, kInk);  // the exact diagonal
    // The corners are far beyond the int32_t range, so converting them to integers before clipping
    // would go wrong. The triangle covers the whole bitmap.
    const PolygonPoint huge[] = {{-1e12, -1e12}, {1e12, -1e12}, {0, 1e12}};
    Bitmap filled(4, 3);
    fillPolygon(filled.raw(), huge, kInk);
    EXPECT_EQ(picture(filled.raw()), (std::vector<std::string>{"####", "####", "####"}));
    EXPECT_EQ(picture(bitmap.raw()), (std::vector<std::string>{"#.....", ".#....", "######", "...#.."}));
    // picture() ignores the spare channel, so it is checked separately on this 32-bit bitmap.
    EXPECT_EQ(pixelAt(bitmap.raw(), 0, 2).spare, kInk.spare);

    const PolygonPoint broken[] = {{0, 0}, {std::nan(""), 1}, {2, 2}};
    // A corner that is not a number is an error of the caller, reported as std::invalid_argument
    // and not as BitmapError.
    EXPECT_THROW(fillPolygon(filled.raw(), broken, kInk), std::invalid_argument);
}

TEST(BitmapTest, PolygonFillRulesDifferOnlyWhereTheOutlineCrossesItself) {
    // A square drawn twice around (winding number 2) and a five-pointed star.
    const PolygonPoint square[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    // A ray from inside crosses this outline an even number of times, so even-odd counts the
    // square as outside, while its winding number 2 is not zero. The edges at 1 and 4 fill pixels
    // 1 to 3.
    const PolygonPoint twice[] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}, {1, 1}, {4, 1}, {4, 4}, {1, 4}};
    // The points go to every second tip of the star, which is what makes the outline cross itself.
    const PolygonPoint star[] = {{5.5, 0}, {8.8, 10}, {0.2, 3.8}, {10.8, 3.8}, {2.2, 10}};
    struct Case {
        const char* name;
        // A span does not own its points; the arrays above must outlive the cases.
        std::span<const PolygonPoint> points;
        FillRule rule;
        std::vector<std::string> expected;
    } cases[] = {
        {"square", square, FillRule::evenOdd, {"......", ".###..", ".###..", ".###..", "......"}},
        {"square non-zero", square, FillRule::nonZero, {"......", ".###..", ".###..", ".###..", "......"}},
        {"twice round even-odd", twice, FillRule::evenOdd, {"......", "......", "......", "......", "......"}},
        {"twice round non-zero", twice, FillRule::nonZero, {"......", ".###..", ".###..", ".###..", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap(6, 5);
        fillPolygon(bitmap.raw(), c.points, kInk, c.rule);
        EXPECT_EQ(picture(bitmap.raw()), c.expected);
    }
    // The star's pentagon in the middle is inside once more than its points: even-odd
    // leaves it empty, non-zero fills it. Its centre pixel tells them apart.
    Bitmap evenOdd(11, 10), nonZero(11, 10);
    fillPolygon(evenOdd.raw(), star, kInk, FillRule::evenOdd);
    fillPolygon(nonZero.raw(), star, kInk, FillRule::nonZero);
    EXPECT_EQ(picture(evenOdd.raw())[5][5], '.');
    EXPECT_EQ(picture(nonZero.raw())[5][5], '#');
    const auto odd = picture(evenOdd.raw()), zero = picture(nonZero.raw());
    for (size_t y = 0; y < odd.size(); ++y) {
        for (size_t x = 0; x < odd[y].size(); ++x) {
            // One direction is enough: an odd number of crossings gives an odd winding number,
            // which cannot be 0. A pixel filled by even-odd must therefore be filled by non-zero
            // too, but not the reverse.
            if (odd[y][x] == '#') {
                EXPECT_EQ(zero[y][x], '#') << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace vz
