#include "plugin/row_separation.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "output/engine_codes.h"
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

// Pixels [x, end) one at a time, the carries passed along.
template <int Planes>
inline void nearestNodesOneByOne(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t x, int32_t end,
                                 int32_t (&carry)[3], const uint8_t* table, uint8_t* rows, std::size_t stride) {
    for (; x < end; ++x) {
        const int32_t node = gridStep(ci[x], carry[0]) * kLookupPlane + gridStep(cj[x], carry[1]) * kLookupGrid +
                             gridStep(ck[x], carry[2]);
        for (int p = 0; p < Planes; ++p) rows[std::size_t(p) * stride + std::size_t(x)] = table[p * kLookupNodes + node];
    }
}

#if defined(__SSE2__)
// The nodes along one axis of 16 pixels whose values are all below 252: no
// pixel reaches node 64, so no carry is dropped, and the carry into each pixel is
// the carry into the block plus the sum of the values before it, mod 4.
inline __m128i gridSteps16(__m128i v, int32_t& carry) {
    __m128i sum = _mm_add_epi8(v, _mm_slli_si128(v, 1));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 2));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 4));
    sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 8));
    const __m128i before = _mm_add_epi8(_mm_slli_si128(sum, 1), _mm_set1_epi8(char(carry)));
    const __m128i code = _mm_add_epi8(v, _mm_and_si128(before, _mm_set1_epi8(3)));  // at most 254
    carry = (_mm_extract_epi16(code, 7) >> 8) & 3;
    return _mm_and_si128(_mm_srli_epi16(code, 2), _mm_set1_epi8(63));
}

// i x 4225 + j x 65 + k of four pixels from their 16-bit nodes.
inline __m128i nodeIndex4(__m128i i, __m128i j, __m128i k) {
    return _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(i, j), _mm_set1_epi32((kLookupGrid << 16) | kLookupPlane)),
                         _mm_unpacklo_epi16(k, _mm_setzero_si128()));
}

// The table's bytes of 16 nodes into the rows at x. The nodes are read back
// from memory one at a time (the barrier keeps the compiler from taking them out
// of the vectors lane by lane, which costs more).
template <int Planes>
inline void copyNodes16(const int32_t* nodes, const uint8_t* table, uint8_t* rows, std::size_t stride, int32_t x) {
    __asm__ volatile("" : : "r"(nodes) : "memory");
    uint8_t* out = rows + x;
#pragma GCC unroll 16
    for (int e = 0; e < 16; ++e) {
        const uint8_t* node = table + nodes[e];
        for (int p = 0; p < Planes; ++p) out[std::size_t(p) * stride + std::size_t(e)] = node[p * kLookupNodes];
    }
}
#endif

template <int Planes>
void nearestNodes(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t n, const uint8_t* table,
                  uint8_t* rows, std::size_t stride) {
    int32_t carry[3] = {0, 0, 0};
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i highest = _mm_set1_epi8(char(251));
    alignas(16) int32_t nodes[16];
    for (; x + 16 <= n; x += 16) {
        const __m128i vi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ci + x));
        const __m128i vj = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cj + x));
        const __m128i vk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ck + x));
        const __m128i top = _mm_max_epu8(_mm_max_epu8(vi, vj), _mm_max_epu8(vk, highest));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(top, highest)) != 0xFFFF) {
            // near white: a carry may be dropped, so one pixel at a time
            nearestNodesOneByOne<Planes>(ci, cj, ck, x, x + 16, carry, table, rows, stride);
            continue;
        }
        const __m128i zero = _mm_setzero_si128();
        const __m128i ni = gridSteps16(vi, carry[0]), nj = gridSteps16(vj, carry[1]), nk = gridSteps16(vk, carry[2]);
        const __m128i i0 = _mm_unpacklo_epi8(ni, zero), i1 = _mm_unpackhi_epi8(ni, zero);
        const __m128i j0 = _mm_unpacklo_epi8(nj, zero), j1 = _mm_unpackhi_epi8(nj, zero);
        const __m128i k0 = _mm_unpacklo_epi8(nk, zero), k1 = _mm_unpackhi_epi8(nk, zero);
        _mm_store_si128(reinterpret_cast<__m128i*>(nodes), nodeIndex4(i0, j0, k0));
        _mm_store_si128(reinterpret_cast<__m128i*>(nodes + 4),
                        nodeIndex4(_mm_srli_si128(i0, 8), _mm_srli_si128(j0, 8), _mm_srli_si128(k0, 8)));
        _mm_store_si128(reinterpret_cast<__m128i*>(nodes + 8), nodeIndex4(i1, j1, k1));
        _mm_store_si128(reinterpret_cast<__m128i*>(nodes + 12),
                        nodeIndex4(_mm_srli_si128(i1, 8), _mm_srli_si128(j1, 8), _mm_srli_si128(k1, 8)));
        copyNodes16<Planes>(nodes, table, rows, stride, x);
    }
#endif
    nearestNodesOneByOne<Planes>(ci, cj, ck, x, n, carry, table, rows, stride);
}

}  // namespace

void separateNearestNodes(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t n, const uint8_t* table,
                          uint8_t* rows, std::size_t stride, int32_t planes) {
    switch (planes) {
        case 1: return nearestNodes<1>(ci, cj, ck, n, table, rows, stride);
        case 2: return nearestNodes<2>(ci, cj, ck, n, table, rows, stride);
        case 3: return nearestNodes<3>(ci, cj, ck, n, table, rows, stride);
        case 4: return nearestNodes<4>(ci, cj, ck, n, table, rows, stride);
        case 5: return nearestNodes<5>(ci, cj, ck, n, table, rows, stride);
        case 6: return nearestNodes<6>(ci, cj, ck, n, table, rows, stride);
        case 7: return nearestNodes<7>(ci, cj, ck, n, table, rows, stride);
        case 8: return nearestNodes<8>(ci, cj, ck, n, table, rows, stride);
        default: return;
    }
}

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

void RowSeparator::separateTable(const uint8_t* ci, const uint8_t* cj, const uint8_t* ck, int32_t n,
                                 const ColourLookupTable& table) {
    separateNearestNodes(ci, cj, ck, n, table.plane(0), rows_.data(), stride(),
                         std::clamp(std::min(planes_, table.planeCount()), 0, kMaxPlanes));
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
