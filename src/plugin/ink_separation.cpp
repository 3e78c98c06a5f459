#include "plugin/ink_separation.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "colour/colour_transform.h"

namespace vz {

namespace {

// The row values of ink amounts (each limited to 0..255).
InkValues bytesOf(const InkLevels& inks) {
    InkValues out{};
    for (std::size_t n = 0; n < kInkCount; ++n) out[n] = uint8_t(std::clamp(inks.level[n], 0, 255));
    return out;
}

// 0 none .. 255 full becomes the rows' 255 none .. 0 full.
void invert(InkLevels& inks) {
    for (int32_t& v : inks.level) v = 255 - v;
}

// Black generation, ink limit, inversion and curves on eight ink amounts
// (0 none .. 255 full).
InkValues finish(const ColourTransform& transform, InkLevels inks) {
    transform.GenerateBlack(inks);
    transform.LimitTotalInk(inks);
    invert(inks);
    transform.ApplyInkCurves(inks);
    return bytesOf(inks);
}

}  // namespace

const std::array<uint8_t, 64>& controlByteMasks() {
    static const std::array<uint8_t, 64> masks = [] {
        std::array<uint8_t, 64> m{};
        int n = 0;
        for (int v = 0; v < 256; ++v)
            if (std::popcount(unsigned(v)) == 3) m[std::size_t(n++)] = uint8_t(v);
        return m;
    }();
    return masks;
}

InkValues separateWithProfile(const ColourTransform& transform, int32_t c1, int32_t c2, int32_t c3, bool lab) {
    // The table gives no third and fourth extra ink: they stay none.
    InkValues out = finish(transform, transform.ConvertColour(c1, c2, c3, lab));
    out[std::size_t(Ink::Extra3)] = out[std::size_t(Ink::Extra4)] = 255;
    return out;
}

InkValues separateWithoutProfile(const ColourTransform& transform, int32_t red, int32_t green, int32_t blue) {
    int32_t x = std::max({red, green, blue});
    InkLevels inks;
    inks[Ink::K] = 255;
    if (x > 0) {
        inks[Ink::K] = 255 - x;
        inks[Ink::C] = (x - red) * 255 / x;
        inks[Ink::M] = (x - green) * 255 / x;
        inks[Ink::Y] = (x - blue) * 255 / x;
        transform.GenerateBlack(inks);
        transform.LimitTotalInk(inks);
    }
    invert(inks);
    transform.ApplyInkCurves(inks);
    return bytesOf(inks);
}

InkValues separateCmyk(const ColourTransform& transform, int32_t c1, int32_t c2, int32_t c3, int32_t z) {
    int32_t route = z & 127;
    InkLevels inks;
    if (route == 0) {
        inks[Ink::C] = c1, inks[Ink::M] = c2, inks[Ink::Y] = c3;
        return finish(transform, inks);
    }
    if (route == 1) {
        inks[Ink::K] = c1;
        invert(inks);
        transform.ApplyInkCurves(inks);
        return bytesOf(inks);
    }
    int32_t entry = z & 63;
    if ((z & 64) && entry == 63) throw std::runtime_error("z=63, Spot Color?");
    uint32_t mask = (z & 64) ? controlByteMasks()[std::size_t(entry)] : uint32_t(entry);
    // Slots K, C, M, Y, E5..E8 in the order of the mask's bits: the first set bit
    // takes c1, the second c2, the last c3 (any between get nothing).
    std::array<int, kInkCount> bits{};
    int count = 0;
    for (int bit = 0; bit < int(kInkCount); ++bit)
        if (mask & (1u << bit)) bits[std::size_t(count++)] = bit;
    if (count >= 1) inks.level[std::size_t(bits[0])] = c1;
    if (count >= 2) inks.level[std::size_t(bits[1])] = c2;
    if (count >= 3) inks.level[std::size_t(bits[std::size_t(count - 1)])] = c3;
    return finish(transform, inks);
}

InkValues separateDirect(const ColourTransform& transform, int32_t K, int32_t C, int32_t M, int32_t Y, int32_t e5,
                         int32_t e6) {
    InkLevels inks;
    inks[Ink::K] = K, inks[Ink::C] = C, inks[Ink::M] = M, inks[Ink::Y] = Y;
    inks[Ink::Extra1] = e5, inks[Ink::Extra2] = e6;
    return finish(transform, inks);
}

}  // namespace vz
