// Error diffusion, rotated threshold screening and the light-ink splits.
#include "output/halftone_kernels.h"

#include <algorithm>

namespace vz {

namespace {

// Selections on the error-diffusion carry path. Their conditions go either way
// at random, so they must be conditional moves, which the compiler does not
// always choose by itself; elsewhere the plain expressions.

// `negative` when a + b < 0, else `otherwise`.
inline int64_t pickIfNegative(int64_t a, int64_t b, int64_t negative, int64_t otherwise) {
#if defined(__x86_64__)
    asm("addq %[b], %[a]\n\tcmovsq %[negative], %[r]"
        : [r] "+r"(otherwise), [a] "+r"(a)
        : [b] "r"(b), [negative] "r"(negative)
        : "cc");
    return otherwise;
#else
    return a + b < 0 ? negative : otherwise;
#endif
}

// With v = 0, a, b and c become the values kept for them.
inline void keepIfZero(int32_t v, int32_t& a, int32_t keepA, int32_t& b, int32_t keepB, int32_t& c, int32_t keepC) {
#if defined(__x86_64__)
    asm("testl %[v], %[v]\n\t"
        "cmovzl %[ka], %[a]\n\t"
        "cmovzl %[kb], %[b]\n\t"
        "cmovzl %[kc], %[c]"
        : [a] "+r"(a), [b] "+r"(b), [c] "+r"(c)
        : [v] "r"(v), [ka] "r"(keepA), [kb] "r"(keepB), [kc] "r"(keepC)
        : "cc");
#else
    if (v == 0) {
        a = keepA;
        b = keepB;
        c = keepC;
    }
#endif
}

// v held to low..high (low <= high), both comparisons made on v itself.
inline int64_t clampTo(int64_t v, int64_t low, int64_t high) {
#if defined(__x86_64__)
    int64_t r;
    asm("cmpq %[low], %[v]\n\t"
        "movq %[v], %[r]\n\t"
        "cmovlq %[low], %[r]\n\t"
        "cmpq %[high], %[v]\n\t"
        "cmovgq %[high], %[r]"
        : [r] "=&r"(r)
        : [v] "r"(v), [low] "r"(low), [high] "r"(high)
        : "cc");
    return r;
#else
    return v < low ? low : v > high ? high : v;
#endif
}

// The error row as the definition reads it, a dot at a time; for level tables
// whose values lie outside 0..255, which the fast pass below does not cover.
template <int step>
void diffusePlain(const HalftoneTables& tables, uint8_t* data, int32_t* errorRow, int32_t width, int32_t x,
                  int32_t e, uint8_t counter) {
    const LevelSet& set = tables.current();
    int32_t carry = 0, s1 = 0, s2 = 0;
    for (int32_t k = 0; k < width; ++k, x += step, e += step) {
        const int32_t t = (carry + errorRow[e] + 8) / 16;
        int32_t v = std::clamp(t + int32_t(data[x]), 0, 255);
        ++counter;
        v = std::clamp(v + tables.noise()[counter], 0, 255);
        data[x] = uint8_t(set.Code[std::size_t(v)]);
        const int32_t err = v - set.Quant[std::size_t(v)];
        carry = 7 * err;
        if (err != 0) {
            errorRow[e] = s1 + 3 * err;
            s1 = s2 + 5 * err;
            s2 = err;
        }
    }
    errorRow[e] = s1;
}

// The error-diffusion tables of one level set, in units of 1/64 so that a value
// v is the byte offset of its record: for each v (and 256 for the row start,
// with no carry), sixteen pairs, one per remainder r = (above + 8) mod 16 of the
// sum from the row above, of floor and ceiling of (7 x err(v) + r) / 16, times 64,
// plus kBias, which keeps them positive (a zero-extending read is the quicker).
constexpr int32_t kStart = 256;
constexpr int32_t kValues = 257;
constexpr int32_t kScale = 64;
constexpr int32_t kBias = 8192;  // above 113 x 64, a multiple of 64
struct Sixteenths {
    uint16_t floor, ceil;
};
struct alignas(64) CarryRecord {
    Sixteenths byRemainder[16];
};
static_assert(sizeof(CarryRecord) == kScale);

// The two 16-bit halves at `row` + `offset` inside `records`, read with the
// offset (the carried value) added in the load itself; the row is known early.
inline void loadHalves(const CarryRecord* records, const char* row, int64_t offset, int64_t& floor,
                       int64_t& ceil) {
#if defined(__x86_64__)
    asm("movzwl (%[row],%[offset]), %k[floor]\n\t"
        "movzwl 2(%[row],%[offset]), %k[ceil]"
        : [floor] "=&r"(floor), [ceil] "=r"(ceil)
        : [row] "r"(row), [offset] "r"(offset), "m"(*reinterpret_cast<const CarryRecord(*)[kValues]>(records)));
#else
    (void)records;
    const uint16_t* p = reinterpret_cast<const uint16_t*>(row + offset);
    floor = p[0];
    ceil = p[1];
#endif
}

// Per counter value: the noise and the bounds of the clamped value, times 64.
struct NoiseBounds {
    int16_t noise, low, high, unused;
};

// Per chosen value v (and the row start): err, 3 err and 5 err, the code.
struct ValueRecord {
    int32_t err, err3, err5, code;
};
static_assert(sizeof(ValueRecord) * 4 == kScale);

// What a stretch hands on to the next: the offset of the record for the last
// chosen value and the row below's sums.
struct DiffusionState {
    int64_t value;
    int32_t s1, s2;
};

// Dots 0, step, ..., step (count - 1) of a stretch in which the noise counter
// does not wrap; `bounds` is read in the same direction as the row. On the
// path from one dot to the next: a table read, a selection and a clamp.
template <int step>
DiffusionState diffuseStretch(const CarryRecord* records, const ValueRecord* values, const int64_t* scaled,
                              const NoiseBounds* bounds, uint8_t* d, int32_t* er, int32_t count, DiffusionState s) {
    const char* base = reinterpret_cast<const char*>(records);
    int64_t value = s.value;
    int32_t s1 = s.s1, s2 = s.s2;
    // One index for the row, its error sums and the bounds, counted towards 0:
    // -count..-1 from the stretch's end rightwards, count - 1..0 leftwards.
    const int64_t shift = step > 0 ? count : -(int64_t(count) - 1);
    d += shift;
    er += shift;
    bounds += shift;
    for (int64_t k = step > 0 ? -int64_t(count) : int64_t(count) - 1; step > 0 ? k != 0 : k >= 0; k += step) {
        const int32_t above = er[k];
        // A = above + 8 = 16 q + r with 0 <= r < 16, in 64ths: 4 A = 64 q + 4 r;
        // q below carries -kBias, which cancels the table's
        const int64_t four = int64_t(above) * 4 + (32 - kBias);
        const int64_t q = four & ~int64_t(63);
        int64_t floor, ceil;
        loadHalves(records, base + (four & 60), value, floor, ceil);
        const int64_t shifted = q + scaled[d[k]] + bounds[k].noise;
        // t = (carry + A) / 16 truncated towards zero is q + floor(...) when that is
        // not negative, else q + ceil(...); t + data + noise is then held to the bounds
        const int64_t w = pickIfNegative(q, floor, shifted + ceil, shifted + floor);
        value = clampTo(w, bounds[k].low, bounds[k].high);
        // value is 64 v, the byte offset of v's 16-byte record is value / 4
        const ValueRecord& chosen =
            *reinterpret_cast<const ValueRecord*>(reinterpret_cast<const char*>(values) + (uint64_t(value) >> 2));
        d[k] = uint8_t(chosen.code);
        // Without error the sums in flight stay where they are.
        int32_t below = s1 + chosen.err3;
        int32_t nextS1 = s2 + chosen.err5;
        int32_t nextS2 = chosen.err;
        keepIfZero(chosen.err, below, above, nextS1, s1, nextS2, s2);
        er[k] = below;
        s1 = nextS1;
        s2 = nextS2;
    }
    return {value, s1, s2};
}

// One error-diffusion pass in the direction `step` (+1 or -1), starting at dot
// `x` with error index `e`, for level values 0..255.
//
// The dependency from one dot to the next runs only through the carry, so the
// loop keeps that path short: one table read gives both candidates for the
// truncated sixteenth, and the two clamps, of t + data[x] and of the noise added
// to that, are one clamp of t + data[x] + noise between bounds that depend on
// the noise alone: Clamp(Clamp(w) + n) = Clamp(w + n, Clamp(n), Clamp(255 + n)).
template <int step>
void diffuse(const HalftoneTables& tables, uint8_t* data, int32_t* errorRow, int32_t width, int32_t x, int32_t e,
             uint8_t counter) {
    const LevelSet& set = tables.current();
    CarryRecord records[kValues];
    ValueRecord values[256];
    for (int32_t v = 0; v < kValues; ++v) {
        const int32_t err = v == kStart ? 0 : v - set.Quant[std::size_t(v)];
        if (v != kStart) values[v] = {err, 3 * err, 5 * err, set.Code[std::size_t(v)]};
        for (int32_t r = 0; r < 16; ++r) {
            const int32_t a = 7 * err + r + 1792;  // 1792 = 16 x 112 makes it positive
            records[v].byRemainder[r] = {uint16_t((a / 16 - 112) * kScale + kBias),
                                         uint16_t(((a + 15) / 16 - 112) * kScale + kBias)};
        }
    }
    int64_t scaled[256];
    for (int32_t v = 0; v < 256; ++v) scaled[v] = int64_t(v) * kScale;
    // in the order the row is walked: counter values upwards along the row
    alignas(64) NoiseBounds bounds[256];
    for (int32_t c = 0; c < 256; ++c) {
        const int32_t n = tables.noise()[std::size_t(c)];
        bounds[step > 0 ? c : 255 - c] = {int16_t(n * kScale), int16_t(std::clamp(n, 0, 255) * kScale),
                                          int16_t(std::clamp(255 + n, 0, 255) * kScale), 0};
    }

    DiffusionState s{int64_t(kStart) * kScale, 0, 0};
    uint8_t* d = data + x;
    int32_t* er = errorRow + e;
    int32_t c = uint8_t(counter + 1);
    for (int32_t left = width; left > 0;) {
        const int32_t count = std::min(left, 256 - c);
        s = diffuseStretch<step>(records, values, scaled, bounds + (step > 0 ? c : 255 - c), d, er, count, s);
        d += step * count;
        er += step * count;
        left -= count;
        c = 0;
    }
    *er = s.s1;
}

// True when every level value is 0..255, as the level-table builders make them.
bool levelValuesInByteRange(const LevelSet& set) {
    return std::all_of(set.Quant.begin(), set.Quant.end(), [](int32_t q) { return q >= 0 && q <= 255; });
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
    const bool fast = levelValuesInByteRange(tables.current());
    if (direction > 0)
        (fast ? diffuse<1> : diffusePlain<1>)(tables, data, errorRow, width, 0, 0, counter);
    else
        (fast ? diffuse<-1> : diffusePlain<-1>)(tables, data, errorRow, width, width - 1, width + 1, counter);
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
