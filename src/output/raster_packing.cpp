// Row packing and the PackBits-form run-length coder.
#include "output/raster_packing.h"

#include <bit>
#include <cstring>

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

}  // namespace

int32_t PackRow(uint8_t* buffer, int32_t lastDot, int32_t bitsPerDot) {
    const int32_t p = trimTrailingBlanks(buffer, lastDot < 0 ? 0 : lastDot);
    // Codes are 0..1 (or 0..3): one multiply gathers a word's codes into one byte,
    // first dot in the most significant bits, as code(8i) x 128 + ... + code(8i + 7).
    int32_t last;
    if (bitsPerDot == 2) {
        last = p / 4;
        for (int32_t i = 0; i <= last; ++i) {
            uint32_t word;
            std::memcpy(&word, buffer + 4 * i, 4);
            word = le32(word) & 0x03030303u;
            buffer[i] = uint8_t((word * 0x40100401u) >> 24);
        }
        buffer[last] &= uint8_t(~(63u >> (2 * (p % 4))));
    } else {
        last = p / 8;
        for (int32_t i = 0; i <= last; ++i) {
            uint64_t word;
            std::memcpy(&word, buffer + 8 * i, 8);
            word = le64(word) & 0x0101010101010101ull;
            buffer[i] = uint8_t((word * 0x8040201008040201ull) >> 56);
        }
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
        // Inside a repeat run, take eight more copies at a time while they fit.
        if (count < 0) {
            const uint64_t same = 0x0101010101010101ull * ch;
            while (count >= -119 && k + 7 <= lastIndex) {
                uint64_t w;
                std::memcpy(&w, s + k, 8);
                if (w != same) break;
                count -= 8;
                k += 8;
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
