// Level sets, noise and the threshold screens.
#include "output/halftone_tables.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vz {

namespace {
// below any threshold even with the largest negative noise
constexpr int32_t kNeverInked = -1024;

std::vector<uint8_t> orderedMatrix() {
    // Each doubling puts four copies of the smaller matrix into the quadrants, as
    // 4 x value + the quadrant's offset.
    static constexpr int kBase[4][4] = {{15, 7, 13, 5}, {3, 11, 1, 9}, {12, 4, 14, 6}, {0, 8, 2, 10}};
    static constexpr int kOffset[2][2] = {{3, 1}, {0, 2}};
    int m8[8][8];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) m8[r][c] = 4 * kBase[r % 4][c % 4] + kOffset[r / 4][c / 4];
    int m16[16][16];
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) m16[r][c] = 4 * m8[r % 8][c % 8] + kOffset[r / 8][c / 8];
    std::vector<uint8_t> matrix(kMatrixBytes, 0);
    // stored transposed: screen row r, column c is the built matrix's row c, column r
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) matrix[std::size_t(r * kMatrixStride + c)] = uint8_t(m16[c][r]);
    return matrix;
}
}  // namespace

NoiseTable drawNoise(RandomGenerator& random, int32_t amplitude) {
    const int32_t a = std::clamp(amplitude, 0, 256);
    NoiseTable noise{};
    for (int32_t& n : noise) n = int32_t(random.random(uint32_t(2 * a + 1))) - a;
    return noise;
}

LevelSet LevelSet::forDiffusion(int32_t levels) {
    LevelSet set;
    for (int32_t v = 0; v < 256; ++v) {
        if (levels <= 0) {
            set.Quant[v] = v < 129 ? 0 : 255;
            set.Code[v] = v < 129 ? 1 : 0;
            continue;
        }
        // the nearest level value d * 255 div a; on a tie the lower level wins
        int32_t best = 0;
        int32_t bestDistance = 1 << 30;
        for (int32_t d = 0; d <= levels; ++d) {
            const int32_t distance = std::abs(d * 255 / levels - v);
            if (distance < bestDistance) {
                best = d;
                bestDistance = distance;
            }
        }
        set.Quant[v] = best * 255 / levels;
        set.Code[v] = levels - best;
    }
    return set;
}

LevelSet LevelSet::forScreening(int32_t levels) {
    LevelSet set;
    const uint32_t a = uint32_t(std::max(levels, 1));
    const uint32_t step = 65536u / a;
    for (uint32_t v = 0; v < 256; ++v) {
        set.Code[v] = int32_t(a - (v * 256u) / step);
        set.Quant[v] = int32_t(std::nearbyint(double((v * 256u) % step) * 255.0 / double(step)));
    }
    set.Quant[254] = 255;
    set.Quant[255] = 255;
    // The device gets no dot for the no-ink values; everywhere else the position
    // inside the level decides, also where it rounds up to 254 or 255 just below a
    // level boundary (a flat value there must still print its level).
    for (uint32_t v = 0; v < 256; ++v) {
        const bool blank = v >= 254;
        set.ScreenQuant[v] = blank ? kNeverInked : set.Quant[v];
        set.ScreenCode[v] = blank ? 0 : set.Code[v];
    }
    return set;
}

ThresholdScreen::ThresholdScreen() : thresholds_(std::make_shared<const std::vector<uint8_t>>(orderedMatrix())) {}

ThresholdScreen::ThresholdScreen(std::vector<uint8_t> thresholds, int32_t width, int32_t height)
    : width_(width), height_(height) {
    if (width < 1 || width > 256 || height < 1 || height > 256)
        throw std::invalid_argument("screen size outside 1..256");
    if (thresholds.size() < std::size_t(kMatrixBytes)) throw std::invalid_argument("screen of fewer than 65536 thresholds");
    thresholds_ = std::make_shared<const std::vector<uint8_t>>(std::move(thresholds));
}

}  // namespace vz
