// The picture of the progress window: an isometric 4 x 4 x 4 cube of colour
// tiles that grows tile by tile as a build goes on. Geometry only, no drawing.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

struct CubePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const CubePoint&) const = default;
};

struct CubeColour {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    bool operator==(const CubeColour&) const = default;
};

// One four-sided face filled with its colour and outlined in black.
struct CubeFace {
    std::array<CubePoint, 4> points;
    CubeColour colour;
};

// The faces of tile n (0..63; above 63 counts as 63, below 0 as 0) in drawing
// order: left, right, top.
std::array<CubeFace, 3> cubeTileFaces(int32_t tile);

// The size that holds every tile.
inline constexpr int32_t kCubeWidth = 161;
inline constexpr int32_t kCubeHeight = 193;

}  // namespace vz
