// An RGB colour space of the engine (the input space or the monitor): primaries,
// per-channel gamma and the whites of its models, with device RGB <-> XYZ.
#pragma once

#include <array>
#include <cstdint>

#include "colour/ciecam97.h"

namespace vz {

// Device RGB, each channel 0..255.
struct Rgb {
    int32_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

struct RgbSpace {
    Matrix3 primaries{};         // RGB -> XYZ; columns are the XYZ of the full primaries
    Matrix3 inversePrimaries{};  // XYZ -> RGB; zero when primaries is singular
    std::array<double, 3> gamma{};
    Xyz rgbWhite;    // primaries * (1, 1, 1)
    Xyz labWhite;    // white of the L*a*b* conversions
    Xyz modelWhite;  // adopted white of the space's CIECAM97 model
    Xyz flareWhite;  // white whose fraction is added as flare
    double adaptingLuminance = 0.0;
    double flareFraction = 0.0;

    // (v / 255)^gamma per channel and code value, kept in step with gamma by
    // prepareRgbSpace so that RgbToXyz is three lookups and a matrix.
    std::array<std::array<double, 256>, 3> linear{};
};

// The inverse by adjugate over determinant; a zero determinant gives zeros.
Matrix3 invertMatrix(const Matrix3& m);

// Recomputes inversePrimaries, rgbWhite and the linearisation tables after
// primaries or gamma changed.
void prepareRgbSpace(RgbSpace& space);

// Channels outside 0..255 are taken as the nearest end of the range.
Xyz RgbToXyz(const RgbSpace& space, const Rgb& rgb);

// Clips each linear channel to 0..1 and sets outOfGamut (never clears it) when a
// channel lies more than 0.0001 outside; a channel that is not a number gives 0
// and sets it as well.
Rgb XyzToRgb(const RgbSpace& space, const Xyz& xyz, bool& outOfGamut);

// A Windows colour value: low byte red, next green, next blue.
Rgb ColourRefToRgb(uint32_t colour);

}  // namespace vz
