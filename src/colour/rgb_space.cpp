// Device RGB <-> XYZ through an RGB space's primaries and gamma.
#include "colour/rgb_space.h"

#include <cmath>

namespace vz {

// Converts device RGB to XYZ and back with one gamma per channel and a 3x3 matrix. prepareRgbSpace
// has to run after primaries or gamma change, because RgbToXyz reads the power tables it fills and
// XyzToRgb the inverse matrix. XyzToRgb takes gamma straight from the space, so without that call
// the two directions would no longer match.
Matrix3 invertMatrix(const Matrix3& m) {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    Matrix3 inv{};
    if (det == 0) return inv;
    inv[0][0] = c00 / det;
    // The cofactors of row 0 go down column 0, since the adjugate is the transposed cofactor
    // matrix; the order of each subtraction already carries the sign.
    inv[1][0] = c01 / det;
    inv[2][0] = c02 / det;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return inv;
}

void prepareRgbSpace(RgbSpace& s) {
    s.inversePrimaries = invertMatrix(s.primaries);
    const auto& p = s.primaries;
    // Full RGB is (1, 1, 1), so its XYZ is simply the sum of each matrix row.
    s.rgbWhite = {p[0][0] + p[0][1] + p[0][2], p[1][0] + p[1][1] + p[1][2], p[2][0] + p[2][1] + p[2][2]};
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v) s.linear[c][v] = std::pow(v / 255.0, s.gamma[c]);
}

Xyz RgbToXyz(const RgbSpace& s, const Rgb& rgb) {
    auto code = [](int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    const double r = s.linear[0][code(rgb.r)];
    const double g = s.linear[1][code(rgb.g)];
    const double b = s.linear[2][code(rgb.b)];
    const auto& p = s.primaries;
    return {p[0][0] * r + p[0][1] * g + p[0][2] * b, p[1][0] * r + p[1][1] * g + p[1][2] * b,
            p[2][0] * r + p[2][1] * g + p[2][2] * b};
}

Rgb XyzToRgb(const RgbSpace& s, const Xyz& xyz, bool& outOfGamut) {
    const auto& m = s.inversePrimaries;
    const double lin[3] = {m[0][0] * xyz.x + m[0][1] * xyz.y + m[0][2] * xyz.z,
                           m[1][0] * xyz.x + m[1][1] * xyz.y + m[1][2] * xyz.z,
                           m[2][0] * xyz.x + m[2][1] * xyz.y + m[2][2] * xyz.z};
    int32_t out[3];
    for (int c = 0; c < 3; ++c) {
        double x = lin[c];
        if (std::isnan(x)) {
            outOfGamut = true;
            x = 0.0;
        } else if (x < 0) {
            // The margin absorbs rounding in the matrices: -0.00005 is clipped silently, -0.001 is
            // clipped and flagged.
            if (x < -0.0001) outOfGamut = true;
            x = 0.0;
        } else if (x > 1) {
            if (x > 1.0001) outOfGamut = true;
            x = 1.0;
        }
        // Halves round to even, as the system rounds. A gamma that is not a
        // number cannot get past here as anything but 0..255.
        const double v = std::nearbyint(255.0 * std::pow(x, 1.0 / s.gamma[c]));
        // With x = 0.5 and gamma 2.2, v is 186. NaN fails both comparisons and gives 0, which
        // matters because converting it to an integer is undefined.
        out[c] = v >= 0 && v <= 255 ? static_cast<int32_t>(v) : 0;
    }
    return {out[0], out[1], out[2]};
}

Rgb ColourRefToRgb(uint32_t colour) {
    // 0xFF8040 gives r = 64, g = 128, b = 255; the top byte is ignored.
    return {int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF)};
}

}  // namespace vz
