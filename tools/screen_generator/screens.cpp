#include "screens.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

#include "platform/byte_io.h"
#include "void_and_cluster.h"

namespace vz::screengen {

// A threshold t lets a dot through while the level position is not above t, so
// the cells that must darken first (lowest rank) get the highest thresholds.

Screen fineDither() {
    constexpr int kSide = 128;
    // sigma 1.5 with a start of about a tenth of the cells is the classic choice
    // for a dispersed pattern at this density.
    VoidAndCluster vac(kSide, kSide, 1.5, 0x5EED0001u);
    const std::vector<int> rank = vac.rankAll(kSide * kSide / 10);
    Screen s{"FINEDITHER", "Custom Screen", kSide, kSide, {}};
    s.values.resize(rank.size());
    // 64 ranks per value from 255 down; the last 64 ranks would make value 0,
    // which would print at every level, so they join value 1. Then the share of
    // thresholds below t is exactly t/256 for t >= 2.
    for (std::size_t i = 0; i < rank.size(); ++i) s.values[i] = uint8_t(std::max(1, 255 - rank[i] / 64));
    return s;
}

namespace {

// Orders `cells` so that all regions fill at the same pace: each cell belongs to
// its nearest centre, a region fills by distance to its centre (nearest first,
// or farthest first when `outwardsLast` is false), and a cell's key is how far
// through its own region it comes. The centre's index orders the regions within
// one step, so the first cells of every region come in the centres' order.
std::vector<int> growRegions(const std::vector<int>& cells, const std::vector<int>& centres, int side,
                             bool outwardsLast, uint64_t seed) {
    auto dist2 = [side](int a, int b) {
        int dr = std::abs(a / side - b / side), dc = std::abs(a % side - b % side);
        dr = std::min(dr, side - dr);
        dc = std::min(dc, side - dc);
        return dr * dr + dc * dc;
    };
    const int n = int(centres.size());
    std::vector<std::vector<std::pair<int, uint64_t>>> members(n);  // (cell, sort key)
    uint64_t rng = seed;
    for (int cell : cells) {
        int best = 0, bestD = dist2(cell, centres[0]);
        for (int k = 1; k < n; ++k) {
            const int d = dist2(cell, centres[k]);
            if (d < bestD) best = k, bestD = d;
        }
        // equal distances in a fixed random order, so the dots do not all grow alike
        const uint64_t order = uint64_t(outwardsLast ? bestD : 1000000 - bestD) << 32 | (nextRandom(rng) >> 32);
        members[best].push_back({cell, order});
    }
    std::vector<std::pair<double, int>> keyed;
    for (int k = 0; k < n; ++k) {
        auto& m = members[k];
        std::sort(m.begin(), m.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        for (std::size_t i = 0; i < m.size(); ++i)
            keyed.push_back({(double(i) + (k + 0.5) / n) / double(m.size()), m[i].first});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> order;
    for (const auto& [key, cell] : keyed) order.push_back(cell);
    return order;
}

}  // namespace

Screen clusteredStochastic() {
    constexpr int kSide = 120, kCells = kSide * kSide, kCentres = 400, kLevels = 100;
    // 400 dot centres, one per 36 cells: a dot pitch of about 6 cells. The filter
    // is widened to that pitch so the centres spread at that scale.
    VoidAndCluster vac(kSide, kSide, 3.0, 0x5EED0002u);
    const std::vector<int> dotCentres = vac.spreadPoints(kCentres);
    // The next points land in the largest voids between the dots: the centres of
    // the holes that are left in the shadows.
    const std::vector<int> voids = vac.fillVoids(kCentres);

    // Up to mid grey the dots grow round from their centres; beyond it the holes
    // left over shrink towards theirs, so shadows are as even as highlights.
    std::vector<int> all(kCells);
    std::iota(all.begin(), all.end(), 0);
    std::vector<int> order = growRegions(all, dotCentres, kSide, true, 0x5EED0003u);
    order.resize(kCells / 2);
    std::vector<uint8_t> inDots(kCells, 0);
    for (int cell : order) inDots[cell] = 1;
    std::vector<int> rest, holeCentres;
    for (int cell = 0; cell < kCells; ++cell)
        if (!inDots[cell]) rest.push_back(cell);
    // The holes close in reverse: the smallest void, found last, closes first.
    for (auto it = voids.rbegin(); it != voids.rend(); ++it)
        if (!inDots[*it]) holeCentres.push_back(*it);
    const std::vector<int> shadows = growRegions(rest, holeCentres, kSide, false, 0x5EED0004u);
    order.insert(order.end(), shadows.begin(), shadows.end());

    // 100 levels of 144 cells each, level j standing for 2.55 j: the share of
    // thresholds below t is then t/255 to within a level.
    Screen s{"FINEDITHER1", "Clustered Stoch. Dot", kSide, kSide, std::vector<uint8_t>(kCells)};
    for (int r = 0; r < kCells; ++r) {
        const int level = kLevels - 1 - r / (kCells / kLevels);
        s.values[order[r]] = uint8_t(std::lround(2.55 * level));
    }
    return s;
}

Screen clusteredDot() {
    return {"FINEDITHER2", "Clustered Dot", 8, 8,
            {252, 236, 204, 172, 156, 188, 220, 240,  //
             216, 136, 112, 80,  84,  116, 140, 224,  //
             200, 108, 52,  24,  28,  56,  120, 192,  //
             168, 76,  20,  0,   4,   32,  88,  144,  //
             152, 72,  16,  12,  8,   36,  92,  160,  //
             184, 104, 48,  44,  40,  60,  124, 176,  //
             232, 132, 100, 68,  64,  96,  128, 208,  //
             248, 212, 180, 164, 148, 196, 228, 244}};
}

std::array<Screen, 3> builtinScreens() { return {fineDither(), clusteredStochastic(), clusteredDot()}; }

std::vector<uint8_t> screenFile(const Screen& s) {
    if (s.rows < 1 || s.rows > 256 || s.cols < 1 || s.cols > 256 || s.name.size() > 51 ||
        s.values.size() != std::size_t(s.rows) * s.cols)
        throw std::invalid_argument("screen does not fit the screen file layout");
    std::vector<uint8_t> file(kScreenFileBytes, 0);
    file[0] = uint8_t(s.name.size());
    std::copy(s.name.begin(), s.name.end(), file.begin() + 1);
    writeI32(&file[52], s.rows);
    writeI32(&file[56], s.cols);
    for (int r = 0; r < s.rows; ++r)
        std::copy_n(&s.values[std::size_t(r) * s.cols], s.cols, &file[60 + 256 * std::size_t(r)]);
    return file;
}

}  // namespace vz::screengen
