#include "plugin/row_separation.h"

#include <algorithm>
#include <utility>

#include "plugin/ink_separation.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

namespace {

// The node of a channel value with the carry of the previous pixel: values up to
// 254 keep x mod 4 for the next pixel and take node x div 4, so a flat area
// between two nodes alternates between them in the right proportion; 255 and
// above take node 64 and pass nothing on.
inline int32_t gridStep(int32_t value, int32_t& carry) {
    int32_t x = value + carry;
    int32_t code = x > 254 ? 256 : x;
    carry = code & 3;
    return code >> 2;
}

// The four nodes around an L*a*b* pixel and their weights in quarters: the
// tetrahedron of the cell that holds the pixel, so that the inks change smoothly
// between nodes (nearest nodes alone band a gradient in steps of four a* or b*
// units, and a carry from pixel to pixel stripes it). A value of 255 is node 64
// itself and steps no further.
struct LabCorners {
    int32_t node[4];
    int32_t weight[4];
};

inline LabCorners labCorners(int32_t vi, int32_t vj, int32_t vk) {
    const int32_t v[3] = {vi, vj, vk}, strides[3] = {kLookupPlane, kLookupGrid, 1};
    int32_t f[3], step[3], base = 0;
    for (int a = 0; a < 3; ++a) {
        const int32_t n = v[a] > 254 ? 64 : v[a] >> 2;
        f[a] = v[a] > 254 ? 0 : v[a] & 3;
        step[a] = n < 64 ? strides[a] : 0;
        base += n * strides[a];
    }
    int a = 0, b = 1, c = 2;  // axes by falling distance
    if (f[a] < f[b]) std::swap(a, b);
    if (f[b] < f[c]) std::swap(b, c);
    if (f[a] < f[b]) std::swap(a, b);
    LabCorners corners;
    corners.node[0] = base;
    corners.node[1] = base + step[a];
    corners.node[2] = corners.node[1] + step[b];
    corners.node[3] = corners.node[2] + step[c];
    corners.weight[0] = 4 - f[a];
    corners.weight[1] = f[a] - f[b];
    corners.weight[2] = f[b] - f[c];
    corners.weight[3] = f[c];
    return corners;
}

inline uint8_t interpolate(const uint8_t* plane, const LabCorners& c) {
    return uint8_t((c.weight[0] * plane[c.node[0]] + c.weight[1] * plane[c.node[1]] + c.weight[2] * plane[c.node[2]] +
                    c.weight[3] * plane[c.node[3]] + 2) >> 2);
}

void writeInks(uint8_t* rows, std::size_t stride, int32_t planes, int32_t x, const InkValues& inks) {
    for (int32_t p = 0; p < planes; ++p) rows[std::size_t(p) * stride + std::size_t(x)] = rowInkValue(inks, planes, p);
}

}  // namespace

void RowSeparator::allocate(int32_t width, int32_t planes) {
    width_ = std::max(width, 0);
    planes_ = std::max(planes, 0);
    rows_.assign(std::size_t(planes_) * stride(), 255);
}

void RowSeparator::free() {
    rows_.clear();
    rows_.shrink_to_fit();
    width_ = planes_ = 0;
}

template <int Planes>
void RowSeparator::separateTableUnrolled(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t n,
                                         const ColourLookupTable& table) {
    const uint8_t* src[Planes];
    uint8_t* dst[Planes];
    for (int p = 0; p < Planes; ++p) src[p] = table.plane(p), dst[p] = inkRow(p);
    int32_t si = 0, sj = 0, sk = 0;
    for (int32_t x = 0; x < n; ++x) {
        const int32_t node =
            gridStep(ci[x], si) * kLookupPlane + gridStep(cj[x], sj) * kLookupGrid + gridStep(ck[x], sk);
        for (int p = 0; p < Planes; ++p) dst[p][x] = src[p][node];
    }
}

void RowSeparator::separateTable(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t n,
                                 const ColourLookupTable& table) {
    int32_t planes = std::min(planes_, table.planeCount());
    switch (planes) {
        case 4: return separateTableUnrolled<4>(ci, cj, ck, n, table);
        case 6: return separateTableUnrolled<6>(ci, cj, ck, n, table);
        case 8: return separateTableUnrolled<8>(ci, cj, ck, n, table);
        default: break;
    }
    int32_t si = 0, sj = 0, sk = 0;
    for (int32_t x = 0; x < n; ++x) {
        const int32_t node =
            gridStep(ci[x], si) * kLookupPlane + gridStep(cj[x], sj) * kLookupGrid + gridStep(ck[x], sk);
        for (int32_t p = 0; p < planes; ++p) inkRow(p)[x] = table.plane(p)[node];
    }
}

