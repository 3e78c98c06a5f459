// Separating the host's colour rows into the job's ink rows: RGB and L*a*b* rows
// through the colour lookup table, CMYK rows with their control byte through the
// table's prepared colour transform, and rows of ink amounts given directly by two
// bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "plugin/colour_lookup_table.h"

namespace vz {

class RowSeparator {
public:
    // Ink rows of `width` + 8 bytes per plane, filled with 255 (no ink).
    void allocate(int32_t width, int32_t planes);
    void free();

    int32_t width() const { return width_; }
    int32_t planeCount() const { return planes_; }
    const uint8_t* inkRow(int32_t plane) const { return &rows_[std::size_t(plane) * stride()]; }
    uint8_t* inkRow(int32_t plane) { return &rows_[std::size_t(plane) * stride()]; }

    // One colour row of `count` pixels (at most the row width is used). Input mode 2:
    // L*a*b* through the table, interpolated between its nodes; 5: CMYK ink amounts with a control byte in channel 4;
    // 6: exact ink amounts, (K, C, M) triples in channel 1 and (Y, extra 1, extra 2)
    // in channel 2, laid as they are (no black generation, ink limit or curves);
    // any other: RGB with channel 3 red, 2 green, 1 blue through the table.
    void separate(int32_t inputMode, const uint8_t* channel1, const uint8_t* channel2, const uint8_t* channel3,
                  const uint8_t* channel4, int32_t count, const ColourLookupTable& table);
    // Two 24-bit scanlines of ink amounts: K, C, M in the first bitmap's bytes 0..2,
    // Y and the two extra inks in the second's, through the table's transform.
    void separateTwoBitmaps(const uint8_t* first, const uint8_t* second, int32_t count,
                            const ColourLookupTable& table);

private:
    std::size_t stride() const { return std::size_t(width_) + 8; }
    void separateExact(const uint8_t* first, const uint8_t* second, int32_t n);
    void separateTable(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t n,
                       const ColourLookupTable& table);
    void separateLab(const uint8_t* cl, const uint8_t* ca, const uint8_t* cb, int32_t n, const ColourLookupTable& table);
    template <int Planes>
    void separateLabUnrolled(const uint8_t* cl, const uint8_t* ca, const uint8_t* cb, int32_t n,
                             const ColourLookupTable& table);

    std::vector<uint8_t> rows_;
    int32_t width_ = 0, planes_ = 0;
};

// Colour rows through the planes of a table (kLookupNodes bytes each, one after
// the other) by nearest nodes:
// channel i steps kLookupPlane nodes, j kLookupGrid, k one. A value up to 254
// takes node (value + carry) div 4 and passes (value + carry) mod 4 on to the
// next pixel of its channel, so a flat area between two nodes alternates between
// them in the right proportion; a sum above 254 takes node 64 and passes nothing
// on. Writes pixels 0..n-1 of the ink rows of `planes` planes (at most 8), row p
// at rows + p x stride, from the table's plane p.
void separateNearestNodes(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t n, const uint8_t* table,
                          uint8_t* rows, std::size_t stride, int32_t planes);

// Overwrites the nodes of every table plane around (red, green, blue) within
// `radius` with the separation of the colour (L*, a*, b*) through the job's
// transform without gamut mapping.
void insertSpotColor(ColourLookupTable& table, int32_t red, int32_t green, int32_t blue, int32_t radius, int32_t L,
                     int32_t a, int32_t b);

}  // namespace vz
