// Octree colour quantization, the soft proof's candidate lists and its index map.
#include "colour/colour_quantizer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "colour/colour_assertion.h"
#include "platform/bitmap.h"

namespace vz {

// ---------------------------------------------------------------- octree

ColourQuantizer::ColourQuantizer(int32_t maxColours, int32_t bitsPerChannel)
    : maxColours_(maxColours), bitsPerChannel_(bitsPerChannel) {
    // Eight is the limit because reducibleLists_ has one slot for each interior level 0 to 7, and
    // a channel has only eight bits to descend by. With 0 bits the root itself is the single leaf.
    if (bitsPerChannel < 0 || bitsPerChannel > 8)
        throw ColourAssertion("quantizer with " + std::to_string(bitsPerChannel) + " bits per channel");
    // No colour at all could never be reached by merging: the root would be merged
    // over and over.
    if (maxColours < 1) throw ColourAssertion("quantizer asked for " + std::to_string(maxColours) + " colours");
}

// A node at level bitsPerChannel_ starts as a leaf and is counted at once; a shallower one becomes
// the head of its level's reducible list, so the newest is merged first. Growing the pool
// invalidates references into it, so callers hold on to indices.
int32_t ColourQuantizer::newNode(int level) {
    int32_t node;
    if (!free_.empty()) {
        node = free_.back();
        free_.pop_back();
        // A recycled slot still carries its old sums and leaf flag, so it is reset before use.
        pool_[size_t(node)] = TOctreeNode{};
    } else {
        node = int32_t(pool_.size());
        pool_.emplace_back();
    }
    TOctreeNode& n = pool_[size_t(node)];
    if (level == bitsPerChannel_) {
        n.leaf = true;
        ++leaves_;
    } else {
        n.nextReducible = reducibleLists_[size_t(level)];
        reducibleLists_[size_t(level)] = node;
    }
    return node;
}

void ColourQuantizer::freeNode(int32_t node) { free_.push_back(node); }

void ColourQuantizer::addColour(uint8_t red, uint8_t green, uint8_t blue) {
    if (root_ < 0) root_ = newNode(0);
    int32_t node = root_;
    for (int level = 0;; ++level) {
        TOctreeNode& n = pool_[size_t(node)];
        // After a merge a leaf can lie above the full depth; colours on that branch stop here and
        // their lower bits no longer tell them apart.
        if (n.leaf) {
            ++n.pixels;
            n.sumRed += red;
            n.sumGreen += green;
            n.sumBlue += blue;
            break;
        }
        const int shift = 7 - level;
        const int mask = 0x80 >> level;
        // One bit per channel, highest first, forms the child index 0..7. For (200, 100, 50) the
        // bits at level 0 are 1, 0, 0, giving 4; at level 1 they are 1, 1, 0, giving 6; at level 2
        // they are 0, 1, 1, giving 3.
        const size_t index = size_t(((red & mask) >> shift) * 4 + ((green & mask) >> shift) * 2 + ((blue & mask) >> shift));
        int32_t child = n.children[index];
        if (child < 0) {
            child = newNode(level + 1);  // may move the pool: index it again
            pool_[size_t(node)].children[index] = child;
        }
        node = child;
    }
    while (leaves_ > maxColours_) MergeDeepestNode();
}

// Turns the newest node of the deepest non-empty reducible list into a leaf holding everything its
// children held. addColour repeats this until the leaf count fits.
void ColourQuantizer::MergeDeepestNode() {
    int level = bitsPerChannel_ - 1;
    while (level > 0 && reducibleLists_[size_t(level)] < 0) --level;
    const int32_t node = level >= 0 ? reducibleLists_[size_t(level)] : -1;
    if (node < 0) throw ColourAssertion("no reducible node left in the colour tree");
    TOctreeNode& n = pool_[size_t(node)];
    // The node is the head of its list, so moving the head on unlinks it. It has to leave the
    // list, or it would be picked for merging again although it is a leaf.
    reducibleLists_[size_t(level)] = n.nextReducible;
    n.nextReducible = -1;
    // The deepest list is merged first, so every child is a leaf by now.
    int32_t merged = 0;
    for (int32_t& child : n.children) {
        if (child < 0) continue;
        const TOctreeNode& c = pool_[size_t(child)];
        // Totals are added rather than means, so the final colour is weighted by pixels: 3 pixels
        // with red 100 and 1 with red 200 give 500 / 4 = 125.
        n.pixels += c.pixels;
        n.sumRed += c.sumRed;
        n.sumGreen += c.sumGreen;
        n.sumBlue += c.sumBlue;
        freeNode(child);
        child = -1;
        ++merged;
    }
    n.leaf = true;
    // Three merged children lower the count by two. A node with a single child leaves it
    // unchanged, which is why the caller loops instead of merging once.
    leaves_ = leaves_ - merged + 1;
}

void ColourQuantizer::ScanBitmap(const VzBitmap& picture) {
    checkBitmap(picture);
    if (picture.width > kMaxSide || picture.height > kMaxSide)
        throw ColourAssertion("picture of " + std::to_string(picture.width) + " x " +
                              std::to_string(picture.height) + " pixels is too large to quantize");
    const int bytes = picture.bitsPerPixel / 8;
    for (int32_t y = 0; y < picture.height; ++y) {
        // The row offset is computed in ptrdiff_t, since y times stride can exceed 32 bits in a
        // large picture.
        const uint8_t* p = picture.pixels + std::ptrdiff_t(y) * picture.stride;
        for (int32_t x = 0; x < picture.width; ++x, p += bytes) addColour(p[2], p[1], p[0]);
    }
}

void ColourQuantizer::writeLeaves(int32_t node, std::vector<PaletteColour>& table) const {
    const TOctreeNode& n = pool_[size_t(node)];
    if (n.leaf) {
        // The lower limit of 1 keeps the divisions defined even for a leaf without pixels.
        const int64_t count = std::max<int64_t>(n.pixels, 1);
        table.push_back({uint8_t(n.sumRed / count), uint8_t(n.sumGreen / count), uint8_t(n.sumBlue / count)});
        return;
    }
    for (int32_t child : n.children)
        if (child >= 0) writeLeaves(child, table);
}

std::vector<PaletteColour> ColourQuantizer::WriteColourTable() const {
    std::vector<PaletteColour> table;
    table.reserve(size_t(leaves_));
    if (root_ >= 0) writeLeaves(root_, table);
    return table;
}

std::vector<PaletteColour> softProofPalette(const VzBitmap& picture, int32_t levels) {
    if (levels == 0) levels = 500;
    // The tree is cut back after every colour added, so at most `levels` colours come out and the
    // copy below fits behind the two fixed entries.
    ColourQuantizer quantizer(levels, 6);
    quantizer.ScanBitmap(picture);
    const std::vector<PaletteColour> colours = quantizer.WriteColourTable();
    // Negative levels have already thrown in the quantizer's constructor, before this cast to
    // size_t could turn them into a huge size.
    std::vector<PaletteColour> table(size_t(levels) + 2, PaletteColour{0, 0, 0});
    table[0] = {255, 0, 0};
    std::copy(colours.begin(), colours.end(), table.begin() + 2);
    return table;
}

// ---------------------------------------------------------------- candidate lists

namespace {

// Cell i along an axis holds exactly the values v with v * 10 div 256 = i, so the box
// a list is built for is the box whose colours are looked up in it.
constexpr int cellLow(int i) { return (i * 256 + PaletteBuckets::kCells - 1) / PaletteBuckets::kCells; }
// Cell 0 covers 0..25, cell 1 covers 26..51 and cell 9 covers 231..255; the widths differ because
// 256 is not a multiple of 10.
constexpr int cellHigh(int i) { return cellLow(i + 1) - 1; }
static_assert(cellLow(0) == 0 && cellHigh(PaletteBuckets::kCells - 1) == 255);
static_assert(cellHigh(0) * PaletteBuckets::kCells / 256 == 0 && cellLow(1) * PaletteBuckets::kCells / 256 == 1);

int64_t squared(int64_t v) { return v * v; }

// Squared distance of a value to [low, high] (0 inside) and to the farther end.
int64_t toBox(int v, int low, int high) { return v < low ? squared(low - v) : v > high ? squared(v - high) : 0; }
// Summed over the three channels this is the squared distance to the box's farthest corner, an
// upper limit for any colour in the cell. For value 10 and cell 0..25 it is max(100, 225) = 225.
int64_t toFarCorner(int v, int low, int high) { return std::max(squared(v - low), squared(v - high)); }

}  // namespace

PaletteBuckets::PaletteBuckets(std::span<const PaletteColour> table) : table_(table.begin(), table.end()) {
    if (table_.empty()) throw ColourAssertion("nearest-colour search over an empty colour table");
    constexpr int64_t kStartBound = 1875;
    std::vector<int32_t> list;
    for (int r = 0; r < kCells; ++r) {
        for (int g = 0; g < kCells; ++g) {
            for (int b = 0; b < kCells; ++b) {
                // An entry joins when it may be nearer than the entries so far can be
                // at their farthest; the bound shrinks as near entries join.
                for (int64_t startBound : {kStartBound, std::numeric_limits<int64_t>::max()}) {
                    list.clear();
                    int64_t bound = startBound;
                    for (size_t e = 0; e < table_.size(); ++e) {
                        const PaletteColour& c = table_[e];
                        const int64_t d = toBox(c.red, cellLow(r), cellHigh(r)) +
                                          toBox(c.green, cellLow(g), cellHigh(g)) +
                                          toBox(c.blue, cellLow(b), cellHigh(b));
                        // An entry that can at best equal the bound set by an earlier entry is
                        // left out, because nearest gives ties to the earlier one anyway.
                        if (d >= bound) continue;
                        list.push_back(int32_t(e));
                        bound = std::min(bound, toFarCorner(c.red, cellLow(r), cellHigh(r)) +
                                                    toFarCorner(c.green, cellLow(g), cellHigh(g)) +
                                                    toFarCorner(c.blue, cellLow(b), cellHigh(b)));
                    }
                    // The second, unlimited pass runs only for cells where no entry came within
                    // the start bound. It takes at least entry 0, so each cell ends up with a
                    // candidate.
                    if (!list.empty()) break;
                }
                if (list.empty()) throw ColourAssertion("empty candidate list");
                start_[size_t((r * kCells + g) * kCells + b)] = int32_t(entries_.size());
                entries_.insert(entries_.end(), list.begin(), list.end());
            }
        }
    }
    // The extra last element closes the final cell's list, so candidates can read start_[cell + 1]
    // for every cell.
    start_.back() = int32_t(entries_.size());
}

std::span<const int32_t> PaletteBuckets::candidates(int cellRed, int cellGreen, int cellBlue) const {
    const size_t cell = size_t((cellRed * kCells + cellGreen) * kCells + cellBlue);
    return {entries_.data() + start_[cell], entries_.data() + start_[cell + 1]};
}

// The channels must be 0..255, as 256 would already fall in cell 10, outside the cube. The strict
// comparison below keeps the first of equally near entries.
int32_t PaletteBuckets::nearest(int red, int green, int blue) const {
    int32_t best = -1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int32_t e : candidates(cellOf(red), cellOf(green), cellOf(blue))) {
        const PaletteColour& c = table_[size_t(e)];
        const int64_t d = squared(c.red - red) + squared(c.green - green) + squared(c.blue - blue);
        if (d < bestDistance) {
            bestDistance = d;
            best = e;
        }
    }
    return best;
}

