// The error-diffusion pass of several plane rows at once, one plane in each
// of eight 32-bit lanes, written once over a vector type V so that the portable
// form and the AVX2 form are the same steps. Only lane_diffusion*.cpp include
// it; everything with code sits in an unnamed namespace, so each of them keeps
// its own copy compiled for its own instruction set.
#pragma once

#include <cstdint>

namespace vz {

inline constexpr int kLanes = 8;
// The most level steps a lane takes: nine for ten levels, one to spare.
inline constexpr int kMaxLaneSteps = 10;

// Each lane's level set as steps: Quant and Code (both 0..255) are constant between
// thresholds, and at each threshold they move by fixed amounts. Lanes with
// fewer steps than `count` have steps no value reaches.
struct LaneSteps {
    int32_t count = 0;                               // the most steps of any lane, at least 1
    alignas(32) int32_t below[kMaxLaneSteps][kLanes];   // threshold - 1: a value above it takes the step
    alignas(32) int32_t carry7[kMaxLaneSteps][kLanes];  // -7 x Quant's move
    alignas(32) int32_t packed[kMaxLaneSteps][kLanes];  // Quant's move + 65536 x Code's move
    alignas(32) int32_t start7[kLanes];                 // 7 x Quant(0)
    alignas(32) int32_t offset[kLanes];                 // 8 - 7 x Quant(0)
    alignas(32) int32_t packed0[kLanes];                // Quant(0) + 65536 x Code(0)
};

// A row's noise, dot k of the row reading entry k mod 256 in every lane: 16 x
// the noise and the bounds of the clamped value, which depend on it alone.
struct LaneNoise {
    alignas(32) int32_t noise16[256][kLanes];
    alignas(32) int32_t low[256][kLanes];
    alignas(32) int32_t high[256][kLanes];
};

// One pass: `rows` the lanes' plane rows (width bytes each, dot codes written
// in place), `errors` the lanes' error sums interleaved, (width + 8) x kLanes.
struct LaneRowArgs {
    const LaneSteps* steps;
    const LaneNoise* noise;
    uint8_t* const* rows;
    int32_t* errors;
    int32_t width;
};

// The AVX2 form (lane_diffusion_avx2.cpp): whether it was built, and the pass,
// which is called only where the processor runs AVX2 (lane_diffusion.cpp asks).
extern const bool laneAvx2Built;
void laneRowAvx2(const LaneRowArgs& a, int32_t direction);

namespace {

// The sum of n terms as a tree, so its depth is log2 n rather than n.
template <class V, int n>
inline V sumTree(V (&terms)[n]) {
#pragma GCC unroll 16
    for (int w = 1; w < n; w *= 2)
#pragma GCC unroll 16
        for (int i = 0; i + w < n; i += 2 * w) terms[i] = V::add(terms[i], terms[i + w]);
    return terms[0];
}

// Dots 0..width-1 of every lane, rightwards (step 1) or leftwards from the end
// (step -1), exactly as the one-plane kernel diffuses each of them: the value
// carried from dot to dot is v, and the chain from one v to the next is a
// compare per step, an and, an add tree, one add, a shift, a blend by sign
// and the clamp. Everything else (the code, the error, the row below's sums)
// hangs off that chain.
template <class V, int T, int step>
void laneRow(const LaneRowArgs& a) {
    const LaneSteps& st = *a.steps;
    const LaneNoise& nz = *a.noise;
    V below[T], carry7[T], packed[T];
    for (int t = 0; t < T; ++t) {
        below[t] = V::load(st.below[t]);
        carry7[t] = V::load(st.carry7[t]);
        packed[t] = V::load(st.packed[t]);
    }
    const V offset = V::load(st.offset), packed0 = V::load(st.packed0);
    const V fifteen = V::set1(15), low16 = V::set1(0xFFFF), zero = V::set1(0);
    // s = 7 v - 7 (Quant(v) - Quant(0)): the carry 7 err plus 7 Quant(0), which
    // `offset` takes away again; no carry into the row's first dot.
    V s = V::load(st.start7), s1 = zero, s2 = zero;
    const int32_t width = a.width;
    int32_t* const errors = a.errors;
    uint8_t stage[kLanes][8];
    uint8_t* stageRows[kLanes];
    for (int l = 0; l < kLanes; ++l) stageRows[l] = stage[l];
    for (int32_t k0 = 0; k0 < width; k0 += 8) {
        const int32_t n = width - k0 < 8 ? width - k0 : 8;
        // the block's eight bytes in memory order; leftwards dot i is byte 7 - i
        uint8_t* const* rows = a.rows;
        int32_t at = step > 0 ? k0 : width - k0 - 8;
        if (n < 8) {
            for (int l = 0; l < kLanes; ++l) {
                for (int j = 0; j < 8; ++j) stage[l][j] = 255;
                for (int32_t i = 0; i < n; ++i)
                    stage[l][step > 0 ? i : 7 - i] = a.rows[l][step > 0 ? k0 + i : width - 1 - k0 - i];
            }
            rows = stageRows;
            at = 0;
        }
        V d[8], codes[8];
        V::loadDots(rows, at, d);
        for (V& c : codes) c = zero;
        const auto dot = [&](int32_t i) {
            const int32_t k = k0 + i;
            const int j = step > 0 ? int(i) : 7 - int(i);
            int32_t* e = errors + kLanes * (step > 0 ? k : width + 1 - k);
            const int m = int(k & 255);
            const V above = V::load(e);
            // t = (carry + above + 8) / 16 truncated towards zero, plus data and
            // noise: floor((y + 16 (data + noise)) / 16) when y = carry + above + 8
            // is not negative, else the same with y + 15
            const V ap = V::add(above, offset);
            const V bp = V::add(V::add(ap, V::load(nz.noise16[m])), V::template shl<4>(d[j]));
            const V y = V::add(s, ap);
            const V w = V::selectNegative(y, V::template sar<4>(V::add(s, V::add(bp, fifteen))),
                                          V::template sar<4>(V::add(s, bp)));
            const V v = V::min(V::max(w, V::load(nz.low[m])), V::load(nz.high[m]));
            V chain[T + 1], levels[T + 1];
            chain[0] = V::sub(V::template shl<3>(v), v);
            levels[0] = packed0;
#pragma GCC unroll 16
            for (int t = 0; t < T; ++t) {
                const V up = V::cmpgt(v, below[t]);
                chain[t + 1] = V::andv(up, carry7[t]);
                levels[t + 1] = V::andv(up, packed[t]);
            }
            s = sumTree(chain);
            const V level = sumTree(levels);
            codes[j] = V::template shr<16>(level);
            const V err = V::sub(v, V::andv(level, low16));
            // without error the sums in flight stay where they are
            const V none = V::cmpeq(err, zero);
            V::store(e, V::select(none, above, V::add(s1, V::add(V::add(err, err), err))));
            const V nextS1 = V::add(s2, V::add(V::template shl<2>(err), err));
            s1 = V::select(none, s1, nextS1);
            s2 = V::select(none, s2, err);
        };
        if (n == 8) {
#pragma GCC unroll 8
            for (int32_t i = 0; i < 8; ++i) dot(i);
        } else {
            for (int32_t i = 0; i < n; ++i) dot(i);
        }
        V::storeDots(rows, at, codes);
        if (n < 8)
            for (int l = 0; l < kLanes; ++l)
                for (int32_t i = 0; i < n; ++i)
                    a.rows[l][step > 0 ? k0 + i : width - 1 - k0 - i] = stage[l][step > 0 ? i : 7 - i];
    }
    V::store(errors + kLanes * (step > 0 ? width : 1), s1);
}

template <class V, int T>
void laneRowSteps(const LaneRowArgs& a, int32_t steps, int32_t direction) {
    if (steps <= T || T == kMaxLaneSteps) {
        (direction > 0 ? laneRow<V, T, 1> : laneRow<V, T, -1>)(a);
        return;
    }
    if constexpr (T < kMaxLaneSteps) laneRowSteps<V, T + 1>(a, steps, direction);
}

// The pass for the steps the lanes need, in the given direction.
template <class V>
void laneRowFor(const LaneRowArgs& a, int32_t direction) {
    laneRowSteps<V, 1>(a, a.steps->count, direction);
}

}  // namespace

}  // namespace vz
