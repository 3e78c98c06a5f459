// Error diffusion and the light-ink splits.
#include "output/halftone_kernels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vz {

namespace {

// Selections on the error-diffusion carry path. Their conditions go either way
// at random, so they must be conditional moves, which the compiler does not
// always choose by itself; elsewhere the plain expressions.

// Each helper has its x86-64 assembly and its portable form; `native` picks the
// assembly where there is one, and the portable form is built everywhere so the
// tests compare both with the dot-at-a-time definition.
// `negative` when a + b < 0, else `otherwise`.
template <bool native>
inline int64_t pickIfNegative(int64_t a, int64_t b, int64_t negative, int64_t otherwise) {
#if defined(__x86_64__)
    if constexpr (native) {
    asm("addq %[b], %[a]\n\tcmovsq %[negative], %[r]"
        : [r] "+r"(otherwise), [a] "+r"(a)
        : [b] "r"(b), [negative] "r"(negative)
        : "cc");
    return otherwise;
    }
#endif
    return a + b < 0 ? negative : otherwise;
}

// The row below's sums after a dot with error `err`: `below` (already s1 +
// 3 err) becomes `above` again without error; otherwise s1 takes `nextS1` and
// s2 takes err. Updated in their own registers.
template <bool native>
inline void moveSums(int32_t err, int32_t& below, int32_t above, int32_t& s1, int32_t nextS1, int32_t& s2) {
#if defined(__x86_64__)
    if constexpr (native) {
    asm("testl %[err], %[err]\n\t"
        "cmovzl %[above], %[below]\n\t"
        "cmovnzl %[nextS1], %[s1]\n\t"
        "cmovnzl %[err], %[s2]"
        : [below] "+r"(below), [s1] "+r"(s1), [s2] "+r"(s2)
        : [err] "r"(err), [above] "r"(above), [nextS1] "r"(nextS1)
        : "cc");
    return;
    }
#endif
    if (err == 0) {
        below = above;
    } else {
        s1 = nextS1;
        s2 = err;
    }
}

// v held to low..high (low <= high), both comparisons made on v as given; the
// result stays in v's register, so the carried value moves nowhere.
template <bool native>
inline int64_t clampTo(int64_t v, int64_t low, int64_t high) {
#if defined(__x86_64__)
    if constexpr (native) {
    const int64_t given = v;
    asm("cmpq %[low], %[v]\n\t"
        "cmovlq %[low], %[v]\n\t"
        "cmpq %[high], %[given]\n\t"
        "cmovgq %[high], %[v]"
        : [v] "+&r"(v)
        : [given] "r"(given), [low] "r"(low), [high] "r"(high)
        : "cc");
    return v;
    }
#endif
    return v < low ? low : v > high ? high : v;
}

// The error row as the definition reads it, a dot at a time; for level tables
// whose values lie outside 0..255, which the fast pass below does not cover.
template <int step>
void diffusePlain(const LevelSet& set, const std::array<int32_t, 256>& noise, uint8_t* data, int32_t* errorRow,
                  int32_t width, int32_t x, int32_t e, uint8_t counter) {
    int32_t carry = 0, s1 = 0, s2 = 0;
    for (int32_t k = 0; k < width; ++k, x += step, e += step) {
        const int32_t t = (carry + errorRow[e] + 8) / 16;
        int32_t v = std::clamp(t + int32_t(data[x]), 0, 255);
        ++counter;
        v = std::clamp(v + noise[counter], 0, 255);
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

// The two 16-bit halves at byte `offset` from `at`, an address inside
// `records`; the offset is added in the load itself.
template <bool native>
inline void loadHalves(const CarryRecord* records, intptr_t at, int64_t offset, int64_t& floor, int64_t& ceil) {
#if defined(__x86_64__)
    if constexpr (native) {
    asm("movzwl (%[at],%[offset]), %k[floor]\n\t"
        "movzwl 2(%[at],%[offset]), %k[ceil]"
        : [floor] "=&r"(floor), [ceil] "=r"(ceil)
        : [at] "r"(at), [offset] "r"(offset), "m"(*reinterpret_cast<const CarryRecord(*)[kValues]>(records)));
    return;
    }
#endif
    (void)records;
    uint16_t halves[2];
    std::memcpy(halves, reinterpret_cast<const void*>(at + offset), sizeof halves);
    floor = halves[0];
    ceil = halves[1];
}

// Per counter value: the noise and the bounds of the clamped value, in 64ths
// and, for the bounds, as addresses in the carry records (see below).
struct NoiseBounds {
    int64_t noise, low, high, unused;
};

// Per chosen value v: err, 3 err and 5 err, the code.
struct ValueRecord {
    int16_t err, err3, err5;
    uint8_t code, unused;
};

// What a stretch hands on to the next: the last chosen value (as below) and
// the row below's sums.
struct DiffusionState {
    intptr_t value;
    int32_t s1, s2;
};

// Dots 0, step, ..., step (count - 1) of a stretch in which the noise counter
// does not wrap; `bounds` is read in the same direction as the row. On the
// path from one dot to the next: a table read, a selection and a clamp.
//
// A chosen value v is carried as the address of its carry record, records +
// 64 v, so the next dot's read needs only its remainder added; `scaled` and
// the bounds hold such addresses too, and the value records are found from
// the address by `valuesByAddress` + address / 64.
template <int step, bool native>
DiffusionState diffuseStretch(const CarryRecord* records, intptr_t valuesByAddress, const intptr_t* scaled,
                              const NoiseBounds* bounds, uint8_t* d, int32_t* er, int32_t count, DiffusionState s) {
    intptr_t value = s.value;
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
        loadHalves<native>(records, value, four & 60, floor, ceil);
        const int64_t shifted = q + scaled[d[k]] + bounds[k].noise;
        // t = (carry + A) / 16 truncated towards zero is q + floor(...) when that is
        // not negative, else q + ceil(...); t + data + noise is then held to the bounds
        const int64_t w = pickIfNegative<native>(q, floor, shifted + ceil, shifted + floor);
        value = clampTo<native>(w, bounds[k].low, bounds[k].high);
        const ValueRecord& chosen =
            *reinterpret_cast<const ValueRecord*>(valuesByAddress + (uintptr_t(value) / kScale) * sizeof(ValueRecord));
        d[k] = chosen.code;
        // Without error the sums in flight stay where they are.
        int32_t below = s1 + chosen.err3;
        moveSums<native>(chosen.err, below, above, s1, s2 + chosen.err5, s2);
        er[k] = below;
    }
    return {value, s1, s2};
}

}  // namespace

// The tables of one level set and noise table, built once for the rows that
// follow: building them costs about as much as a few hundred dots.
struct DiffusionTables::Fast {
    CarryRecord records[kValues];
    ValueRecord values[256];
    intptr_t scaled[256];
    NoiseBounds bounds[2][256];  // counter values in row order: rightwards, leftwards
    intptr_t valuesByAddress = 0;
};

namespace {

// True when every level value is 0..255, as the level-set builders make them.
bool levelValuesInByteRange(const LevelSet& set) {
    return std::all_of(set.Quant.begin(), set.Quant.end(), [](int32_t q) { return q >= 0 && q <= 255; });
}

// One error-diffusion pass in the direction `step` (+1 or -1), starting at dot
// `x` with error index `e`, for level values 0..255.
//
// The dependency from one dot to the next runs only through the carry, so the
// loop keeps that path short: one table read gives both candidates for the
// truncated sixteenth, and the two clamps, of t + data[x] and of the noise added
// to that, are one clamp of t + data[x] + noise between bounds that depend on
// the noise alone: Clamp(Clamp(w) + n) = Clamp(w + n, Clamp(n), Clamp(255 + n)).
template <int step, bool native>
void diffuse(const DiffusionTables::Fast& t, uint8_t* data, int32_t* errorRow, int32_t width, int32_t x, int32_t e,
             uint8_t counter) {
    const CarryRecord* records = t.records;
    const intptr_t base = reinterpret_cast<intptr_t>(records);
    const NoiseBounds* bounds = t.bounds[step > 0 ? 0 : 1];
    const intptr_t valuesByAddress = t.valuesByAddress;
    const intptr_t* scaled = t.scaled;
    DiffusionState s{base + intptr_t(kStart) * kScale, 0, 0};
    uint8_t* d = data + x;
    int32_t* er = errorRow + e;
    int32_t c = uint8_t(counter + 1);
    for (int32_t left = width; left > 0;) {
        const int32_t count = std::min(left, 256 - c);
        s = diffuseStretch<step, native>(records, valuesByAddress, scaled, bounds + (step > 0 ? c : 255 - c), d, er,
                                         count, s);
        d += step * count;
        er += step * count;
        left -= count;
        c = 0;
    }
    *er = s.s1;
}

}  // namespace

DiffusionTables::DiffusionTables(const LevelSet& set, const NoiseTable& noise) : set_(set), noise_(noise) {
    if (!levelValuesInByteRange(set)) return;
    fast_ = std::make_unique<Fast>();
    Fast& t = *fast_;
    for (int32_t v = 0; v < kValues; ++v) {
        const int32_t err = v == kStart ? 0 : v - set.Quant[std::size_t(v)];
        if (v != kStart)
            t.values[v] = {int16_t(err), int16_t(3 * err), int16_t(5 * err), uint8_t(set.Code[std::size_t(v)]), 0};
        // 1792 = 16 x 112 makes the sum positive
        const uint32_t a = uint32_t(7 * err + 1792);
        for (uint32_t r = 0; r < 16; ++r)
            t.records[v].byRemainder[r] = {uint16_t(((a + r) >> 4) * kScale + (kBias - 112 * kScale)),
                                           uint16_t(((a + r + 15) >> 4) * kScale + (kBias - 112 * kScale))};
    }
    const intptr_t base = reinterpret_cast<intptr_t>(t.records);  // a multiple of 64
    t.valuesByAddress = reinterpret_cast<intptr_t>(t.values) - (base / kScale) * intptr_t(sizeof(ValueRecord));
    for (int32_t v = 0; v < 256; ++v) t.scaled[v] = base + intptr_t(v) * kScale;
    for (int32_t c = 0; c < 256; ++c) {
        const int32_t m = noise[std::size_t(c)];
        const NoiseBounds b = {int64_t(m) * kScale, base + std::clamp(m, 0, 255) * kScale,
                               base + std::clamp(255 + m, 0, 255) * kScale, 0};
        t.bounds[0][c] = b;
        t.bounds[1][255 - c] = b;
    }
}

DiffusionTables::~DiffusionTables() = default;

void diffuseRow(const DiffusionTables& tables, uint8_t counter, uint8_t* data, int32_t* errorRow, int32_t width,
                int32_t direction, KernelPath path) {
    if (data == nullptr || errorRow == nullptr || width <= 0) return;
    const bool right = direction > 0;
    const int32_t x = right ? 0 : width - 1;
    const int32_t e = right ? 0 : width + 1;
    if (!tables.fast_) {
        (right ? diffusePlain<1> : diffusePlain<-1>)(tables.set_, tables.noise_, data, errorRow, width, x, e, counter);
        return;
    }
    const bool native = path == KernelPath::Native;
    if (right)
        (native ? diffuse<1, true> : diffuse<1, false>)(*tables.fast_, data, errorRow, width, x, e, counter);
    else
        (native ? diffuse<-1, true> : diffuse<-1, false>)(*tables.fast_, data, errorRow, width, x, e, counter);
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
