// Threshold screening of one plane row along a rotated axis: a portable form a
// dot at a time and, on x86-64 machines with AVX2, eight dots at a time, with the
// levels looked up in AVX-512 registers where the processor has them.
#include "output/screen_kernel.h"

#include <algorithm>
#include <cstring>

#include "output/halftone_kernels.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vz {

namespace {

// A row's level set and noise packed for its loops. Per value v: the position
// inside its level in the upper 16 bits (signed) and the low byte of the code in
// the lowest, so one read gives both; the dot's code is the low byte of
// packed - (position + noise > threshold), as a borrow reaches only the bits
// above. The noise runs on for eight counter values past 255, so the noise of
// eight dots in a row is one read.
struct ScreenTables {
    alignas(32) int32_t levels[256];
    alignas(32) int32_t noise[256 + 8];
    // the same levels as byte planes: the position's low and high byte, the code
    alignas(64) uint8_t quantLow[256];
    alignas(64) uint8_t quantHigh[256];
    alignas(64) uint8_t code[256];

    ScreenTables(const LevelSet& set, const NoiseTable& noiseTable) {
        for (int32_t v = 0; v < 256; ++v) {
            const uint32_t quant = uint32_t(set.ScreenQuant[std::size_t(v)]);
            code[v] = uint8_t(set.ScreenCode[std::size_t(v)]);
            levels[v] = int32_t((quant << 16) | code[v]);
            quantLow[v] = uint8_t(quant);
            quantHigh[v] = uint8_t(quant >> 8);
        }
        for (int32_t c = 0; c < 256 + 8; ++c) noise[c] = noiseTable[std::size_t(c & 255)];
    }

