// The library's one linear congruential generator. Seed 0 at construction and
// never reseeded, so every draw depends on all draws made before it.
#pragma once

#include <cstdint>

namespace vz {

class RandomGenerator {
public:
    // seed := seed * 134775813 + 1 (mod 2^32); the result is the high 32 bits of seed * n,
    // so 0 <= result < n for n > 0.
    uint32_t random(uint32_t n) {
        seed_ = seed_ * 134775813u + 1u;
        return static_cast<uint32_t>((uint64_t(seed_) * n) >> 32);
    }
    uint32_t seed() const { return seed_; }
    void setSeed(uint32_t seed) { seed_ = seed; }

private:
    uint32_t seed_ = 0;
};

}  // namespace vz
