// Screening of a row in each form this processor runs against the walk defined a dot at a
// time: every kind of screen side (powers of two, small and large other sides,
// non-square screens), the angles, row starts whose walk wraps around 2^32 at
// the start, inside or at the end of a row, and every width from one dot up past
// a few blocks of eight.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "output/halftone_kernels.h"
#include "output/halftone_tables.h"
#include "output/screen_kernel.h"
#include "screen_reference.h"

namespace vz {
namespace {

// A level set whose positions do not fit in 16 bits.
LevelSet wideLevelSet() {
    LevelSet set = LevelSet::forScreening(3);
    set.ScreenQuant[10] = 40000;
    set.ScreenQuant[20] = -50000;
    set.ScreenCode[30] = 300;
    return set;
}

TEST(ScreenKernel, EveryPathMatchesTheDefinition) {
    std::mt19937 gen(11);
    std::vector<uint8_t> thresholds(kMatrixBytes);
    for (uint8_t& b : thresholds) b = uint8_t(gen());
    RandomGenerator random;
    const NoiseTable noise = drawNoise(random, 40);
    const int32_t sizes[][2] = {{1, 1},     {3, 3},     {8, 8},     {16, 16}, {100, 100}, {120, 120},
                                {128, 128}, {255, 255}, {256, 256}, {7, 5},   {3, 200},   {256, 100},
                                {100, 256}, {255, 3},   {2, 120},   {64, 9},  {6, 256}};
    const struct {
        std::string name;
        LevelSet set;
    } levelSets[] = {{"1 level", LevelSet::forScreening(1)}, {"3 levels", LevelSet::forScreening(3)},
                     {"wide positions", wideLevelSet()}};
    std::vector<ScreenForm> forms;
    for (ScreenForm form : {ScreenForm::Portable, ScreenForm::Avx2, ScreenForm::Avx512})
        if (screenFormAvailable(form)) forms.push_back(form);
    std::vector<int32_t> widths;
    for (int32_t n = 1; n <= 40; ++n) widths.push_back(n);
    widths.insert(widths.end(), {63, 64, 65, 127, 203, 1001, 4099});
    for (const auto& size : sizes) {
        const ThresholdScreen screen(thresholds, size[0], size[1]);
        for (double angle : {0.0, 15.0, 45.0, 75.0, 90.0}) {
            const int32_t cos = int32_t(std::nearbyint(std::cos(angle * std::numbers::pi / 180) * 65536));
            const int32_t sin = int32_t(std::nearbyint(std::sin(angle * std::numbers::pi / 180) * 65536));
            for (int32_t n : widths) {
                // where the row's walk passes 2^32 (U upwards, V downwards): before the
                // first dot, after `at` dots, or not within the row
                for (int32_t at : {0, 1, n / 2, n - 1, n + 5}) {
                    const uint32_t u0 = 0u - uint32_t(at) * uint32_t(cos) + uint32_t(gen() % 65536);
                    const uint32_t v0 = uint32_t(at) * uint32_t(sin) - uint32_t(n) * uint32_t(sin) +
                                        uint32_t(gen() % 65536) + (at == n + 5 ? 0x80000000u : 0u);
                    const uint8_t counter = uint8_t(gen());
                    std::vector<uint8_t> row(static_cast<std::size_t>(n));
                    for (uint8_t& b : row) b = uint8_t(gen());
                    for (const auto& levels : levelSets) {
                        std::vector<uint8_t> expected = row;
                        test::screenByDefinition(levels.set, noise, screen, u0, v0, sin, cos, counter, expected.data(), n);
                        for (ScreenForm form : forms) {
                            std::vector<uint8_t> got = row;
                            screenRowAs(form, levels.set, noise, screen, u0, v0, sin, cos, counter, got.data(), n);
                            ASSERT_EQ(got, expected)
                                << size[0] << "x" << size[1] << " angle " << angle << " width " << n << " wrap at "
                                << at << ", " << levels.name << ", form " << int(form);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace vz
