#include "plugin/ink_separation.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "colour/colour_engine.h"

namespace vz {

namespace {

uint8_t byteOf(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// Black generation, ink limit, inversion and curves on eight ink amounts
// (0 none .. 255 full), in the engine's order.
InkValues finish(const ColourEngine& engine, int32_t K, int32_t C, int32_t M, int32_t Y, int32_t e5, int32_t e6,
                 int32_t e7, int32_t e8) {
    engine.GenerateBlack(C, M, Y, K);
    engine.LimitTotalInk(C, M, Y, K, e5, e6);
    K = 255 - K, C = 255 - C, M = 255 - M, Y = 255 - Y;
    e5 = 255 - e5, e6 = 255 - e6, e7 = 255 - e7, e8 = 255 - e8;
    engine.ApplyInkCurves(C, M, Y, K, e5, e6, e7, e8);
    return {byteOf(K), byteOf(C), byteOf(M), byteOf(Y), byteOf(e5), byteOf(e6), byteOf(e7), byteOf(e8)};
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

InkValues separateWithProfile(ColourEngine& engine, int32_t c1, int32_t c2, int32_t c3, bool lab) {
    int32_t K, C, M, Y, e5, e6;
    engine.ConvertColour(c1, c2, c3, lab, K, C, M, Y, e5, e6);
    engine.GenerateBlack(C, M, Y, K);
    engine.LimitTotalInk(C, M, Y, K, e5, e6);
    K = 255 - K, C = 255 - C, M = 255 - M, Y = 255 - Y, e5 = 255 - e5, e6 = 255 - e6;
    int32_t spare1 = 255, spare2 = 255;
    engine.ApplyInkCurves(C, M, Y, K, e5, e6, spare1, spare2);
    return {byteOf(K), byteOf(C), byteOf(M), byteOf(Y), byteOf(e5), byteOf(e6), 255, 255};
}

InkValues separateWithoutProfile(ColourEngine& engine, int32_t red, int32_t green, int32_t blue) {
    int32_t x = std::max({red, green, blue});
    int32_t K = 255, C = 0, M = 0, Y = 0;
    if (x > 0) {
        K = 255 - x;
        C = (x - red) * 255 / x;
        M = (x - green) * 255 / x;
        Y = (x - blue) * 255 / x;
        engine.GenerateBlack(C, M, Y, K);
        int32_t e5 = 0, e6 = 0;
        engine.LimitTotalInk(C, M, Y, K, e5, e6);
    }
    K = 255 - K, C = 255 - C, M = 255 - M, Y = 255 - Y;
    int32_t e5 = 255, e6 = 255, e7 = 255, e8 = 255;
    engine.ApplyInkCurves(C, M, Y, K, e5, e6, e7, e8);
    return {byteOf(K), byteOf(C), byteOf(M), byteOf(Y), byteOf(e5), byteOf(e6), byteOf(e7), byteOf(e8)};
}

InkValues separateCmyk(const ColourEngine& engine, int32_t c1, int32_t c2, int32_t c3, int32_t z) {
    int32_t route = z & 127;
    if (route == 0) return finish(engine, 0, c1, c2, c3, 0, 0, 0, 0);
    if (route == 1) {
        int32_t C = 255, M = 255, Y = 255, K = 255 - c1, e5 = 255, e6 = 255, e7 = 255, e8 = 255;
        engine.ApplyInkCurves(C, M, Y, K, e5, e6, e7, e8);
        return {byteOf(K), byteOf(C), byteOf(M), byteOf(Y), byteOf(e5), byteOf(e6), byteOf(e7), byteOf(e8)};
    }
    int32_t entry = z & 63;
    if ((z & 64) && entry == 63) throw std::runtime_error("z=63, Spot Color?");
    uint32_t mask = (z & 64) ? controlByteMasks()[std::size_t(entry)] : uint32_t(entry);
    // Slots K, C, M, Y, E5..E8 in the order of the mask's bits: the first set bit
    // takes c1, the second c2, the last c3 (any between get nothing).
    std::array<int32_t, 8> slot{};
    std::array<int, 8> bits{};
    int count = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (mask & (1u << bit)) bits[std::size_t(count++)] = bit;
    if (count >= 1) slot[std::size_t(bits[0])] = c1;
    if (count >= 2) slot[std::size_t(bits[1])] = c2;
    if (count >= 3) slot[std::size_t(bits[std::size_t(count - 1)])] = c3;
    return finish(engine, slot[0], slot[1], slot[2], slot[3], slot[4], slot[5], slot[6], slot[7]);
}

InkValues separateDirect(const ColourEngine& engine, int32_t K, int32_t C, int32_t M, int32_t Y, int32_t e5,
                         int32_t e6) {
    return finish(engine, K, C, M, Y, e5, e6, 0, 0);
}

}  // namespace vz
