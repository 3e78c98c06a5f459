// Separating one colour into ink values for the planes (255 = no ink, 0 = full)
// through the job's prepared colour transform: with its profile, by the simple
// separation without one, and CMYK with a control byte that routes its three
// values to chosen inks.
#pragma once

#include <array>
#include <cstdint>

namespace vz {

class ColourTransform;

// Ink values in plane order: K, C, M, Y, extra 1, extra 2, extra 3, extra 4.
using InkValues = std::array<uint8_t, 8>;

// A colour through the transform's profile: ConvertColour, GenerateBlack, LimitTotalInk,
// inversion, ApplyInkCurves. Planes 6 and 7 carry no ink.
InkValues separateWithProfile(const ColourTransform& transform, int32_t c1, int32_t c2, int32_t c3, bool lab);

// RGB without a profile: black from the largest channel, C, M, Y from the rest;
// then black generation, the ink limit and the curves.
InkValues separateWithoutProfile(const ColourTransform& transform, int32_t red, int32_t green, int32_t blue);

// CMYK ink amounts (0 none .. 255 full) with the control byte z: 0 the three are
// C, M, Y; 1 the first is black alone; else bits name the inks they go to (with bit
// 6 set an entry of the table of three-bit masks). Throws std::runtime_error for the
// mask entry 63 that names no inks.
InkValues separateCmyk(const ColourTransform& transform, int32_t c1, int32_t c2, int32_t c3, int32_t z);

// Six ink amounts given directly (K, C, M, Y, extra 1, extra 2; 0 none).
InkValues separateDirect(const ColourTransform& transform, int32_t K, int32_t C, int32_t M, int32_t Y, int32_t e5,
                         int32_t e6);

// What plane p of a lookup table with `planes` planes holds for a node: K, C, M, Y,
// the two extra inks from six planes on, never ink on planes 6 and 7.
inline uint8_t tableNodeValue(const InkValues& inks, int32_t planes, int32_t p) {
    return p < 4 || (p < 6 && planes >= 6) ? inks[std::size_t(p)] : uint8_t(255);
}
// What ink row p of a CMYK or direct row holds: all eight inks for 4, 6 or 8 planes,
// no ink for any other plane count.
inline uint8_t rowInkValue(const InkValues& inks, int32_t planes, int32_t p) {
    return planes == 4 || planes == 6 || planes == 8 ? inks[std::size_t(p)] : uint8_t(255);
}

// The 56 byte values with exactly three bits set, ascending, then eight zeros.
const std::array<uint8_t, 64>& controlByteMasks();

}  // namespace vz