    // True when every position fits in 16 bits and no position plus noise can
    // overflow, as for the level sets and noise tables the builders make.
    static bool fit(const LevelSet& set, const NoiseTable& noiseTable) {
        constexpr int32_t kNoiseLimit = 1 << 20;
        return std::all_of(set.ScreenQuant.begin(), set.ScreenQuant.end(),
                           [](int32_t q) { return q >= INT16_MIN && q <= INT16_MAX; }) &&
               std::all_of(noiseTable.begin(), noiseTable.end(),
                           [](int32_t n) { return n >= -kNoiseLimit && n <= kNoiseLimit; });
    }
};

// The dot's code from its packed level, noise and threshold.
inline uint8_t screenedCode(int32_t packed, int32_t noise, int32_t threshold) {
    return uint8_t(uint32_t(packed) - uint32_t((packed >> 16) + noise > threshold));
}

constexpr bool powerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// The dots of one stretch in which neither coordinate wraps around 2^32, a dot at
// a time: the matrix row and column kept modulo W and H by counting, so no dot
// pays for a division. `u`, `v` and `counter` are the values before the first
// dot's step.
void stretchPortable(const ScreenTables& t, const ThresholdScreen& screen, uint8_t* data, int32_t count, uint32_t u,
                     uint32_t v, int32_t sin, int32_t cos, uint8_t counter) {
    const uint8_t* matrix = screen.thresholds();
    const int32_t w = screen.width();
    const int32_t h = screen.height();
    int32_t row = int32_t((u >> 16) % uint32_t(w));
    int32_t col = int32_t((v >> 16) % uint32_t(h));
    int32_t lowU = int32_t(u & 0xFFFF);
    int32_t lowV = int32_t(v & 0xFFFF);
    uint8_t c = counter;
    for (int32_t x = 0; x < count; ++x) {
        lowU += cos;  // cos <= 65536: the integer part moves by 0 or 1
        row += lowU >> 16;
        lowU &= 0xFFFF;
        row = row >= w ? row - w : row;
        lowV -= sin;  // sin <= 65536: the integer part moves by 0 or -1
        col += lowV >> 31;
        lowV &= 0xFFFF;
        col = col < 0 ? col + h : col;
        ++c;
        data[x] = screenedCode(t.levels[data[x]], t.noise[c], matrix[row * kMatrixStride + col]);
    }
}

// Dots on a screen whose sides are powers of two, a dot at a time: the matrix row
// and column are the coordinates' integer parts masked, which stay right when a
// coordinate wraps around 2^32 (2^16 is a multiple of every side).
void maskedPortable(const ScreenTables& t, const ThresholdScreen& screen, uint8_t* data, int32_t count, uint32_t u,
                    uint32_t v, int32_t sin, int32_t cos, uint8_t counter) {
    const uint8_t* matrix = screen.thresholds();
    const uint32_t rowMask = uint32_t(screen.width() - 1);
    const uint32_t colMask = uint32_t(screen.height() - 1);
    uint8_t c = counter;
    for (int32_t x = 0; x < count; ++x) {
        u += uint32_t(cos);
        v -= uint32_t(sin);
        ++c;
        data[x] = screenedCode(t.levels[data[x]], t.noise[c],
                               matrix[((u >> 16) & rowMask) * kMatrixStride + ((v >> 16) & colMask)]);
    }
}

// One dot sampled the plain way, straight from the level set: the dot whose step
// wraps a coordinate, and every dot of a level set too wide for the packed tables.
void screenDot(const LevelSet& set, const NoiseTable& noise, const ThresholdScreen& screen, uint8_t* data, int32_t x,
               uint32_t u, uint32_t v, uint8_t counter) {
    const uint32_t row = (u >> 16) % uint32_t(screen.width());
    const uint32_t col = (v >> 16) % uint32_t(screen.height());
    const int32_t threshold = screen.thresholds()[row * kMatrixStride + col];
    const uint8_t value = data[x];
    data[x] = uint8_t(set.ScreenCode[value] - int32_t(set.ScreenQuant[value] + noise[counter] > threshold));
}

// The kernel of a stretch: the tables, the screen, the stretch's dots and count,
// u, v, sin, cos and the counter as for stretchPortable.
using StretchKernel = void (*)(const ScreenTables&, const ThresholdScreen&, uint8_t*, int32_t, uint32_t, uint32_t,
                               int32_t, int32_t, uint8_t);

#if defined(__x86_64__)

#define VZ_AVX2 __attribute__((target("avx2")))
#define VZ_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

// How the eight lanes hold one matrix coordinate of eight neighbouring dots:
// Mask, for a side that is a power of two: the 16.16 coordinates, whose integer
// parts masked are the index; Subtract (sides of 8 and more) and Table (the
// other sides below 8): the fractions and the integer parts modulo the side,
// brought back into range after each step of eight dots by one compare and
// subtract, or by a lookup in a table of remainders.
enum class Fold { Mask, Subtract, Table };

constexpr Fold foldFor(int32_t side) {
    return powerOfTwo(side) ? Fold::Mask : side >= 8 ? Fold::Subtract : Fold::Table;
}

struct Axis {
    __m256i whole;     // Mask
    __m256i fraction;  // Subtract, Table
    __m256i index;     // Subtract, Table: 0..side - 1
    __m256i step;      // eight dots' step
    __m256i side;      // Mask: side - 1; Subtract: the side; Table: the remainders
};

// Lanes k = 0..7 at first + (k + 1) perDot, the coordinate of a stretch's first
// eight dots; a rising axis moves up (U), a falling one down (V).
template <Fold fold, bool rising>
VZ_AVX2_INLINE Axis axisStart(uint32_t first, int32_t perDot, int32_t side) {
    const uint32_t move = rising ? uint32_t(perDot) : uint32_t(-perDot);
    alignas(32) int32_t whole[8], fraction[8], index[8];
    for (int32_t k = 0; k < 8; ++k) {
        const uint32_t at = first + uint32_t(k + 1) * move;
        whole[k] = int32_t(at);
        fraction[k] = int32_t(at & 0xFFFF);
        index[k] = int32_t((at >> 16) % uint32_t(side));
    }
    Axis a;
    a.whole = _mm256_load_si256(reinterpret_cast<const __m256i*>(whole));
    a.fraction = _mm256_load_si256(reinterpret_cast<const __m256i*>(fraction));
    a.index = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
    a.step = _mm256_set1_epi32(int32_t(8 * move));
    if constexpr (fold == Fold::Mask) {
        a.side = _mm256_set1_epi32(side - 1);
    } else if constexpr (fold == Fold::Subtract) {
        a.side = _mm256_set1_epi32(side);
    } else {
        // Rising, the counted index reaches at most side + 7 < 16; falling, it
        // reaches down to -8 and is looked up 8 higher.
        alignas(16) uint8_t remainders[16];
        for (int32_t i = 0; i < 16; ++i) remainders[i] = uint8_t((rising ? i : i - 8 + 8 * side) % side);
        a.side = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(remainders)));
    }
    return a;
}

// The lanes' index on the axis, 0..side - 1.
template <Fold fold>
VZ_AVX2_INLINE __m256i axisIndex(const Axis& a) {
    if constexpr (fold == Fold::Mask) return _mm256_and_si256(_mm256_srli_epi32(a.whole, 16), a.side);
    return a.index;
}

