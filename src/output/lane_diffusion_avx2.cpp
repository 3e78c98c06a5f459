// The lanes' pass in AVX2. This file alone is compiled for AVX2; its pass is
// called only after the processor said it runs AVX2, and it uses nothing from
// the standard library, whose inline functions the other files would otherwise
// share in their AVX2 form.
#include "output/lane_kernel.h"

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace vz {

#if defined(__AVX2__)

namespace {

struct Avx2Lanes {
    __m256i v;

    static Avx2Lanes load(const int32_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
    static void store(int32_t* p, const Avx2Lanes& a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v); }
    static Avx2Lanes set1(int32_t x) { return {_mm256_set1_epi32(x)}; }
    static Avx2Lanes add(const Avx2Lanes& a, const Avx2Lanes& b) { return {_mm256_add_epi32(a.v, b.v)}; }
    static Avx2Lanes sub(const Avx2Lanes& a, const Avx2Lanes& b) { return {_mm256_sub_epi32(a.v, b.v)}; }
    static Avx2Lanes andv(const Avx2Lanes& a, const Avx2Lanes& b) { return {_mm256_and_si256(a.v, b.v)}; }
    static Avx2Lanes cmpgt(const Avx2Lanes& a, const Avx2Lanes& b) { return {_mm256_cmpgt_epi32(a.v, b.v)}; }
    static Avx2Lanes cmpeq(const Avx2Lanes& a, const Avx2Lanes& b) { return {_mm256_cmpeq_epi32(a.v, b.v)}; }
    static Avx2Lanes max(const Avx2Lanes& a, const Avx2Lanes& b) { return {_mm256_max_epi32(a.v, b.v)}; }
    static Avx2Lanes min(const Avx2Lanes& a, const Avx2Lanes& b) { return {_mm256_min_epi32(a.v, b.v)}; }
    template <int n>
    static Avx2Lanes shl(const Avx2Lanes& a) {
        return {_mm256_slli_epi32(a.v, n)};
    }
    template <int n>
    static Avx2Lanes sar(const Avx2Lanes& a) {
        return {_mm256_srai_epi32(a.v, n)};
    }
    template <int n>
    static Avx2Lanes shr(const Avx2Lanes& a) {
        return {_mm256_srli_epi32(a.v, n)};
    }
    // Both blend by each lane's sign bit, as single floats: a mask's lanes are
    // all ones or all zeros.
    static Avx2Lanes selectNegative(const Avx2Lanes& x, const Avx2Lanes& negative, const Avx2Lanes& otherwise) {
        return {_mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(otherwise.v),
                                                     _mm256_castsi256_ps(negative.v), _mm256_castsi256_ps(x.v)))};
    }
    static Avx2Lanes select(const Avx2Lanes& mask, const Avx2Lanes& yes, const Avx2Lanes& no) {
        return selectNegative(mask, yes, no);
    }

    // Eight bytes of eight rows turned into eight dots of eight lanes.
    static void loadDots(uint8_t* const* rows, int32_t at, Avx2Lanes (&d)[8]) {
        __m128i r[8];
        for (int i = 0; i < 8; ++i) r[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows[i] + at));
        // per dot: rows 0 1, 2 3, 4 5, 6 7 side by side, then 0..3 and 4..7, then all eight
        const __m128i a0 = _mm_unpacklo_epi8(r[0], r[1]), a1 = _mm_unpacklo_epi8(r[2], r[3]);
        const __m128i a2 = _mm_unpacklo_epi8(r[4], r[5]), a3 = _mm_unpacklo_epi8(r[6], r[7]);
        const __m128i b0 = _mm_unpacklo_epi16(a0, a1), b1 = _mm_unpackhi_epi16(a0, a1);
        const __m128i b2 = _mm_unpacklo_epi16(a2, a3), b3 = _mm_unpackhi_epi16(a2, a3);
        const __m128i c[4] = {_mm_unpacklo_epi32(b0, b2), _mm_unpackhi_epi32(b0, b2), _mm_unpacklo_epi32(b1, b3),
                              _mm_unpackhi_epi32(b1, b3)};
        for (int i = 0; i < 4; ++i) {
            d[2 * i].v = _mm256_cvtepu8_epi32(c[i]);
            d[2 * i + 1].v = _mm256_cvtepu8_epi32(_mm_srli_si128(c[i], 8));
        }
    }

    // Eight dots of eight lanes (codes 0..255) back into eight bytes of eight rows.
    static void storeDots(uint8_t* const* rows, int32_t at, const Avx2Lanes (&c)[8]) {
        __m256i p[4];
        for (int i = 0; i < 4; ++i) p[i] = _mm256_packus_epi32(c[2 * i].v, c[2 * i + 1].v);
        // in each half: byte 4 dot + lane of the half's four lanes, dots 0..3 and 4..7
        const __m256i q0 = _mm256_packus_epi16(p[0], p[1]), q1 = _mm256_packus_epi16(p[2], p[3]);
        const __m256i transpose = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                                   1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
        const __m256i t0 = _mm256_shuffle_epi8(q0, transpose), t1 = _mm256_shuffle_epi8(q1, transpose);
        // lanes 0 1 | 4 5 and 2 3 | 6 7, eight dots each
        const __m256i lo = _mm256_unpacklo_epi32(t0, t1), hi = _mm256_unpackhi_epi32(t0, t1);
        const __m128i l01 = _mm256_castsi256_si128(lo), l45 = _mm256_extracti128_si256(lo, 1);
        const __m128i l23 = _mm256_castsi256_si128(hi), l67 = _mm256_extracti128_si256(hi, 1);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[0] + at), l01);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[1] + at), _mm_srli_si128(l01, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[2] + at), l23);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[3] + at), _mm_srli_si128(l23, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[4] + at), l45);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[5] + at), _mm_srli_si128(l45, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[6] + at), l67);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(rows[7] + at), _mm_srli_si128(l67, 8));
    }
};

}  // namespace

extern const bool laneAvx2Built = true;

void laneRowAvx2(const LaneRowArgs& a, int32_t direction) { laneRowFor<Avx2Lanes>(a, direction); }

#else

extern const bool laneAvx2Built = false;

void laneRowAvx2(const LaneRowArgs&, int32_t) {}

#endif

}  // namespace vz
