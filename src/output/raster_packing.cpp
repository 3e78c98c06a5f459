// Row packing and the PackBits-form run-length coder.
#include "output/raster_packing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vz {

namespace {

// The gathering multiplies below read the codes as little-endian words.
inline uint32_t le32(uint32_t w) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(w);
    return w;
}
inline uint64_t le64(uint64_t w) {
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap64(w);
    return w;
}

inline bool hasZeroByte(uint64_t x) {
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// Index of the last non-zero code at or before `p`, but never below 8.
int32_t trimTrailingBlanks(const uint8_t* codes, int32_t p) {
    while (p > 8 && codes[p] == 0) {
        // skip blank words eight at a time; dots 0..8 always stay
        if (p >= 16) {
            uint64_t word;
            std::memcpy(&word, codes + p - 7, 8);
            if (word == 0) {
                p -= 8;
                continue;
            }
        }
        --p;
    }
    return p;
}

// Codes 0..1 (or 0..3): one multiply gathers a word's codes into one byte, first
// dot in the most significant bits, as code(8i) x 128 + ... + code(8i + 7).
inline uint8_t gatherEight(const uint8_t* codes) {
    uint64_t word;
    std::memcpy(&word, codes, 8);
    word = le64(word) & 0x0101010101010101ull;
    return uint8_t((word * 0x8040201008040201ull) >> 56);
}
inline uint8_t gatherFour(const uint8_t* codes) {
    uint32_t word;
    std::memcpy(&word, codes, 4);
    word = le32(word) & 0x03030303u;
    return uint8_t((word * 0x40100401u) >> 24);
}

#if defined(__SSE2__)
// The low bits of 16 codes as two packed bytes, in bytes 0 and 8: each code's
// low bit selects its weight (128 for the first dot of a group of eight down to
// 1 for the last), and the sum of each half's eight bytes is its packed byte.
inline __m128i gatherSixteen(const uint8_t* codes) {
    const __m128i one = _mm_set1_epi8(1);
    const __m128i weights = _mm_set_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)), one);
    const __m128i weighted = _mm_and_si128(_mm_sub_epi8(_mm_setzero_si128(), v), weights);
    return _mm_sad_epu8(weighted, _mm_setzero_si128());
}

// 64 codes as eight packed bytes in the low half.
inline __m128i gatherSixtyFour(const uint8_t* codes) {
    const __m128i r = _mm_or_si128(_mm_or_si128(gatherSixteen(codes), _mm_slli_epi64(gatherSixteen(codes + 16), 8)),
                                   _mm_or_si128(_mm_slli_epi64(gatherSixteen(codes + 32), 16),
                                                _mm_slli_epi64(gatherSixteen(codes + 48), 24)));
    // the low half holds the bytes of codes 0, 16, 32, 48 and the high half those of 8, 24, 40, 56
    return _mm_unpacklo_epi8(r, _mm_srli_si128(r, 8));
}

// The low two bits of 16 codes as four packed bytes, first dot in the most
// significant bits: pairs of codes join in each 16-bit lane, pairs of pairs in
// each 32-bit lane, and the four bytes are taken from the lanes' low bytes.
inline __m128i gatherQuarter(const uint8_t* codes) {
    const __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(codes)), _mm_set1_epi8(3));
    const __m128i pairs = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 8)), _mm_set1_epi16(15));
    return _mm_and_si128(_mm_or_si128(_mm_slli_epi32(pairs, 4), _mm_srli_epi32(pairs, 16)), _mm_set1_epi32(255));
}