// The lanes moved on by eight dots.
template <Fold fold, bool rising>
VZ_AVX2_INLINE void axisStep(Axis& a) {
    if constexpr (fold == Fold::Mask) {
        a.whole = _mm256_add_epi32(a.whole, a.step);
        return;
    }
    // The fraction moves by at most 8 x 65536: the integer part by -8..8.
    a.fraction = _mm256_add_epi32(a.fraction, a.step);
    __m256i index = _mm256_add_epi32(a.index, _mm256_srai_epi32(a.fraction, 16));
    a.fraction = _mm256_and_si256(a.fraction, _mm256_set1_epi32(0xFFFF));
    if constexpr (fold == Fold::Subtract) {
        if constexpr (rising)
            index = _mm256_sub_epi32(index, _mm256_andnot_si256(_mm256_cmpgt_epi32(a.side, index), a.side));
        else
            index =
                _mm256_add_epi32(index, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), index), a.side));
    } else {
        if constexpr (!rising) index = _mm256_add_epi32(index, _mm256_set1_epi32(8));
        // only the lowest byte of a lane is an index below 16; the others look up 0..
        index = _mm256_and_si256(_mm256_shuffle_epi8(a.side, index), _mm256_set1_epi32(0xFF));
    }
    a.index = index;
}

// The thresholds of the lanes' eight dots. Each is the lowest byte of the 32-bit
// word read from its address where every such word lies inside the matrix, else
// of the aligned word that holds it (`nearEnd`: the screen's last thresholds lie
// in the matrix's last 3 bytes).
template <Fold rowFold, Fold colFold, bool nearEnd>
VZ_AVX2_INLINE __m256i thresholdsOf(const int* matrix, const Axis& rows, const Axis& cols) {
    const __m256i at = _mm256_add_epi32(_mm256_slli_epi32(axisIndex<rowFold>(rows), 8), axisIndex<colFold>(cols));
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    if constexpr (nearEnd) {
        const __m256i word = _mm256_i32gather_epi32(matrix, _mm256_andnot_si256(_mm256_set1_epi32(3), at), 1);
        const __m256i shift = _mm256_slli_epi32(_mm256_and_si256(at, _mm256_set1_epi32(3)), 3);
        return _mm256_and_si256(_mm256_srlv_epi32(word, shift), byteMask);
    }
    return _mm256_and_si256(_mm256_i32gather_epi32(matrix, at, 1), byteMask);
}

// The lowest bytes of eight lanes stored as eight dots.
VZ_AVX2_INLINE void storeLowBytes(uint8_t* to, __m256i lanes) {
    // into bytes 0..3 of each half, then the halves' first words together
    const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                                              -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i codes =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(lanes, lowBytes), _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(codes));
}

// Eight dots at a time while a whole eight remain, the rest a dot at a time.
template <Fold rowFold, Fold colFold, bool nearEnd>
VZ_AVX2 void stretchAvx2(const ScreenTables& t, const ThresholdScreen& screen, uint8_t* data, int32_t count, uint32_t u,
                         uint32_t v, int32_t sin, int32_t cos, uint8_t counter) {
    const int* matrix = reinterpret_cast<const int*>(screen.thresholds());
    Axis rows = axisStart<rowFold, true>(u, cos, screen.width());
    Axis cols = axisStart<colFold, false>(v, sin, screen.height());
    int32_t x = 0;
    uint8_t c = counter;
    for (; x + 8 <= count; x += 8) {
        const __m256i threshold = thresholdsOf<rowFold, colFold, nearEnd>(matrix, rows, cols);
        const __m256i values = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(data + x)));
        const __m256i packed = _mm256_i32gather_epi32(t.levels, values, 4);
        const __m256i noise = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.noise + c + 1));
        const __m256i through = _mm256_cmpgt_epi32(_mm256_add_epi32(_mm256_srai_epi32(packed, 16), noise), threshold);
        storeLowBytes(data + x, _mm256_add_epi32(packed, through));
        c = uint8_t(c + 8);
        axisStep<rowFold, true>(rows);
        axisStep<colFold, false>(cols);
    }
    if (x < count)
        stretchPortable(t, screen, data + x, count - x, u + uint32_t(x) * uint32_t(cos),
                        v - uint32_t(x) * uint32_t(sin), sin, cos, c);
}

#define VZ_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi")))
#define VZ_AVX512_INLINE __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"), always_inline)) inline

