// The segment-maxima gamut boundary: 21 hue by 21 elevation cells about the
// centre (J 50, 0, 0), each keeping its farthest sample; building and filling.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>

#include "platform/error.h"

namespace vz {

// A colour in the working space: lightness J with rectangular chroma ac, bc.
struct GamutPoint {
    double j = 50.0, ac = 0.0, bc = 0.0;
};

// Direction and distance about the centre (J 50, 0, 0): hue alpha = atan2(bc, ac)
// (-pi..pi), elevation theta = atan2(J - 50, C), radius r.
struct GamutPolar {
    double alpha = 0.0, theta = 0.0, r = 0.0;
};

GamutPolar polarOf(const GamutPoint& p);
GamutPoint pointOf(double alpha, double theta, double r);

struct GamutCell {
    // The stored point's polar form as it was taken (kept, not recomputed, when
    // the point is constrained), then the point itself.
    float alpha = 0.0f, theta = 0.0f, r = 0.0f;
    float j = 50.0f, ac = 0.0f, bc = 0.0f;
    int32_t count = 0;  // samples that became the maximum; 0 marks an empty cell

    GamutPoint point() const { return {j, ac, bc}; }
    void setPoint(const GamutPoint& p);  // J, ac, bc only
    bool filled() const { return count > 0; }
};

class GamutBoundary {
public:
    static constexpr int kHueSectors = 21;
    static constexpr int kElevationSectors = 21;
    static constexpr double kHueStep = 2.0 * std::numbers::pi / kHueSectors;
    static constexpr double kElevationStep = std::numbers::pi / kElevationSectors;

    // Hue sector i (taken modulo 21), elevation sector j (0..20).
    GamutCell& cell(int i, int j) { return cells_[index(i, j)]; }
    const GamutCell& cell(int i, int j) const { return cells_[index(i, j)]; }

    static int hueSectorOf(double alpha);        // any angle; not a number gives 0
    static int elevationSectorOf(double theta);  // limited to 0..20
    static double hueCentre(int i) { return (i + 0.5) * kHueStep; }
    static double elevationCentre(int j) { return (j + 0.5) * kElevationStep - std::numbers::pi / 2; }

private:
    static std::size_t index(int i, int j) {
        int wrapped = ((i % kHueSectors) + kHueSectors) % kHueSectors;
        return std::size_t(wrapped) * kElevationSectors + std::size_t(j);
    }
    std::array<GamutCell, kHueSectors * kElevationSectors> cells_{};
};

// Failures of the boundary code. what() is the text the user is shown:
// "GAMUT NVAL WRONG SIZE" for a stored block of another layout (the profile load
// stops), "Assertion failure" for geometry the fills cannot handle, and a plain
// description of the damage for a stored block that cannot be decoded at all.
class GamutBoundaryError : public vz::Error {
public:
    enum class Kind { WrongSize, Damaged, AssertionFailure };
    GamutBoundaryError(Kind kind, const std::string& detail);
    Kind kind() const noexcept { return kind_; }
    const std::string& detail() const noexcept { return detail_; }

private:
    Kind kind_;
    std::string detail_;
};

// Every cell holds the point at `radius` in its centre direction, count 0.
// Returns 50 - radius: the engine's destination black lightness after a reset.
double ResetBoundary(GamutBoundary& gbd, double radius);

// Keeps the sample when it lies farther out than its cell's point. Samples of
// chroma below 0.5 and samples that are not finite are ignored.
void AddSample(GamutBoundary& gbd, double j, double ac, double bc);

// Moves the cell's point into its sector (angles) and to at least radius 0.5.
void ConstrainCell(GamutBoundary& gbd, int i, int j);

// Fill empty cells from filled neighbours within six cells. Throw
// GamutBoundaryError (AssertionFailure) on a neighbour segment parallel to the plane.
void FillAlongElevation(GamutBoundary& gbd, int i, double blackJ, double whiteJ);
void FillAlongHue(GamutBoundary& gbd, int j);

// The input conversion RGB (0..255) -> (J, ac, bc), black chroma corrected.
using RgbToJabFunction = std::function<GamutPoint(int r, int g, int b)>;

// Resets the boundary to radius 5, samples the six faces of the RGB cube on a
// 65 x 65 grid, fills; returns the black lightness Jb (J of RGB 0, 0, 0). The
// caller re-initialises its colour models first.
double BuildSourceBoundary(GamutBoundary& gbd, const RgbToJabFunction& rgbToJab);

}  // namespace vz
