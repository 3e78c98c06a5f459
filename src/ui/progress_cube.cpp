// Tile geometry of the progress cube.
#include "ui/progress_cube.h"

#include <algorithm>

namespace vz {

// Reads the tile number as three base-4 digits r, g and b, which give both the colour and the
// position of the cubelet, then builds its left, right and top faces.
std::array<CubeFace, 3> cubeTileFaces(int32_t tile) {
    const int32_t n = std::clamp(tile, 0, 63);
    const int32_t r = n % 4, g = (n % 16) / 4, b = n / 16;
    const CubeColour c{r * 255 / 3, g * 255 / 3, b * 255 / 3};
    // Tile 27 has r 3, g 2, b 1, so x is 120 and y is 72.
    const int32_t x = 80 + 20 * r - 20 * b;
    const int32_t y = 72 + 12 * r + 12 * b - 24 * g;
    const CubePoint p0{x, y}, p1{x + 20, y + 12}, p2{x + 20, y + 36}, p3{x, y + 48}, p4{x - 20, y + 36},
        p5{x - 20, y + 12}, p6{x, y + 24};
    return {{
        {{p6, p3, p4, p5}, c},
        {{p6, p1, p2, p3}, {c.red / 2, c.green / 2, c.blue / 2}},
        {{p5, p0, p1, p6}, {(c.red + 255) / 2, (c.green + 255) / 2, (c.blue + 255) / 2}},
    }};
}

}  // namespace vz