// A 256-byte table in four registers, looked up by 64 values at once.
struct ByteTable {
    __m512i part[4];
};

VZ_AVX512_INLINE ByteTable loadByteTable(const uint8_t* table) {
    ByteTable b;
    for (int32_t i = 0; i < 4; ++i) b.part[i] = _mm512_load_si512(table + 64 * i);
    return b;
}

VZ_AVX512_INLINE __m512i lookUp(const ByteTable& b, __m512i values, __mmask64 high) {
    return _mm512_mask_blend_epi8(high, _mm512_permutex2var_epi8(b.part[0], values, b.part[1]),
                                  _mm512_permutex2var_epi8(b.part[2], values, b.part[3]));
}

// The 16-bit positions of 32 dots from their low and high bytes.
VZ_AVX512_INLINE __m512i positions(const uint8_t* low, const uint8_t* high) {
    return _mm512_or_si512(
        _mm512_cvtepu8_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(low))),
        _mm512_slli_epi16(_mm512_cvtepu8_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(high))), 8));
}

// The same dots in blocks of 64 whose levels are looked up in registers, 64 at
// once, so only the thresholds are gathered; the last block of a stretch goes
// through a copy of its own, walked on past the stretch's end and then dropped
// (the walk stays inside the screen).
template <Fold rowFold, Fold colFold, bool nearEnd>
VZ_AVX512 void stretchAvx512(const ScreenTables& t, const ThresholdScreen& screen, uint8_t* data, int32_t count,
                             uint32_t u, uint32_t v, int32_t sin, int32_t cos, uint8_t counter) {
    const int* matrix = reinterpret_cast<const int*>(screen.thresholds());
    Axis rows = axisStart<rowFold, true>(u, cos, screen.width());
    Axis cols = axisStart<colFold, false>(v, sin, screen.height());
    const ByteTable quantLow = loadByteTable(t.quantLow);
    const ByteTable quantHigh = loadByteTable(t.quantHigh);
    const ByteTable code = loadByteTable(t.code);
    alignas(64) uint8_t lows[64];
    alignas(64) uint8_t highs[64];
    alignas(64) int16_t quants[64];
    alignas(64) uint8_t codes[64];
    alignas(64) uint8_t last[64] = {};
    uint8_t c = counter;
    for (int32_t x = 0; x < count; x += 64) {
        const int32_t n = std::min(64, count - x);
        uint8_t* d = data + x;
        if (n < 64) d = static_cast<uint8_t*>(std::memcpy(last, d, std::size_t(n)));
        const __m512i values = _mm512_loadu_si512(d);
        const __mmask64 high = _mm512_movepi8_mask(values);
        _mm512_store_si512(lows, lookUp(quantLow, values, high));
        _mm512_store_si512(highs, lookUp(quantHigh, values, high));
        _mm512_store_si512(codes, lookUp(code, values, high));
        _mm512_store_si512(quants, positions(lows, highs));
        _mm512_store_si512(quants + 32, positions(lows + 32, highs + 32));
        for (int32_t k = 0; k < 64; k += 8) {
            const __m256i threshold = thresholdsOf<rowFold, colFold, nearEnd>(matrix, rows, cols);
            const __m256i quant = _mm256_cvtepi16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(quants + k)));
            const __m256i noise = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.noise + c + 1));
            const __m256i through = _mm256_cmpgt_epi32(_mm256_add_epi32(quant, noise), threshold);
            const __m256i dotCode = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(codes + k)));
            storeLowBytes(d + k, _mm256_add_epi32(dotCode, through));
            c = uint8_t(c + 8);
            axisStep<rowFold, true>(rows);
            axisStep<colFold, false>(cols);
        }
        if (n < 64) std::memcpy(data + x, last, std::size_t(n));
    }
}

template <Fold rowFold, Fold colFold>
StretchKernel simdKernelFor(const ThresholdScreen& screen, bool byteLookups) {
    if ((screen.width() - 1) * kMatrixStride + screen.height() - 1 > kMatrixBytes - 4)
        return byteLookups ? stretchAvx512<rowFold, colFold, true> : stretchAvx2<rowFold, colFold, true>;
    return byteLookups ? stretchAvx512<rowFold, colFold, false> : stretchAvx2<rowFold, colFold, false>;
}

template <Fold rowFold>
StretchKernel simdKernelFor(const ThresholdScreen& screen, bool byteLookups) {
    switch (foldFor(screen.height())) {
        case Fold::Mask: return simdKernelFor<rowFold, Fold::Mask>(screen, byteLookups);
        case Fold::Subtract: return simdKernelFor<rowFold, Fold::Subtract>(screen, byteLookups);
        case Fold::Table: break;
    }
    return simdKernelFor<rowFold, Fold::Table>(screen, byteLookups);
}

