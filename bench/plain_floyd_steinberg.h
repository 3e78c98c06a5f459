// The plain reference the halftoning figures are read against: one row of a
// straightforward Floyd-Steinberg error diffusion to one bit, in place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vz::bench {

// `current` holds the error sums for this row (index x + 1 for dot x), `next`
// collects those of the row below; both are width + 2 long and swapped after.
inline void plainFloydSteinbergRow(std::vector<uint8_t>& row, std::vector<int32_t>& current,
                                   std::vector<int32_t>& next, int32_t width) {
    int32_t carry = 0;
    for (int32_t x = 0; x < width; ++x) {
        int32_t v = row[std::size_t(x)] + (current[std::size_t(x) + 1] + carry) / 16;
        v = v < 0 ? 0 : v > 255 ? 255 : v;
        const int32_t out = v < 128 ? 0 : 255;
        row[std::size_t(x)] = out == 0;
        const int32_t e = v - out;
        next[std::size_t(x)] += 3 * e;
        next[std::size_t(x) + 1] += 5 * e;
        next[std::size_t(x) + 2] += e;
        carry = 7 * e;
    }
    std::swap(current, next);
    std::fill(next.begin(), next.end(), 0);
}

// The rows the plane benchmarks diffuse: plane p's dot x is (x / 37 + 40 p) mod 256.
inline std::vector<std::vector<uint8_t>> planeRows(int planes, int32_t width) {
    std::vector<std::vector<uint8_t>> rows(static_cast<std::size_t>(planes), std::vector<uint8_t>(std::size_t(width)));
    for (int p = 0; p < planes; ++p)
        for (int32_t x = 0; x < width; ++x) rows[std::size_t(p)][std::size_t(x)] = uint8_t((x / 37 + 40 * p) % 256);
    return rows;
}

}  // namespace vz::bench
