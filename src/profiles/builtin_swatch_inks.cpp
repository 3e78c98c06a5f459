// The ink amounts of the built-in swatch list.
#include "profiles/builtin_swatch_inks.h"

namespace vz {

namespace {

// Builds the built-in list group by group into one vector, so the order of the loops is the order
// on the sheet. The ramps use one or two inks and stay under the limit by themselves. The four-ink
// grid and the cube corners can exceed it and go through limitSwatchInks().
constexpr int kInkLimit = 765;  // three full inks
constexpr uint8_t kRampLevel(int step) { return static_cast<uint8_t>(16 * step + 15); }  // 0F .. FF

}  // namespace

// Black alone is at most 255, so the division runs only when the other inks add up to more than
// zero. Six inks at 255: others = 1275, and each becomes 255 * 510 / 1275 = 102.
SwatchInks limitSwatchInks(const SwatchInks& inks) {
    int black = inks[kSwatchBlack];
    int others = 0;
    for (int i = 1; i < kSwatchInkCount; ++i) others += inks[i];
    if (black + others <= kInkLimit) return inks;
    SwatchInks limited = inks;
    for (int i = 1; i < kSwatchInkCount; ++i) limited[i] = static_cast<uint8_t>(inks[i] * (kInkLimit - black) / others);
    return limited;
}

std::vector<SwatchLine> builtinSwatchInks() {
    std::vector<SwatchLine> list;
    list.reserve(kBuiltinSwatchCount);
    auto add = [&](const SwatchInks& i, SwatchType t = SwatchType::Measured) { list.push_back(SwatchLine{i, t, {}, 0}); };
    auto addReferences = [&](int n) {
        for (int k = 0; k < n; ++k) add(SwatchInks{}, SwatchType::Reference);
    };

    for (int ink = 0; ink < kSwatchInkCount; ++ink) {
        add(SwatchInks{});
        for (int step = 0; step < 16; ++step) {
            SwatchInks s{};
            s[ink] = kRampLevel(step);
            add(s);
        }
        addReferences(1);
    }

    const int pairs[3][2] = {{kSwatchCyan, kSwatchMagenta}, {kSwatchCyan, kSwatchYellow}, {kSwatchMagenta, kSwatchYellow}};
    for (const auto& pair : pairs) {
        add(SwatchInks{});
        for (int step = 0; step < 16; ++step) {
            SwatchInks s{};
            s[pair[0]] = s[pair[1]] = kRampLevel(step);
            add(s);
        }
        addReferences(1);
    }
    addReferences(18);

    const uint8_t levels[3] = {0x00, 0x60, 0xFF};
    for (int n = 0; n < 81; ++n) {
        SwatchInks s{};
        int rest = n;
        // Takes n as a base-3 number, lowest digit first: n = 5 gives black FF, cyan 60 and no
        // magenta or yellow.
        for (int ink = kSwatchBlack; ink <= kSwatchYellow; ++ink) {
            s[ink] = levels[rest % 3];
            rest /= 3;
        }
        add(limitSwatchInks(s));
    }
    addReferences(9);

    for (int n = 0; n < 64; ++n) {
        SwatchInks s{};
        for (int ink = 0; ink < kSwatchInkCount; ++ink) s[ink] = (n >> ink) & 1 ? 0xFF : 0x00;
        add(limitSwatchInks(s));
    }
    return list;
}

}  // namespace vz
