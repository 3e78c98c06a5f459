// Rank matrices by void-and-cluster: dots are placed one at a time into the
// largest void of a toroidal pattern, so every prefix of the ranking is an
// evenly spread (blue-noise) dot pattern.
#pragma once

#include <cstdint>
#include <vector>

namespace vz::screengen {

class VoidAndCluster {
public:
    // A rows x cols torus filtered with a Gaussian of the given sigma (in cells).
    // `seed` fixes the initial random pattern and the tie-breaking order, so the
    // same arguments always give the same ranking.
    VoidAndCluster(int rows, int cols, double sigma, uint64_t seed);

    // Rank of every cell (row-major), 0 = the first dot as coverage grows.
    // `initialOnes` is the size of the starting pattern (about a tenth of the cells).
    std::vector<int> rankAll(int initialOnes);

    // `count` cells spread as evenly as the filter allows, in rank order: every
    // prefix of the result is itself evenly spread.
    std::vector<int> spreadPoints(int count);

    // After spreadPoints: `count` more cells, each in the largest void left by
    // the points so far, in the order they are placed.
    std::vector<int> fillVoids(int count);

private:
    struct Row {
        int cluster = -1;  // the dot with the highest energy in the row
        int hole = -1;     // the empty cell with the lowest energy in the row
    };

    int64_t key(int cell) const { return int64_t(energy_[cell]) << 16 | tieBreak_[cell]; }
    void set(int cell, bool on);
    void refreshRow(int row);
    int tightestCluster() const;
    int largestVoid() const;
    void seedPattern(int ones);

    int rows_, cols_, radius_;
    std::vector<int32_t> weights_;   // (2 radius + 1)^2 Gaussian weights, scaled to 65536
    std::vector<uint8_t> dots_;
    std::vector<int32_t> energy_;    // filtered dot pattern, exact in integers
    std::vector<uint16_t> tieBreak_; // fixed per cell, breaks equal energies without bias
    std::vector<Row> summary_;
    uint64_t rng_;
};

// Deterministic 64-bit generator (splitmix64) for the screens' random choices.
uint64_t nextRandom(uint64_t& state);

}  // namespace vz::screengen