// ---------------------------------------------------------------- index map

std::vector<int32_t> buildIndexMap(const VzBitmap& picture, std::span<const PaletteColour> table) {
    checkBitmap(picture);
    if (picture.width > ColourQuantizer::kMaxSide || picture.height > ColourQuantizer::kMaxSide)
        throw ColourAssertion("picture too large for an index map");
    const PaletteBuckets buckets(table);
    const int32_t width = picture.width;
    const int bytes = picture.bitsPerPixel / 8;
    std::vector<int32_t> map(size_t(width) * size_t(picture.height));

    // Error sums in 1/16 units per channel for this row and the next, with one spare
    // pixel at either end so the spreading needs no edge tests.
    std::vector<int32_t> errors(2 * size_t(width + 2) * 3, 0);
    // The two halves of the buffer swap roles after each row, so only two rows of errors are ever
    // held.
    int32_t* current = errors.data();
    int32_t* next = errors.data() + size_t(width + 2) * 3;

    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.pixels + std::ptrdiff_t(y) * picture.stride;
        const int step = y % 2 == 0 ? 1 : -1;
        for (int32_t i = 0; i < width; ++i) {
            const int32_t x = step > 0 ? i : width - 1 - i;
            const uint8_t* p = row + std::ptrdiff_t(x) * bytes;
            const int pixel[3] = {p[2], p[1], p[0]};  // red, green, blue
            int32_t* here = current + size_t(x + 1) * 3;
            int value[3];
            for (int c = 0; c < 3; ++c) {
                // The added 8 rounds to the nearest whole value: pixel 100 with error 24 gives
                // 1632 / 16 = 102. Limiting the result to 0..255 also keeps it within the range
                // nearest needs.
                const int32_t sum = 16 * pixel[c] + here[c] + 8;
                value[c] = sum < 0 ? 0 : sum >= 4096 ? 255 : sum / 16;
            }
            const int32_t entry = buckets.nearest(value[0], value[1], value[2]);
            map[size_t(y) * size_t(width) + size_t(x)] = entry;
            if (entry == 0) continue;  // the marker entry carries no error
            const PaletteColour& chosen = table[size_t(entry)];
            const int colour[3] = {chosen.red, chosen.green, chosen.blue};
            for (int c = 0; c < 3; ++c) {
                const int32_t error = std::clamp(value[c] - colour[c], -128, 128);
                // The shares 7, 3, 5 and 1 add up to 16, so an error of 10 passes on 70, 30, 50
                // and 10 sixteenths. Multiplying by step mirrors the pattern on odd rows, so the 7
                // goes to the pixel visited next.
                here[3 * step + c] += 7 * error;
                next[size_t(x + 1 - step) * 3 + size_t(c)] += 3 * error;
                next[size_t(x + 1) * 3 + size_t(c)] += 5 * error;
                next[size_t(x + 1 + step) * 3 + size_t(c)] += error;
            }
        }
        std::swap(current, next);
        // After the swap this half still holds the errors of the row just finished; they must be
        // cleared because the spreading only adds.
        std::fill(next, next + size_t(width + 2) * 3, 0);
    }
    return map;
}

}  // namespace vz