StretchKernel simdKernelFor(const ThresholdScreen& screen, bool byteLookups) {
    switch (foldFor(screen.width())) {
        case Fold::Mask: return simdKernelFor<Fold::Mask>(screen, byteLookups);
        case Fold::Subtract: return simdKernelFor<Fold::Subtract>(screen, byteLookups);
        case Fold::Table: break;
    }
    return simdKernelFor<Fold::Table>(screen, byteLookups);
}

#endif

// The kernel for a screen in the form asked for, and whether it stays right when
// a coordinate wraps around 2^32 (then the row is one stretch).
StretchKernel kernelFor(const ThresholdScreen& screen, ScreenForm form, bool& wrapsSafely) {
    wrapsSafely = powerOfTwo(screen.width()) && powerOfTwo(screen.height());
#if defined(__x86_64__)
    if (form != ScreenForm::Portable) return simdKernelFor(screen, form == ScreenForm::Avx512);
#else
    (void)form;
#endif
    return wrapsSafely ? maskedPortable : stretchPortable;
}

}  // namespace

bool screenFormAvailable(ScreenForm form) {
#if defined(__x86_64__)
    if (form == ScreenForm::Avx2) return __builtin_cpu_supports("avx2");
    if (form == ScreenForm::Avx512)
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512vbmi");
#endif
    return form == ScreenForm::Portable;
}

void screenRow(const LevelSet& set, const NoiseTable& noise, const ThresholdScreen& screen, uint32_t originU,
               uint32_t originV, int32_t sin, int32_t cos, uint8_t counter, uint8_t* data, int32_t width,
               KernelPath path) {
    static const ScreenForm best = screenFormAvailable(ScreenForm::Avx512) ? ScreenForm::Avx512
                                   : screenFormAvailable(ScreenForm::Avx2) ? ScreenForm::Avx2
                                                                           : ScreenForm::Portable;
    screenRowAs(path == KernelPath::Native ? best : ScreenForm::Portable, set, noise, screen, originU, originV, sin,
                cos, counter, data, width);
}

void screenRowAs(ScreenForm form, const LevelSet& set, const NoiseTable& noise, const ThresholdScreen& screen,
                 uint32_t originU, uint32_t originV, int32_t sin, int32_t cos, uint8_t counter, uint8_t* data,
                 int32_t width) {
    if (data == nullptr || width <= 0) return;
    // the other coordinate's row start moves by the row width so the walk stays non-negative
    uint32_t u = originU;
    uint32_t v = originV + uint32_t(width) * uint32_t(sin);
    sin = std::clamp(sin, 0, 65536);
    cos = std::clamp(cos, 0, 65536);
    if (!ScreenTables::fit(set, noise)) {
        for (int32_t x = 0; x < width; ++x) {
            u += uint32_t(cos);
            v -= uint32_t(sin);
            ++counter;
            screenDot(set, noise, screen, data, x, u, v, counter);
        }
        return;
    }
    const ScreenTables tables(set, noise);
    bool wrapsSafely = false;
    const StretchKernel kernel = kernelFor(screen, form, wrapsSafely);
    if (wrapsSafely) {
        kernel(tables, screen, data, width, u, v, sin, cos, counter);
        return;
    }
    int32_t x = 0;
    constexpr uint64_t kWrap = uint64_t(1) << 32;
    while (x < width) {
        // steps until U passes 2^32 or V passes below 0, counted from the current dot
        const uint64_t untilU = cos > 0 ? (kWrap - u + uint64_t(cos) - 1) / uint64_t(cos) : kWrap;
        const uint64_t untilV = sin > 0 ? uint64_t(v) / uint64_t(sin) + 1 : kWrap;
        const int32_t clean = int32_t(std::min<uint64_t>({untilU - 1, untilV - 1, uint64_t(width - x)}));
        kernel(tables, screen, data + x, clean, u, v, sin, cos, counter);
        u += uint32_t(clean) * uint32_t(cos);
        v -= uint32_t(clean) * uint32_t(sin);
        counter = uint8_t(counter + clean);
        x += clean;
        if (x == width) break;
        u += uint32_t(cos);
        v -= uint32_t(sin);
        ++counter;
        screenDot(set, noise, screen, data, x, u, v, counter);
        ++x;
    }
}

}  // namespace vz
