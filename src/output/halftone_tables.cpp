// Level, noise and clamp tables, the ordered matrix and the current screen.
#include "output/halftone_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace vz {

namespace {
// below any threshold even with the largest negative noise
constexpr int32_t kNeverInked = -1024;
}  // namespace

HalftoneTables::HalftoneTables(RandomGenerator& random) : random_(random), matrix_(kMatrixBytes, 0) {
    currentMatrix_ = matrix_.data();
    BuildNoise(2);
    BuildOrderedMatrix();
    BuildLevelTables(true, 1, 2);
}

void HalftoneTables::BuildNoise(int32_t amplitude) {
    const int32_t a = std::clamp(amplitude, 0, 256);
    for (int32_t& n : noise_) n = int32_t(random_.random(uint32_t(2 * a + 1))) - a;
    for (int32_t i = -256; i <= 513; ++i) clampTable_[i + 256] = std::clamp(i, 0, 255);
}

void HalftoneTables::buildErrorDiffusionLevels(LevelSet& set, int32_t levels) {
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
}

void HalftoneTables::buildScreeningLevels(LevelSet& set, int32_t levels) {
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
}

void HalftoneTables::BuildLevelTables(bool forScreening, int32_t levelsA, int32_t levelsB) {
    if (forScreening) {
        buildScreeningLevels(setA_, levelsA);
        buildScreeningLevels(setB_, levelsB);
    } else {
        buildErrorDiffusionLevels(setA_, levelsA);
        buildErrorDiffusionLevels(setB_, levelsB);
    }
}

void HalftoneTables::BuildOrderedMatrix() {
    for (PlaneScreen& s : planeScreens_) s = PlaneScreen{};
    screenW_ = screenH_ = 16;
    U0 = V0 = 0;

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

    currentMatrix_ = matrix_.data();
    std::fill(matrix_.begin(), matrix_.end(), uint8_t(0));
    // stored transposed: screen row r, column c is the built matrix's row c, column r
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) matrix_[r * kMatrixStride + c] = uint8_t(m16[c][r]);
}

namespace {
void checkScreenSize(int32_t width, int32_t height) {
    if (width < 1 || width > 256 || height < 1 || height > 256)
        throw std::invalid_argument("screen size outside 1..256");
}
}  // namespace

void HalftoneTables::setMatrix(const uint8_t* thresholds, int32_t width, int32_t height) {
    checkScreenSize(width, height);
    std::memcpy(matrix_.data(), thresholds, kMatrixBytes);
    currentMatrix_ = matrix_.data();
    screenW_ = width;
    screenH_ = height;
}

void HalftoneTables::setPlaneScreen(int plane, const uint8_t* thresholds, int32_t width, int32_t height) {
    checkScreenSize(width, height);
    PlaneScreen& s = planeScreens_.at(plane);
    s.thresholds.assign(thresholds, thresholds + kMatrixBytes);
    s.width = width;
    s.height = height;
}

void HalftoneTables::usePlaneScreen(int plane) {
    const PlaneScreen& s = planeScreens_.at(plane);
    if (!s.present()) return;
    currentMatrix_ = s.thresholds.data();
    screenW_ = s.width;
    screenH_ = s.height;
}

}  // namespace vz
