#include "void_and_cluster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vz::screengen {

uint64_t nextRandom(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

VoidAndCluster::VoidAndCluster(int rows, int cols, double sigma, uint64_t seed)
    : rows_(rows), cols_(cols), rng_(seed) {
    if (rows < 1 || cols < 1 || sigma <= 0) throw std::invalid_argument("bad void-and-cluster grid");
    // 3.5 sigma holds all but a negligible tail; the window must not wrap onto
    // itself, or a cell would be counted twice.
    radius_ = std::min({int(std::ceil(3.5 * sigma)), (rows - 1) / 2, (cols - 1) / 2});
    const int side = 2 * radius_ + 1;
    weights_.resize(std::size_t(side) * side);
    for (int dr = -radius_; dr <= radius_; ++dr)
        for (int dc = -radius_; dc <= radius_; ++dc)
            weights_[std::size_t(dr + radius_) * side + (dc + radius_)] =
                int32_t(std::lround(65536.0 * std::exp(-(dr * dr + dc * dc) / (2 * sigma * sigma))));
    const std::size_t n = std::size_t(rows) * cols;
    dots_.assign(n, 0);
    energy_.assign(n, 0);
    tieBreak_.resize(n);
    for (auto& t : tieBreak_) t = uint16_t(nextRandom(rng_) >> 48);
    summary_.resize(rows);
    for (int r = 0; r < rows; ++r) refreshRow(r);
}

void VoidAndCluster::set(int cell, bool on) {
    if (bool(dots_[cell]) == on) return;
    dots_[cell] = on;
    const int r0 = cell / cols_, c0 = cell % cols_, side = 2 * radius_ + 1;
    const int32_t sign = on ? 1 : -1;
    for (int dr = -radius_; dr <= radius_; ++dr) {
        const int r = (r0 + dr + rows_) % rows_;
        int32_t* row = &energy_[std::size_t(r) * cols_];
        const int32_t* w = &weights_[std::size_t(dr + radius_) * side];
        for (int dc = -radius_; dc <= radius_; ++dc) row[(c0 + dc + cols_) % cols_] += sign * w[dc + radius_];
    }
    for (int dr = -radius_; dr <= radius_; ++dr) refreshRow((r0 + dr + rows_) % rows_);
}

void VoidAndCluster::refreshRow(int row) {
    Row s;
    int64_t best = 0, least = 0;
    for (int c = 0, cell = row * cols_; c < cols_; ++c, ++cell) {
        const int64_t k = key(cell);
        if (dots_[cell]) {
            if (s.cluster < 0 || k > best) s.cluster = cell, best = k;
        } else if (s.hole < 0 || k < least) {
            s.hole = cell, least = k;
        }
    }
    summary_[row] = s;
}

int VoidAndCluster::tightestCluster() const {
    int found = -1;
    for (const Row& s : summary_)
        if (s.cluster >= 0 && (found < 0 || key(s.cluster) > key(found))) found = s.cluster;
    return found;
}

int VoidAndCluster::largestVoid() const {
    int found = -1;
    for (const Row& s : summary_)
        if (s.hole >= 0 && (found < 0 || key(s.hole) < key(found))) found = s.hole;
    return found;
}

void VoidAndCluster::seedPattern(int ones) {
    const int n = rows_ * cols_;
    if (ones < 1 || ones > n / 2) throw std::invalid_argument("bad initial pattern size");
    // A random start, then dots move from the tightest cluster to the largest
    // void until the move would put the dot straight back.
    for (int placed = 0; placed < ones;) {
        const int cell = int(nextRandom(rng_) % uint64_t(n));
        if (!dots_[cell]) set(cell, true), ++placed;
    }
    for (int moves = 0; moves < 50 * n; ++moves) {
        const int cluster = tightestCluster();
        set(cluster, false);
        const int hole = largestVoid();
        set(hole, true);
        if (hole == cluster) break;
    }
}

std::vector<int> VoidAndCluster::spreadPoints(int count) {
    seedPattern(count);
    // Taking dots away from the tightest cluster first leaves the best spread
    // subset behind at every step, so removal order reversed is the rank order.
    VoidAndCluster thinning = *this;
    std::vector<int> order(count);
    for (int rank = count - 1; rank >= 0; --rank) {
        order[rank] = thinning.tightestCluster();
        thinning.set(order[rank], false);
    }
    return order;
}

std::vector<int> VoidAndCluster::fillVoids(int count) {
    std::vector<int> placed(count);
    for (int& cell : placed) {
        cell = largestVoid();
        if (cell < 0) throw std::invalid_argument("no void left to fill");
        set(cell, true);
    }
    return placed;
}

std::vector<int> VoidAndCluster::rankAll(int initialOnes) {
    const int n = rows_ * cols_;
    std::vector<int> rank(n, -1);
    const std::vector<int> start = spreadPoints(initialOnes);
    for (int i = 0; i < initialOnes; ++i) rank[start[i]] = i;
    // Growing from the start: each new dot fills the largest void. Past half
    // coverage this is the same as taking the tightest cluster of the empty
    // cells, because the empty cells' energy is the constant total minus ours.
    const std::vector<int> rest = fillVoids(n - initialOnes);
    for (int i = 0; i < n - initialOnes; ++i) rank[rest[i]] = initialOnes + i;
    return rank;
}

}  // namespace vz::screengen
