// Colour quantization for the soft proof: an octree reduces a picture to a colour
// table, and an error-diffused index map assigns every pixel one table entry.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "vezezu_do/vezezu_do.h"

namespace vz {

struct PaletteColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const PaletteColour&) const = default;
};

// Octree quantizer: colours descend by successive bits of red, green and blue; while
// there are more leaves than colours wanted, the deepest reducible node becomes a leaf.
class ColourQuantizer {
public:
    static constexpr int32_t kMaxSide = 0xFFFFF;  // widest and tallest picture scanned

    // ColourAssertion unless 1 <= maxColours and 0 <= bitsPerChannel <= 8.
    ColourQuantizer(int32_t maxColours, int32_t bitsPerChannel);

    // Adds every pixel (blue, green, red; the fourth byte of a 32-bit pixel is not a
    // colour). A picture wider or taller than kMaxSide throws ColourAssertion, an
    // inconsistent bitmap BitmapError.
    void ScanBitmap(const VzBitmap& picture);
    void addColour(uint8_t red, uint8_t green, uint8_t blue);

    // One entry per leaf, depth first with children in index order: the leaf's mean
    // colour (channel sums divided by the pixel count, rounded down).
    std::vector<PaletteColour> WriteColourTable() const;
    int32_t leaves() const { return leaves_; }

private:
    struct TOctreeNode {
        bool leaf = false;
        int64_t pixels = 0, sumRed = 0, sumGreen = 0, sumBlue = 0;
        int32_t nextReducible = -1;
        std::array<int32_t, 8> children = {-1, -1, -1, -1, -1, -1, -1, -1};
    };

    int32_t newNode(int level);
    void freeNode(int32_t node);
    void MergeDeepestNode();
    void writeLeaves(int32_t node, std::vector<PaletteColour>& table) const;

    // Nodes live in one pool and refer to each other by index; merged children
    // return to the free list, so a long picture reuses the same memory.
    std::vector<TOctreeNode> pool_;
    std::vector<int32_t> free_;
    int32_t root_ = -1;
    int32_t leaves_ = 0;
    std::array<int32_t, 8> reducibleLists_ = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t maxColours_;
    int32_t bitsPerChannel_;
};

// The picture colours of the soft proof's colour table: levels + 2 entries (levels 0
// means 500). Entry 0 is (255, 0, 0), entry 1 black, then the quantizer's colours at
// 6 bits per channel. Entries the picture leaves unfilled repeat black; they come
// after entry 1, so the nearest-colour search never picks them.
std::vector<PaletteColour> softProofPalette(const VzBitmap& picture, int32_t levels);

// Candidate lists for the nearest-colour search: the RGB cube in 10 x 10 x 10 cells,
// each with the entries that can be nearest to a colour in it.
class PaletteBuckets {
public:
    static constexpr int kCells = 10;

    // An empty table throws ColourAssertion.
    explicit PaletteBuckets(std::span<const PaletteColour> table);

    static int cellOf(int value) { return value * kCells / 256; }
    // The entry nearest by squared RGB distance among the cell's candidates, the
    // first in table order on ties.
    int32_t nearest(int red, int green, int blue) const;
    std::span<const int32_t> candidates(int cellRed, int cellGreen, int cellBlue) const;

private:
    std::vector<PaletteColour> table_;
    std::vector<int32_t> entries_;                      // all lists, one after another
    std::array<int32_t, kCells * kCells * kCells + 1> start_{};  // where each list begins
};

// The soft proof's index map: one table index per pixel, row by row, chosen with
// Floyd-Steinberg error diffusion in 1/16 units along a serpentine path (even rows
// left to right, odd rows right to left). Entry 0 passes on no error. The picture
// limits of ColourQuantizer apply.
std::vector<int32_t> buildIndexMap(const VzBitmap& picture, std::span<const PaletteColour> table);

}  // namespace vz