template <int Planes>
void RowSeparator::separateLabUnrolled(const uint8_t* cl, const uint8_t* ca, const uint8_t* cb, int32_t n,
                                       const ColourLookupTable& table) {
    const uint8_t* src[Planes];
    uint8_t* dst[Planes];
    for (int p = 0; p < Planes; ++p) src[p] = table.plane(p), dst[p] = inkRow(p);
    for (int32_t x = 0; x < n; ++x) {
        const LabCorners corners = labCorners(cl[x], ca[x], cb[x]);
        for (int p = 0; p < Planes; ++p) dst[p][x] = interpolate(src[p], corners);
    }
}

void RowSeparator::separateLab(const uint8_t* cl, const uint8_t* ca, const uint8_t* cb, int32_t n,
                               const ColourLookupTable& table) {
    int32_t planes = std::min(planes_, table.planeCount());
    switch (planes) {
        case 4: return separateLabUnrolled<4>(cl, ca, cb, n, table);
        case 6: return separateLabUnrolled<6>(cl, ca, cb, n, table);
        case 8: return separateLabUnrolled<8>(cl, ca, cb, n, table);
        default: break;
    }
    for (int32_t x = 0; x < n; ++x) {
        const LabCorners corners = labCorners(cl[x], ca[x], cb[x]);
        for (int32_t p = 0; p < planes; ++p) inkRow(p)[x] = interpolate(table.plane(p), corners);
    }
}

void RowSeparator::separate(int32_t inputMode, const uint8_t* c1, const uint8_t* c2, const uint8_t* c3,
                            const uint8_t* c4, int32_t count, const ColourLookupTable& table) {
    int32_t n = std::min(count, width_);
    if (n <= 0) return;
    if (inputMode == VZ_INPUT_CMYK) {
        const ColourTransform& transform = table.transform();
        for (int32_t x = 0; x < n; ++x)
            writeInks(rows_.data(), stride(), planes_, x, separateCmyk(transform, c1[x], c2[x], c3[x], c4 ? c4[x] : 0));
        return;
    }
    if (inputMode == VZ_INPUT_DIRECT_INKS) return separateExact(c1, c2, n);
    if (!table.built()) return;
    if (inputMode == VZ_INPUT_LAB) separateLab(c1, c2, c3, n, table);
    else separateTable(c3, c2, c1, n, table);
}

void RowSeparator::separateExact(const uint8_t* first, const uint8_t* second, int32_t n) {
    // Profiling charts and separated art: the amounts are the inks, so nothing of
    // the colour engine's ink handling touches them.
    for (int32_t x = 0; x < n; ++x) {
        const uint8_t* a = first + 3 * x;
        const uint8_t* b = second + 3 * x;
        const InkValues inks{uint8_t(255 - a[0]), uint8_t(255 - a[1]), uint8_t(255 - a[2]), uint8_t(255 - b[0]),
                             uint8_t(255 - b[1]), uint8_t(255 - b[2]), 255, 255};
        writeInks(rows_.data(), stride(), planes_, x, inks);
    }
}

void RowSeparator::separateTwoBitmaps(const uint8_t* first, const uint8_t* second, int32_t count,
                                      const ColourLookupTable& table) {
    const ColourTransform& transform = table.transform();
    int32_t n = std::min(count, width_);
    for (int32_t x = 0; x < n; ++x) {
        const uint8_t* a = first + 3 * x;
        const uint8_t* b = second + 3 * x;
        writeInks(rows_.data(), stride(), planes_, x, separateDirect(transform, a[0], a[1], a[2], b[0], b[1], b[2]));
    }
}

void insertSpotColor(ColourLookupTable& table, int32_t red, int32_t green, int32_t blue, int32_t radius, int32_t L,
                     int32_t a, int32_t b) {
    if (!table.built()) return;
    // A spot colour is printed as it is, not mapped.
    const InkValues inks = separateWithProfile(table.transform().withGamutMapping(false), L, a, b, true);
    const int32_t planes = table.planeCount();
    radius = std::max(radius, 0);
    for (int32_t x = std::max(0, red - radius); x <= std::min(255, red + radius); ++x)
        for (int32_t y = std::max(0, green - radius); y <= std::min(255, green + radius); ++y)
            for (int32_t z = std::max(0, blue - radius); z <= std::min(255, blue + radius); ++z) {
                int32_t node = lookupNode((x + 2) / 4, (y + 2) / 4, (z + 2) / 4);
                for (int32_t p = 0; p < planes; ++p) table.plane(p)[node] = tableNodeValue(inks, planes, p);
            }
}

}  // namespace vz
