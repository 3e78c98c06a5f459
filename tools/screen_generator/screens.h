// The three built-in halftone screens and their screen-file image: a 52-byte
// short-string name, W and H as little-endian int32, then 256 x 256 thresholds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vz::screengen {

inline constexpr std::size_t kScreenFileBytes = 65596;

struct Screen {
    std::string resource;         // "FINEDITHER", ...
    std::string name;             // the name stored in the file
    int rows = 0, cols = 0;       // W and H
    std::vector<uint8_t> values;  // rows x cols thresholds, row-major
};

// 128 x 128 dispersed dot from a full void-and-cluster ranking.
Screen fineDither();
// 120 x 120 clustered stochastic dot: round dots grown around blue-noise centres.
Screen clusteredStochastic();
// 8 x 8 clustered dot growing from the centre.
Screen clusteredDot();

std::array<Screen, 3> builtinScreens();

std::vector<uint8_t> screenFile(const Screen& screen);

}  // namespace vz::screengen
