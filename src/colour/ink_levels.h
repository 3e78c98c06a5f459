// The ink amounts of one colour, one indexed value per ink in the planes' order:
// K, C, M, Y, then the extra inks of the ink set (orange and green, light cyan and
// light magenta, red and blue, by set). The colour engine works on 0 = no ink ..
// 255 = full; rows hold the inverse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vz {

enum class Ink : std::size_t { K, C, M, Y, Extra1, Extra2, Extra3, Extra4 };
inline constexpr std::size_t kInkCount = 8;

struct InkLevels {
    std::array<int32_t, kInkCount> level{};

    int32_t& operator[](Ink ink) { return level[std::size_t(ink)]; }
    int32_t operator[](Ink ink) const { return level[std::size_t(ink)]; }
};

}  // namespace vz
