/*
 * Checks the shape and shading of the 64 tiles of the progress cube by numbers alone, without a
 * window. cubeTileFaces turns a tile number into a left, a right and a top face, in that order,
 * and the tests compare these with corners and colours worked out here. Numbers outside 0 to 63
 * must give the nearest end tile.
 */
#include "ui/progress_cube.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

TEST(ProgressCube, TileFacesFollowTheIsometricGrid) {
    struct Case {
        int tile;
        CubePoint anchor;
        CubeColour colour;
    };
    // r = n mod 4, g = (n mod 16) div 4, b = n div 16
    for (const Case& c : {Case{0, {80, 72}, {0, 0, 0}}, Case{1, {100, 84}, {85, 0, 0}},
                          Case{6, {120, 72}, {170, 85, 0}}, Case{37, {60, 84}, {85, 85, 170}},
                          Case{63, {80, 72}, {255, 255, 255}}}) {
        const auto faces = cubeTileFaces(c.tile);
        const CubePoint a = c.anchor;
        // The outline runs clockwise from the top corner p0 to p5, and p6 is the middle corner
        // shared by the three faces.
        const CubePoint p0{a.x, a.y}, p1{a.x + 20, a.y + 12}, p2{a.x + 20, a.y + 36}, p3{a.x, a.y + 48},
            p4{a.x - 20, a.y + 36}, p5{a.x - 20, a.y + 12}, p6{a.x, a.y + 24};
        EXPECT_EQ(faces[0].points, (std::array<CubePoint, 4>{p6, p3, p4, p5})) << c.tile;
        EXPECT_EQ(faces[1].points, (std::array<CubePoint, 4>{p6, p1, p2, p3})) << c.tile;
        EXPECT_EQ(faces[2].points, (std::array<CubePoint, 4>{p5, p0, p1, p6})) << c.tile;
        EXPECT_EQ(faces[0].colour, c.colour);
        // Halves are cut to whole numbers: tile 6 with (170, 85, 0) has a right face of (85, 42,
        // 0) and a top of (212, 170, 127).
        EXPECT_EQ(faces[1].colour, (CubeColour{c.colour.red / 2, c.colour.green / 2, c.colour.blue / 2}));
        EXPECT_EQ(faces[2].colour,
                  (CubeColour{(c.colour.red + 255) / 2, (c.colour.green + 255) / 2, (c.colour.blue + 255) / 2}));
    }
}

TEST(ProgressCube, TilesBeyondTheCubeAreItsEnds) {
    EXPECT_EQ(cubeTileFaces(64)[0].points, cubeTileFaces(63)[0].points);
    EXPECT_EQ(cubeTileFaces(500)[2].colour, cubeTileFaces(63)[2].colour);
    EXPECT_EQ(cubeTileFaces(-3)[1].points, cubeTileFaces(0)[1].points);
}

TEST(ProgressCube, EveryTileFitsThePicture) {
    for (int n = 0; n < 64; ++n)
        for (const CubeFace& f : cubeTileFaces(n))
            for (const CubePoint& p : f.points) {
                EXPECT_GE(p.x, 0);
                EXPECT_GE(p.y, 0);
                EXPECT_LT(p.x, kCubeWidth);
                EXPECT_LT(p.y, kCubeHeight);
            }
}

}  // namespace
}  // namespace vz