// Whether the `n` codes at `codes` (a multiple of 16) are those of the n before
// them, which packed into the 8 bytes at `packed`: then they pack into the same
// bytes. Asked only where those 8 bytes and the 8 before them are one byte
// repeated (a flat or blank area, the coder's long runs), so busier rows, and
// rows of sparse dots, pay two comparisons of a word.
inline bool repeatsPrevious(const uint8_t* codes, int32_t n, const uint8_t* packed) {
    uint64_t before, earlier;
    std::memcpy(&before, packed, 8);
    std::memcpy(&earlier, packed - 8, 8);
    if (before != earlier || before != 0x0101010101010101ull * (before & 0xFF)) return false;
    for (int32_t o = 0; o < n; o += 16) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + o));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + o - n));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(now, before)) != 0xFFFF) return false;
    }
    return true;
}

// Packs a repeated area from byte i on, where PerByte x 8 codes repeat those
// before them (and packed into one byte repeated): holds those codes and their 8
// bytes, and writes the bytes for every following block of the same codes.
// Returns the byte at which the area ends, or where the block loop ends (the
// conditions of PackRow's loops: the block's codes and bytes inside the row).
template <int32_t PerByte>
int32_t packRepeatedArea(uint8_t* buffer, int32_t i, int32_t p, int32_t last) {
    constexpr int32_t n = 8 * PerByte, vectors = n / 16;
    __m128i codes[vectors];
    for (int32_t v = 0; v < vectors; ++v)
        codes[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + PerByte * i + 16 * v));
    uint64_t bytes;
    std::memcpy(&bytes, buffer + i - 8, 8);
    for (;;) {
        std::memcpy(buffer + i, &bytes, 8);
        i += 8;
        if (PerByte * i + n - 1 > p + 8 || i + 7 > last) return i;
        const uint8_t* block = buffer + PerByte * i;
        __m128i same = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), codes[0]);
        for (int32_t v = 1; v < vectors; ++v)
            same = _mm_and_si128(
                same, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * v)), codes[v]));
        if (_mm_movemask_epi8(same) != 0xFFFF) return i;
    }
}
#endif

}  // namespace

int32_t PackRow(uint8_t* buffer, int32_t lastDot, int32_t bitsPerDot, [[maybe_unused]] KernelPath path) {
    const int32_t p = trimTrailingBlanks(buffer, lastDot < 0 ? 0 : lastDot);
    // Bytes are written behind the codes still to be read, so the packing works
    // in place. Reads go at most 8 codes past p, into the zeros after the row.
    int32_t last;
    int32_t i = 0;
    if (bitsPerDot == 2) {
        last = p / 4;
#if defined(__SSE2__)
        // 32 codes give 8 bytes; from byte 16 on the 32 codes before a block are
        // still unread, so a repeated area takes the 8 bytes before it
        if (path == KernelPath::Native)
            while (4 * i + 31 <= p + 8 && i + 7 <= last) {
                if (i >= 16 && repeatsPrevious(buffer + 4 * i, 32, buffer + i - 8)) {
                    i = packRepeatedArea<4>(buffer, i, p, last);
                    continue;
                }
                const __m128i a = gatherQuarter(buffer + 4 * i);
                const __m128i b = gatherQuarter(buffer + 4 * i + 16);
                const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128());
                _mm_storel_epi64(reinterpret_cast<__m128i*>(buffer + i), bytes);
                i += 8;
            }
#endif
        for (; i <= last; ++i) buffer[i] = gatherFour(buffer + 4 * i);
        buffer[last] &= uint8_t(~(63u >> (2 * (p % 4))));
    } else {
        last = p / 8;
#if defined(__SSE2__)
        // 64 codes give 8 bytes; an area that repeats the 64 codes before it (still
        // unread from byte 16 on) takes the 8 bytes before it
        if (path == KernelPath::Native)
            while (8 * i + 63 <= p + 8 && i + 7 <= last) {
                if (i >= 16 && repeatsPrevious(buffer + 8 * i, 64, buffer + i - 8)) {
                    i = packRepeatedArea<8>(buffer, i, p, last);
                    continue;
                }
                _mm_storel_epi64(reinterpret_cast<__m128i*>(buffer + i), gatherSixtyFour(buffer + 8 * i));
                i += 8;
            }
#endif
        for (; i <= last; ++i) buffer[i] = gatherEight(buffer + 8 * i);
        buffer[last] &= uint8_t(~(127u >> (p % 8)));
    }
    return last;
}

