// Octree quantization and the soft proof's index map: lossless on few colours, the
// palette limit, the nearest-colour candidate lists, and dithering of a gradient.
#include "colour/colour_quantizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

#include "colour/colour_assertion.h"
#include "platform/bitmap.h"

namespace vz {
namespace {

auto key(const PaletteColour& c) { return std::make_tuple(c.red, c.green, c.blue); }

std::set<std::tuple<uint8_t, uint8_t, uint8_t>> colourSet(const std::vector<PaletteColour>& table) {
    std::set<std::tuple<uint8_t, uint8_t, uint8_t>> set;
    for (const PaletteColour& c : table) set.insert(key(c));
    return set;
}

// A picture of stripes, one colour per column, repeated.
Bitmap stripes(const std::vector<PaletteColour>& colours, int32_t width, int32_t height, int32_t bits = 24) {
    Bitmap picture(width, height, bits);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const PaletteColour& c = colours[size_t(x) % colours.size()];
            setPixel(picture.raw(), x, y, {c.red, c.green, c.blue, 99});
        }
    return picture;
}

Bitmap noise(int32_t width, int32_t height, unsigned seed) {
    Bitmap picture(width, height);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) setPixel(picture.raw(), x, y, {uint8_t(random()), uint8_t(random()), uint8_t(random())});
    return picture;
}

TEST(OctreeQuantizerTest, FewColoursComeBackExactly) {
    const std::vector<PaletteColour> eight = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},  {0, 128, 0},
                                              {12, 34, 56}, {200, 100, 50},  {1, 2, 3},    {254, 253, 252}};
    struct Case {
        const char* name;
        std::vector<PaletteColour> colours;
        int32_t maxColours, bits, pictureBits;
    } cases[] = {
        {"one colour", {{17, 99, 230}}, 1000, 6, 24},
        {"black and white into two", {{0, 0, 0}, {255, 255, 255}}, 2, 6, 24},
        {"eight colours at 8 bits", eight, 8, 8, 24},
        {"eight colours from 32-bit pixels", eight, 16, 8, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColourQuantizer quantizer(c.maxColours, c.bits);
        quantizer.ScanBitmap(stripes(c.colours, 37, 5, c.pictureBits).raw());
        const auto table = quantizer.WriteColourTable();
        EXPECT_EQ(table.size(), c.colours.size());
        EXPECT_EQ(colourSet(table), colourSet(c.colours));
    }
}

TEST(OctreeQuantizerTest, ColoursAlikeInTheirTopBitsShareTheirMean) {
    // At 6 bits (0,0,0) and (3,3,3) fall into one leaf: one pixel and three pixels.
    ColourQuantizer quantizer(100, 6);
    quantizer.addColour(0, 0, 0);
    for (int i = 0; i < 3; ++i) quantizer.addColour(3, 3, 3);
    quantizer.addColour(4, 0, 0);
    EXPECT_EQ(quantizer.WriteColourTable(), (std::vector<PaletteColour>{{2, 2, 2}, {4, 0, 0}}));
}

TEST(OctreeQuantizerTest, TablesStayWithinTheLimitAndNearIt) {
    // A merge turns up to eight leaves into one, so a full picture ends between the
    // limit minus 6 and the limit.
    struct Case {
        int32_t width, height, maxColours, bits;
    } cases[] = {{320, 320, 1000, 6}, {100000, 1, 500, 6}, {64, 64, 16, 8}, {200, 50, 2000, 6}, {50, 50, 1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " into " << c.maxColours);
        ColourQuantizer quantizer(c.maxColours, c.bits);
        quantizer.ScanBitmap(noise(c.width, c.height, 3).raw());
        const auto table = quantizer.WriteColourTable();
        EXPECT_LE(int32_t(table.size()), c.maxColours);
        EXPECT_GE(int32_t(table.size()), std::max(1, c.maxColours - 6));
        EXPECT_EQ(int32_t(table.size()), quantizer.leaves());
    }
}

TEST(OctreeQuantizerTest, EmptyAndImpossibleRequests) {
    ColourQuantizer quantizer(10, 6);
    quantizer.ScanBitmap(Bitmap(0, 0).raw());
    quantizer.ScanBitmap(Bitmap(0, 7).raw());
    EXPECT_TRUE(quantizer.WriteColourTable().empty());
    EXPECT_THROW(ColourQuantizer(10, 9), ColourAssertion);
    EXPECT_THROW(ColourQuantizer(0, 6), ColourAssertion);
    EXPECT_THROW(quantizer.ScanBitmap(Bitmap(ColourQuantizer::kMaxSide + 1, 1).raw()), ColourAssertion);
    VzBitmap broken{4, 4, 24, 3, nullptr};
    EXPECT_THROW(quantizer.ScanBitmap(broken), BitmapError);
}

