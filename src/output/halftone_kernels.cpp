// Error diffusion, rotated threshold screening and the light-ink splits.
#include "output/halftone_kernels.h"

#include <algorithm>

namespace vz {

namespace {

// One error-diffusion pass in the direction `step` (+1 or -1), starting at dot
// `x` with error index `e`. Returns the error index after the row.
template <int step>
int32_t diffuse(const HalftoneTables& tables, uint8_t* data, int32_t* errorRow, int32_t width, int32_t x,
                int32_t e, uint8_t counter) {
    const LevelSet& set = tables.current();
    const int32_t* quant = set.Quant.data();
    const int32_t* code = set.Code.data();
    const int32_t* noise = tables.noise().data();
    int32_t carry = 0, s1 = 0, s2 = 0;
    for (int32_t k = 0; k < width; ++k, x += step, e += step) {
        const int32_t above = errorRow[e];
        const int32_t t = (carry + above + 8) / 16;  // truncates towards zero
        int32_t v = std::clamp(t + int32_t(data[x]), 0, 255);
        ++counter;
        v = std::clamp(v + noise[counter], 0, 255);
        data[x] = uint8_t(code[v]);
        const int32_t err = v - quant[v];
        // Without error the sums in flight stay where they are; chosen without a
        // branch, as the carry (7 x 0) is.
        const bool moved = err != 0;
        errorRow[e] = moved ? s1 + 3 * err : above;
        const int32_t nextS1 = s2 + 5 * err;
        s1 = moved ? nextS1 : s1;
        s2 = moved ? err : s2;
        carry = 7 * err;
    }
    errorRow[e] = s1;
    return e;
}

// The walker's state for one stretch of dots in which neither coordinate wraps
// around 2^32: the matrix row and column kept modulo W and H by counting, so no
// dot pays for a division.
void screenStretch(const HalftoneTables& tables, uint8_t* data, int32_t from, int32_t to, uint32_t u, uint32_t v,
                   int32_t sin, int32_t cos, uint8_t& counter) {
    const LevelSet& set = tables.current();
    const int32_t* quant = set.ScreenQuant.data();
    const int32_t* code = set.ScreenCode.data();
    const int32_t* noise = tables.noise().data();
    const uint8_t* matrix = tables.matrix();
    const int32_t w = tables.screenW();
    const int32_t h = tables.screenH();
    int32_t row = int32_t((u >> 16) % uint32_t(w));
    int32_t col = int32_t((v >> 16) % uint32_t(h));
    int32_t lowU = int32_t(u & 0xFFFF);
    int32_t lowV = int32_t(v & 0xFFFF);
    uint8_t c = counter;
    for (int32_t x = from; x < to; ++x) {
        lowU += cos;  // cos <= 65536: the integer part moves by 0 or 1
        row += lowU >> 16;
        lowU &= 0xFFFF;
        row = row >= w ? row - w : row;
        lowV -= sin;  // sin <= 65536: the integer part moves by 0 or -1
        col += lowV >> 31;
        lowV &= 0xFFFF;
        col = col < 0 ? col + h : col;
        ++c;
        const int32_t threshold = matrix[row * kMatrixStride + col];
        const uint8_t value = data[x];
        data[x] = uint8_t(code[value] - int32_t(quant[value] + noise[c] > threshold));
    }
    counter = c;
}

// One dot sampled the plain way, for the dot whose step wraps a coordinate.
void screenDot(const HalftoneTables& tables, uint8_t* data, int32_t x, uint32_t u, uint32_t v, uint8_t counter) {
    const LevelSet& set = tables.current();
    const uint32_t row = (u >> 16) % uint32_t(tables.screenW());
    const uint32_t col = (v >> 16) % uint32_t(tables.screenH());
    const int32_t threshold = tables.matrix()[row * kMatrixStride + col];
    const uint8_t value = data[x];
    data[x] = uint8_t(set.ScreenCode[value] -
                      int32_t(set.ScreenQuant[value] + tables.noise()[counter] > threshold));
}

}  // namespace

void errorDiffusionKernel(HalftoneTables& tables, uint8_t* data, int32_t* errorRow, int32_t width, int32_t,
                          int32_t, int32_t direction) {
    if (data == nullptr || errorRow == nullptr) return;
    const uint8_t counter = uint8_t(tables.random().random(256));
    if (width <= 0) return;
    if (direction > 0)
        diffuse<1>(tables, data, errorRow, width, 0, 0, counter);
    else
        diffuse<-1>(tables, data, errorRow, width, width - 1, width + 1, counter);
}

void screeningKernel(HalftoneTables& tables, uint8_t* data, int32_t*, int32_t width, int32_t sin, int32_t cos,
                     int32_t) {
    uint8_t counter = uint8_t(tables.random().random(256));
    // the other coordinate's row start moves by the row width so the walk stays non-negative
    tables.V0 = tables.V0 + uint32_t(width) * uint32_t(sin);
    if (data == nullptr || width <= 0) return;
    sin = std::clamp(sin, 0, 65536);
    cos = std::clamp(cos, 0, 65536);
    uint32_t u = tables.U0;
    uint32_t v = tables.V0;
    int32_t x = 0;
    constexpr uint64_t kWrap = uint64_t(1) << 32;
    while (x < width) {
        // steps until U passes 2^32 or V passes below 0, counted from the current dot
        const uint64_t untilU = cos > 0 ? (kWrap - u + uint64_t(cos) - 1) / uint64_t(cos) : kWrap;
        const uint64_t untilV = sin > 0 ? uint64_t(v) / uint64_t(sin) + 1 : kWrap;
        const int32_t clean = int32_t(std::min<uint64_t>({untilU - 1, untilV - 1, uint64_t(width - x)}));
        screenStretch(tables, data, x, x + clean, u, v, sin, cos, counter);
        u += uint32_t(clean) * uint32_t(cos);
        v -= uint32_t(clean) * uint32_t(sin);
        x += clean;
        if (x == width) break;
        u += uint32_t(cos);
        v -= uint32_t(sin);
        ++counter;
        screenDot(tables, data, x, u, v, counter);
        ++x;
    }
}

void SplitTwo(uint8_t* dark, uint8_t* light, int32_t lastIndex, int32_t bitsPerDot) {
    for (int32_t x = 0; x <= lastIndex; ++x) {
        const uint8_t code = dark[x];
        if (bitsPerDot == 2) {
            dark[x] = code > 3 ? uint8_t(code - 3) : 0;
            light[x] = code > 3 ? 0 : code;
        } else {
            light[x] = code & 1;
            dark[x] = code >> 1;
        }
    }
}

void SplitThree(uint8_t* dark, uint8_t* middle, uint8_t* light, int32_t bitsPerDot, int32_t lastIndex) {
    for (int32_t x = 0; x <= lastIndex; ++x) {
        const uint8_t code = dark[x];
        uint8_t d = 0, m = 0, l = 0;
        if (bitsPerDot == 2) {
            if (code > 6)
                d = uint8_t(code - 6);
            else if (code >= 4)
                m = uint8_t(code - 3);
            else
                l = code;
        } else if (code == 3) {
            d = 1;
        } else {
            l = code & 1;
            m = code >> 1;
        }
        dark[x] = d;
        middle[x] = m;
        light[x] = l;
    }
}

}  // namespace vz