int32_t CompressRow(const uint8_t* s, uint8_t* d, int32_t lastIndex) {
    // count >= 0: a literal run of count + 1 bytes; count < 0: 1 - count copies
    int32_t h = 0;  // header of the current run
    int32_t j = 1;  // last byte written
    d[0] = 0;
    d[1] = s[0];
    uint8_t ch = s[0];
    int32_t count = 0;
    for (int32_t k = 1; k <= lastIndex; ++k) {
        // Inside a literal run, copy eight bytes at a time while none of them
        // starts a repeat (no byte equal to both neighbours) and the run has room.
        while (count >= 0 && count <= 127 - 8 && k + 8 < lastIndex) {
            uint64_t w0, w1, w2;
            std::memcpy(&w0, s + k - 1, 8);
            std::memcpy(&w1, s + k, 8);
            std::memcpy(&w2, s + k + 1, 8);
            if (hasZeroByte((w0 ^ w1) | (w1 ^ w2))) break;
            std::memcpy(d + j + 1, s + k, 8);
            j += 8;
            count += 8;
            d[h] = uint8_t(count);
            ch = s[k + 7];
            k += 8;
        }
        // Inside a repeat run, take the equal bytes of the next word at once, as
        // many as the run has room for (128 copies).
        if (count < 0) {
            const uint64_t same = 0x0101010101010101ull * ch;
#if defined(__SSE2__)
            // a long run (the next word all the same): sixteen at a time, read at
            // fixed steps so that the loads do not wait for one another
            uint64_t next = ~same;
            if (k + 15 <= lastIndex) std::memcpy(&next, s + k, 8);
            if (next == same) {
                const __m128i same16 = _mm_set1_epi8(char(ch));
                const int32_t room = 127 + count;
                int32_t run = 0;
                while (run < room && k + run + 15 <= lastIndex) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k + run));
                    const uint32_t differ = ~uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, same16)));
                    if (differ != 0xFFFF0000u) {
                        run += std::countr_zero(differ);
                        break;
                    }
                    run += 16;
                }
                const int32_t take = std::min(run, room);
                count -= take;
                k += take;
            }
#endif
            while (count > -127 && k + 7 <= lastIndex) {
                uint64_t w;
                std::memcpy(&w, s + k, 8);
                const uint64_t differ = le64(w) ^ same;  // first byte lowest
                const int32_t equal = differ == 0 ? 8 : std::countr_zero(differ) / 8;
                const int32_t take = std::min(equal, 127 + count);
                count -= take;
                k += take;
                if (take < 8) break;
            }
            d[h] = uint8_t(count);
            if (k > lastIndex) break;
        }
        const uint8_t b = s[k];
        if (count >= 0) {
            if (b == ch && k + 1 < lastIndex && s[k + 1] == ch) {
                // a third equal byte follows (not the row's last): start a repeat
                if (count == 0) {
                    d[h] = 255;
                } else {
                    d[h] = uint8_t(count - 1);
                    h = j;
                    d[h] = 255;
                    d[++j] = ch;
                }
                count = -1;
            } else {
                ch = b;
                if (count > 126) {
                    d[j + 1] = 0;
                    h = j + 1;
                    d[j + 2] = b;
                    j += 2;
                    count = 0;
                } else {
                    ++count;
                    d[h] = uint8_t(count);
                    d[++j] = b;
                }
            }
        } else if (b == ch && count >= -126) {
            --count;
            d[h] = uint8_t(count);
        } else {
            h = ++j;
            d[h] = 0;
            ch = b;
            d[++j] = b;
            count = 0;
        }
    }
    return j;
}

}  // namespace vz