TEST(OctreeQuantizerTest, SoftProofPaletteStartsWithItsTwoFixedEntries) {
    const std::vector<PaletteColour> colours = {{10, 200, 30}, {128, 128, 128}, {255, 255, 0}};
    for (int32_t levels : {0, 3, 1000}) {
        SCOPED_TRACE(levels);
        const auto table = softProofPalette(stripes(colours, 9, 9).raw(), levels);
        ASSERT_EQ(table.size(), size_t(levels == 0 ? 502 : levels + 2));
        EXPECT_EQ(table[0], (PaletteColour{255, 0, 0}));
        EXPECT_EQ(table[1], (PaletteColour{0, 0, 0}));
        const std::vector<PaletteColour> quantized(table.begin() + 2, table.begin() + 5);
        EXPECT_EQ(colourSet(quantized), colourSet(colours));
        // Unfilled entries never beat entry 1 in the search.
        EXPECT_EQ(PaletteBuckets(table).nearest(0, 0, 0), 1);
    }
    EXPECT_EQ(softProofPalette(Bitmap(0, 0).raw(), 5).size(), 7u);
}

TEST(OctreeQuantizerTest, CandidateListsFindTheNearestEntry) {
    // The lists are exact whenever the nearest entry lies within the starting bound
    // (squared distance 1875); values on cell borders are the ones a list built for
    // the wrong box would get wrong.
    std::mt19937 random(11);
    const int borders[] = {0, 25, 26, 51, 52, 76, 77, 102, 103, 127, 128, 153, 154, 179, 180, 204, 205, 230, 231, 255};
    for (int32_t size : {1, 2, 40, 300, 1002}) {
        SCOPED_TRACE(size);
        std::vector<PaletteColour> table(static_cast<size_t>(size));
        for (auto& c : table) c = {uint8_t(random()), uint8_t(random()), uint8_t(random())};
        const PaletteBuckets buckets(table);
        auto distance = [&](int32_t e, int r, int g, int b) {
            const PaletteColour& c = table[size_t(e)];
            return (c.red - r) * (c.red - r) + (c.green - g) * (c.green - g) + (c.blue - b) * (c.blue - b);
        };
        for (int i = 0; i < 4000; ++i) {
            const int r = i < 2000 ? borders[random() % 20] : int(random() % 256);
            const int g = i < 2000 ? borders[random() % 20] : int(random() % 256);
            const int b = int(random() % 256);
            int best = 0;
            for (int32_t e = 1; e < size; ++e)
                if (distance(e, r, g, b) < distance(best, r, g, b)) best = e;
            const int32_t found = buckets.nearest(r, g, b);
            ASSERT_GE(found, 0);
            ASSERT_LT(found, size);
            if (distance(best, r, g, b) < 1875) {
                ASSERT_EQ(found, best) << r << "," << g << "," << b;
            }
        }
    }
    // Grey 25 is looked up in cell 0. (48, 48, 48) is nearer to it than black (squared
    // distance 1587 against 1875); a list for values 0..24 only would leave it out.
    const PaletteColour pair[] = {{0, 0, 0}, {48, 48, 48}};
    EXPECT_EQ(PaletteBuckets(pair).nearest(25, 25, 25), 1);
    EXPECT_THROW(PaletteBuckets(std::span<const PaletteColour>()), ColourAssertion);
}

TEST(OctreeQuantizerTest, IndexMapOfExactColoursCarriesNoError) {
    const std::vector<PaletteColour> table = {{255, 0, 0}, {0, 0, 0}, {10, 20, 30}, {250, 240, 230}, {0, 255, 0}};
    const Bitmap picture = stripes({table[2], table[4], table[3], table[0], table[1]}, 7, 3);
    const auto map = buildIndexMap(picture.raw(), table);
    const int32_t expected[] = {2, 4, 3, 0, 1, 2, 4};
    ASSERT_EQ(map.size(), 21u);
    for (size_t i = 0; i < map.size(); ++i) EXPECT_EQ(map[i], expected[i % 7]) << i;
    EXPECT_TRUE(buildIndexMap(Bitmap(0, 0).raw(), table).empty());
    EXPECT_EQ(buildIndexMap(Bitmap(100000, 1).raw(), table).size(), 100000u);
}

TEST(OctreeQuantizerTest, IndexMapDithersAGradientWithSmallMeanError) {
    // Greys 0..255 across 256 columns, six grey levels in the table: every band of
    // 16 columns must average close to the picture over its 32 rows, and in-between
    // greys must mix two levels rather than snap to one.
    std::vector<PaletteColour> table = {{255, 0, 0}, {0, 0, 0}};
    for (int level = 51; level <= 255; level += 51) table.push_back({uint8_t(level), uint8_t(level), uint8_t(level)});
    Bitmap picture(256, 32, 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 256; ++x) setPixel(picture.raw(), x, y, {uint8_t(x), uint8_t(x), uint8_t(x)});
    const auto map = buildIndexMap(picture.raw(), table);

    double totalError = 0;
    for (int band = 0; band < 16; ++band) {
        double error = 0;
        for (int32_t y = 0; y < 32; ++y)
            for (int32_t x = band * 16; x < band * 16 + 16; ++x) {
                const int32_t entry = map[size_t(y) * 256 + size_t(x)];
                ASSERT_GE(entry, 1);
                error += table[size_t(entry)].green - x;
            }
        error /= 16 * 32;
        EXPECT_LT(std::fabs(error), 3.0) << "band " << band;
        totalError += error;
    }
    EXPECT_LT(std::fabs(totalError / 16), 1.0);
    std::set<int32_t> column25;  // grey 25 lies half way between 0 and 51
    for (int32_t y = 0; y < 32; ++y) column25.insert(map[size_t(y) * 256 + 25]);
    EXPECT_EQ(column25, (std::set<int32_t>{1, 2}));
}

}  // namespace
}  // namespace vz
