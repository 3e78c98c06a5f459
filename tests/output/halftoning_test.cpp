// The halftone tables and kernels: generator, level tables, ordered matrix,
// error diffusion, the rotated screen walk, tone reproduction and the splits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "output/builtin_screens.h"
#include "output/halftone_kernels.h"
#include "output/halftone_tables.h"
#include "output/screen_file.h"
#include "screen_reference.h"

namespace vz {
namespace {

// Checks the halftone tables against worked values, then the row kernels against plain reference
// versions and against the mean ink they lay down. An input byte of 0 means full ink and 255 means
// none, while in the resulting dot codes 0 is blank and higher codes carry more ink. The kernels
// overwrite a row's values with its codes, so tests copy or refill a row before using it again.
// The fixture's generator starts afresh for each test, and the order of draws within a test
// decides its noise.
struct Halftoning : ::testing::Test {
    RandomGenerator random;
};

constexpr KernelPath kPaths[] = {KernelPath::Native, KernelPath::Portable};

// A draw first advances the seed, then returns the high 32 bits of seed times range: 134775814 x
// 1000 / 2^32 = 31.38, so 31. The seed read at the end is therefore the one that gave the last
// value.
TEST(RandomGeneratorTest, LinearCongruentialHighWord) {
    RandomGenerator g;
    EXPECT_EQ(g.random(256), 0u);     // seed 1
    EXPECT_EQ(g.random(1000), 31u);   // seed 134775814
    EXPECT_EQ(g.random(256), 220u);   // seed 3698175007
    EXPECT_EQ(g.seed(), 3698175007u);
}

TEST_F(Halftoning, LoadStateDrawsTheNoiseOfAmplitudeTwo) {
    const HalftoneState state;
    RandomGenerator replay;
    // The range does not influence how the seed advances, so draws of range 1 serve to count
    // steps: equal seeds mean an equal number of draws.
    for (int i = 0; i < 256; ++i) replay.random(1);
    EXPECT_EQ(state.random.seed(), replay.seed());  // exactly the 256 noise draws
    const NoiseTable noise = drawNoise(random, 2);
    // Comparing whole sets proves two things at once: no entry lies outside -2 to 2, and each of
    // the five values does occur.
    EXPECT_EQ(std::set<int32_t>(noise.begin(), noise.end()), (std::set<int32_t>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(state.screens.common.width(), 16);
    EXPECT_FALSE(state.screens.perPlane[0]);
}

TEST_F(Halftoning, ErrorDiffusionLevelsTakeTheNearestLevelLowerOnTies) {
    struct Case {
        int levels, v, quant, code;
    };
    // Codes fall as values rise. With two levels the outputs are 0, 127 and 255 for codes 2, 1 and
    // 0; 191 is 64 away from both 127 and 255 and takes 127. Level counts 0 and -1 still give
    // codes 1 and 0, but 0 is not the same as 1: value 128 prints at 0 and stays blank at 1.
    const Case cases[] = {
        {1, 127, 0, 1}, {1, 128, 255, 0}, {2, 63, 0, 2},   {2, 64, 127, 1},  {2, 191, 127, 1},
        {2, 192, 255, 0}, {3, 42, 0, 3},  {3, 43, 85, 2}, {0, 128, 0, 1},   {0, 129, 255, 0},
        {-1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const LevelSet set = LevelSet::forDiffusion(c.levels);
        EXPECT_EQ(set.Quant[c.v], c.quant) << c.levels << " levels, v " << c.v;
        EXPECT_EQ(set.Code[c.v], c.code) << c.levels << " levels, v " << c.v;
    }
}

TEST_F(Halftoning, ScreeningLevelsRestartTheirPositionAtEachBoundary) {
    // Here Code is the heavier of the two codes a value may print, and Quant its position from 0
    // to 255 inside that level. A level is 65536 / 3 = 21845 wide and a value counts 256, so 86
    // stands at 22016, just 171 into the second level.
    const LevelSet a = LevelSet::forScreening(3);
    EXPECT_EQ(a.Code[0], 3);
    EXPECT_EQ(a.Code[85], 3);
    EXPECT_EQ(a.Code[86], 2);
    EXPECT_EQ(a.Code[171], 1);
    EXPECT_EQ(a.Code[253], 1);
    EXPECT_EQ(a.Quant[0], 0);
    EXPECT_EQ(a.Quant[84], 251);  // 21504 x 255 / 21845 = 251.02
    EXPECT_LE(a.Quant[86], 2);
    EXPECT_LE(a.Quant[171], 1);
    // 254 is treated as no ink, like 255. By the formula it would stand at (65024 - 43690) x 255 /
    // 21845 = 249 and could still print.
    EXPECT_EQ(a.Quant[254], 255);
    EXPECT_EQ(a.Quant[255], 255);
    // fewer than one level counts as one
    const LevelSet b = LevelSet::forScreening(0);
    EXPECT_EQ(b.Code[200], 1);
    EXPECT_EQ(b.Quant[128], 128);  // 32768 x 255 / 65536 = 127.5, ties to even
}

TEST_F(Halftoning, OrderedMatrixHoldsEveryThresholdOnce) {
    const ThresholdScreen ordered;
    const uint8_t* m = ordered.thresholds();
    const int firstRow[16] = {255, 63, 207, 15, 243, 51, 195, 3, 252, 60, 204, 12, 240, 48, 192, 0};
    const int firstColumn[16] = {255, 127, 223, 95, 247, 119, 215, 87, 253, 125, 221, 93, 245, 117, 213, 85};
    std::set<int> all;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], firstRow[i]);
        // Rows of the matrix lie kMatrixStride bytes apart, not 16, even though this screen is
        // only 16 wide.
        EXPECT_EQ(m[i * kMatrixStride], firstColumn[i]);
        for (int j = 0; j < 16; ++j) all.insert(m[i * kMatrixStride + j]);
    }
    // 256 distinct byte values in 256 cells leave no gap and no repeat, which gives the screen an
    // even tone scale.
    EXPECT_EQ(all.size(), 256u);
}

TEST_F(Halftoning, ErrorDiffusionWithoutNoise) {
    const DiffusionTables tables(LevelSet::forDiffusion(1), NoiseTable{});
    const int n = 64;
    for (KernelPath path : kPaths) {
        std::vector<int32_t> errors(n + 8, 0);
        std::vector<uint8_t> row(n + 8, 128);
        // With value 128 the first dot is blank and leaves 128 - 255 = -127. The next one gets (7
        // x -127 + 8) / 16 = -55, falls to 73 and prints, leaving +73 that lifts the third to 160,
        // blank again.
        diffuseRow(tables, 17, row.data(), errors.data(), n, 1, path);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(row[x], x % 2) << "dot " << x;  // 128: no dot first, then alternating

        // leftwards the row starts at its right end
        std::vector<int32_t> errors2(n + 8, 0);
        std::vector<uint8_t> left(n + 8, 128);
        diffuseRow(tables, 17, left.data(), errors2.data(), n, -1, path);
        EXPECT_EQ(left[n - 1], 0);
        EXPECT_EQ(left[n - 2], 1);

        // Full ink and no ink hit a level exactly and leave no error, so four rows in alternating
        // directions must stay perfectly solid or perfectly empty.
        for (uint8_t flat : {uint8_t(0), uint8_t(255)}) {
            std::vector<int32_t> e(n + 8, 0);
            for (int r = 0; r < 4; ++r) {
                std::vector<uint8_t> d(n + 8, flat);
                diffuseRow(tables, uint8_t(r), d.data(), e.data(), n, r % 2 ? 1 : -1, path);
                for (int x = 0; x < n; ++x) ASSERT_EQ(d[x], flat == 0 ? 1 : 0);
            }
        }
        // no error row: nothing happens
        std::vector<uint8_t> untouched(n + 8, 128);
        diffuseRow(tables, 0, untouched.data(), nullptr, n, 1, path);
        EXPECT_EQ(untouched, std::vector<uint8_t>(n + 8, 128));
    }
}

// Error diffusion of one row as defined: a dot at a time, both clamps and the
// division written out, the sums moved only when the dot leaves an error.
void referenceDiffuseRow(const LevelSet& set, const NoiseTable& noise, uint8_t counter, uint8_t* data,
                         int32_t* errorRow, int32_t n, int32_t direction) {
    const int32_t step = direction > 0 ? 1 : -1;
    // Rightwards the error slots run from 0 to n - 1 and the closing write goes to n; leftwards
    // they run from n + 1 down to 2 and it goes to 1. The error row therefore needs at least n + 2
    // entries.
    int32_t x = direction > 0 ? 0 : n - 1;
    int32_t e = direction > 0 ? 0 : n + 1;
    int32_t carry = 0, s1 = 0, s2 = 0;
    for (int32_t k = 0; k < n; ++k, x += step, e += step) {
        // The division truncates toward zero, which a shift would not do for negative sums: -889 +
        // 8 = -881 gives -55, where an arithmetic shift by four gives -56.
        const int32_t sum = carry + errorRow[e] + 8;
        const int32_t q = sum / 16;
        int32_t v = std::clamp(q + int32_t(data[x]), 0, 255);
        // The counter moves before the lookup, so the first dot takes the noise entry after the
        // one passed in; being a byte, it wraps from 255 to 0 and stays inside the 256 entries.
        ++counter;
        v = std::clamp(v + noise[counter], 0, 255);
        data[x] = uint8_t(set.Code[std::size_t(v)]);
        const int32_t err = v - set.Quant[std::size_t(v)];
        // Parts of 3, 5 and 1 sixteenths go to the next row and 7 to the next dot. As a slot needs
        // shares from three neighbouring dots, s1 and s2 hold the unfinished sums until the slot
        // is written. A dot without error leaves its slot as it was.
        if (err != 0) {
            errorRow[e] = s1 + 3 * err;
            s1 = s2 + 5 * err;
            s2 = err;
            carry = 7 * err;
        } else {
            carry = 0;
        }
    }
    errorRow[e] = s1;
}

// Both paths of the kernel, the assembly and the portable one, against the definition.
TEST_F(Halftoning, ErrorDiffusionMatchesTheDefinitionOnRandomAndAdversarialRows) {
    std::mt19937 gen(13);
    // Amplitudes up to 256 push values past both ends of the byte range, so the clamp after the
    // noise is exercised as well as the one before it.
    const int32_t amplitudes[] = {0, 2, 5, 64, 128, 256};
    const int32_t levels[] = {-1, 0, 1, 2, 3, 6};
    int rows = 0;
    for (int32_t amplitude : amplitudes) {
        const NoiseTable noise = drawNoise(random, amplitude);
        for (int32_t level : levels) {
            const LevelSet set = LevelSet::forDiffusion(gen() % 2 ? level : 1 + int32_t(gen() % 6));
            const DiffusionTables tables(set, noise);
            for (int kind = 0; kind < 6; ++kind) {
                // Kind 0 keeps rows to one, two or three dots, where the start and the end of the
                // row meet; the others go up to 1500.
                const int32_t n = kind == 0 ? int32_t(1 + gen() % 3) : int32_t(1 + gen() % 1500);
                std::vector<int32_t> start(std::size_t(n) + 8, 0);
                // kind 5 starts from error sums far outside what a row leaves behind
                if (kind == 5)
                    for (int32_t& v : start) v = int32_t(gen() % 4000001) - 2000000;
                for (KernelPath path : kPaths) {
                    std::vector<int32_t> errors = start, expectedErrors = start;
                    // Seeded from kind and length alone, so both kernel paths receive identical
                    // rows, counters and starting errors.
                    std::mt19937 picks(uint32_t(kind * 1000 + n));
                    // a few rows in turn, so the sums carried between rows come from the kernel
                    for (int r = 0; r < 4; ++r) {
                        std::vector<uint8_t> data(std::size_t(n) + 8);
                        for (int32_t i = 0; i < n; ++i) {
                            const uint32_t pick = picks();
                            switch (kind) {
                                case 1: data[std::size_t(i)] = uint8_t(pick); break;
                                case 2: data[std::size_t(i)] = pick % 2 ? 0 : 255; break;  // both ends of the range
                                case 3: data[std::size_t(i)] = uint8_t(i / 7 % 256); break;
                                case 4: data[std::size_t(i)] = uint8_t(pick % 5 == 0 ? 128 : pick % 3); break;
                                // Values from 123 to 131 lie around the midpoint, where a
                                // difference of one can flip a one-level dot.
                                default: data[std::size_t(i)] = uint8_t(pick % 9 + 123); break;
                            }
                        }
                        std::vector<uint8_t> expected = data;
                        const uint8_t counter = uint8_t(picks());
                        // The direction alternates from row to row, so sums written in one
                        // direction are read back in the other.
                        const int32_t direction = (r + kind) % 2 ? 1 : -1;
                        referenceDiffuseRow(set, noise, counter, expected.data(), expectedErrors.data(), n, direction);
                        diffuseRow(tables, counter, data.data(), errors.data(), n, direction, path);
                        ASSERT_EQ(data, expected) << "amplitude " << amplitude << " levels " << level << " kind "
                                                  << kind << " row " << r << " portable " << (path == KernelPath::Portable);
                        // The whole buffer is compared, spare entries included, so a write beyond
                        // the reference's last slot also fails.
                        ASSERT_EQ(errors, expectedErrors) << "amplitude " << amplitude << " levels " << level;
                        ++rows;
                    }
                }
            }
        }
    }
    // Six amplitudes, six levels, six kinds, four rows and two paths make 1728 comparisons; the
    // count guards against a loop that quietly runs short.
    EXPECT_EQ(rows, 6 * 6 * 6 * 4 * 2);
}

TEST_F(Halftoning, ScreenWalkMatchesTheDefinitionForEverySizeAndAcrossWraps) {
    std::mt19937 gen(5);
    std::vector<uint8_t> thresholds(kMatrixBytes);
    for (uint8_t& b : thresholds) b = uint8_t(gen());
    const NoiseTable noise = drawNoise(random, 9);
    // Sizes such as 7 by 5 do not divide 65536, so a position that wraps cannot land on the right
    // cell by luck as it can with 8 or 16.
    const int sizes[][2] = {{1, 1}, {7, 5}, {8, 8}, {16, 16}, {32, 4}, {120, 120}, {128, 128}, {255, 3}, {256, 256}};
    const double angles[] = {0, 15, 45, 72.5, 90};
    for (const auto& size : sizes) {
        const ThresholdScreen screen(thresholds, size[0], size[1]);
        for (int levels : {1, 3, 6}) {
            const LevelSet set = LevelSet::forScreening(levels);
            for (double angle : angles) {
                // Positions are 16.16 fixed point in 32 bits. The second start has whole part
                // 65498, so with a full step of 65536 it wraps after 38 dots, within the shortest
                // row of 50.
                for (uint32_t start : {0u, 0xFFFF0000u - 37u * 65536u, 0x7FFFABCDu, 0xFFFFFFFFu}) {
                    // A step of 1.0 is 65536: at 15 degrees the sine becomes 16962, and at 90 the
                    // cosine is 0, so one coordinate stands still.
                    const int32_t cos = int32_t(std::nearbyint(std::cos(angle * std::numbers::pi / 180) * 65536));
                    const int32_t sin = int32_t(std::nearbyint(std::sin(angle * std::numbers::pi / 180) * 65536));
                    const int32_t n = int32_t(50 + gen() % 3000);
                    std::vector<uint8_t> data(std::size_t(n) + 8), expected;
                    for (uint8_t& b : data) b = uint8_t(gen());
                    expected = data;
                    const uint8_t counter = uint8_t(gen());
                    test::screenByDefinition(set, noise, screen, start, start ^ 0x5A5A5A5Au, sin, cos, counter,
                                             expected.data(), n);
                    screenRow(set, noise, screen, start, start ^ 0x5A5A5A5Au, sin, cos, counter, data.data(), n);
                    ASSERT_EQ(data, expected) << size[0] << "x" << size[1] << " angle " << angle << " start " << start;
                }
            }
        }
    }
}

TEST_F(Halftoning, ScreeningOneLevelEdgeValues) {
    std::vector<uint8_t> row(300 + 8);
    // Both 255 and 254 must be blank at every cell, including those whose threshold is 255, while
    // 0 must print at every cell.
    for (int x = 0; x < 300; ++x) row[x] = x % 3 == 0 ? 255 : x % 3 == 1 ? 254 : 0;
    screenRow(LevelSet::forScreening(1), NoiseTable{}, ThresholdScreen(), 0, 0, 0, 65536, 0, row.data(), 300);
    for (int x = 0; x < 300; ++x) EXPECT_EQ(row[x], x % 3 == 2 ? 1 : 0) << x;
}

// A value just below a level boundary positions at 254 of 255 inside its level;
// it prints the lower level, never blank like the no-ink values.
TEST_F(Halftoning, ScreeningPrintsValuesJustBelowALevelBoundary) {
    const LevelSet set = LevelSet::forScreening(3);
    // 85 x 256 = 21760 stands 254 into the first level (21760 x 255 / 21845 = 254.007). This must
    // hold for the count below to mean anything.
    ASSERT_GT(set.Quant[85], 253);
    std::vector<uint8_t> row(256 + 8, 85);
    screenRow(set, NoiseTable{}, ThresholdScreen(), 0, 0, 0, 65536, 0, row.data(), 256);
    // the walk at angle 0 runs down the ordered matrix's first column, where only
    // the threshold 255 is not below the position 254
    int full = 0;
    for (int x = 0; x < 256; ++x) {
        ASSERT_TRUE(row[x] == 2 || row[x] == 3) << x;
        full += row[x] == 3;
    }
    // A threshold below the position gives the lighter code 2, otherwise the dot keeps 3.
    // Threshold 255 comes once in 16 cells of the column, so 256 dots hold 16 of them.
    EXPECT_EQ(full, 16);
}

// Mean coverage of a flat value over a large area, as a fraction of full ink;
// `kernel(row, errors, size, sin, cos, u, v, direction)` halftones one row.
template <typename Kernel>
double coverage(Kernel kernel, uint8_t value, int size, double angle) {
    const int32_t cos = int32_t(std::nearbyint(std::cos(angle * std::numbers::pi / 180) * 65536));
    const int32_t sin = int32_t(std::nearbyint(std::sin(angle * std::numbers::pi / 180) * 65536));
    std::vector<int32_t> errors(std::size_t(size) + 8, 0);
    std::vector<uint8_t> row(std::size_t(size) + 8);
    uint32_t originU = 0, originV = 0;
    double dots = 0;
    for (int r = 0; r < size; ++r) {
        std::fill(row.begin(), row.begin() + size, value);
        // The origin moves one row at right angles to the walk, in the same fixed point: at angle
        // 0 only V advances, by exactly one cell. Unsigned overflow wraps harmlessly.
        originU += uint32_t(sin);
        originV += uint32_t(cos);
        kernel(row.data(), errors.data(), size, sin, cos, originU, originV, r % 2 ? 1 : -1);
        // Codes are summed, not dots counted, so a kernel with several levels yields up to that
        // many times full coverage and the caller divides by its level count.
        for (int x = 0; x < size; ++x) dots += row[std::size_t(x)];
    }
    return dots / (double(size) * size);
}

TEST_F(Halftoning, ToneReproductionOfEachKernelWithinOnePercent) {
    const NoiseTable noise = drawNoise(random, 5);
    struct Screen {
        std::string name;
        int size;
    };
    // For the ordered screen, 480 is thirty tiles of 16, so at angle 0 the mean is taken over
    // whole tiles.
    const std::vector<Screen> screens = {{"ordered", 480}, {"FINEDITHER", 512}, {"FINEDITHER1", 480}, {"FINEDITHER2", 480}};
    const uint8_t values[] = {0, 16, 64, 100, 128, 160, 200, 240, 253};
    const LevelSet screening = LevelSet::forScreening(1);
    for (const Screen& s : screens) {
        ThresholdScreen screen;
        if (s.name != "ordered") {
            std::optional<ScreenFile> f = parseScreenFile(builtinScreen(s.name));
            ASSERT_TRUE(f) << s.name;
            screen = ThresholdScreen(f->thresholds, f->width, f->height);
        }
        auto screened = [&](uint8_t* row, int32_t*, int32_t n, int32_t sin, int32_t cos, uint32_t u, uint32_t v, int32_t) {
            // A new noise position for each row keeps a column from meeting the same noise entry
            // in every row, which would show as a bias. Errors and direction are ignored, since
            // screening carries nothing between dots.
            screenRow(screening, noise, screen, u, v, sin, cos, uint8_t(random.random(256)), row, n);
        };
        for (double angle : {0.0, 30.0}) {
            for (uint8_t v : values) {
                // Ink is the inverse of the value: 64 must cover 191 / 255 = 0.749 of the area.
                const double level = (255.0 - v) / 255.0;
                EXPECT_NEAR(coverage(screened, v, s.size, angle), level, 0.01)
                    << s.name << " angle " << angle << " value " << int(v);
            }
        }
    }
    for (int32_t levels : {1, 3}) {
        const DiffusionTables tables(LevelSet::forDiffusion(levels), noise);
        auto diffused = [&](uint8_t* row, int32_t* errors, int32_t n, int32_t, int32_t, uint32_t, uint32_t, int32_t d) {
            diffuseRow(tables, uint8_t(random.random(256)), row, errors, n, d);
        };
        for (uint8_t v : values)
            EXPECT_NEAR(coverage(diffused, v, 400, 0) / levels, (255.0 - v) / 255.0, 0.01)
                << "error diffusion at " << levels << " levels, value " << int(v);
    }
}

TEST(LightInkSplit, CodesGoToTheirInks) {
    struct Two {
        int bits, code, dark, light;
    };
    // One ink holds codes up to m = 2^bits - 1. Codes up to m go to the light ink unchanged, and
    // higher ones go to the dark ink less m: with two bits, 4 becomes dark 1 and 6 becomes dark 3.
    // One dot never gets both inks.
    const Two two[] = {{1, 0, 0, 0}, {1, 1, 0, 1}, {1, 2, 1, 0}, {2, 0, 0, 0}, {2, 3, 0, 3},
                       {2, 4, 1, 0}, {2, 6, 3, 0}};
    for (const Two& c : two) {
        // The combined code enters in the dark byte and is replaced there by the dark share.
        // Starting the light byte at 99 shows that a zero is really written to it.
        uint8_t dark = uint8_t(c.code), light = 99;
        SplitTwo(&dark, &light, 0, c.bits);
        EXPECT_EQ(dark, c.dark) << c.bits << " bits, code " << c.code;
        EXPECT_EQ(light, c.light) << c.bits << " bits, code " << c.code;
    }
    struct Three {
        int bits, code, dark, middle, light;
    };
    // The same rule with three ranges of m codes, light first, then middle, then dark: with two
    // bits, 5 is middle 5 - 3 = 2 and 9 is dark 9 - 6 = 3.
    const Three three[] = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 1}, {1, 2, 0, 1, 0}, {1, 3, 1, 0, 0}, {2, 2, 0, 0, 2},
                           {2, 4, 0, 1, 0}, {2, 5, 0, 2, 0}, {2, 6, 0, 3, 0}, {2, 7, 1, 0, 0}, {2, 9, 3, 0, 0}};
    for (const Three& c : three) {
        uint8_t dark = uint8_t(c.code), middle = 99, light = 99;
        // The bit count comes before the 0 here but after it in SplitTwo, so the two calls cannot
        // be adapted from each other by adding an ink alone.
        SplitThree(&dark, &middle, &light, c.bits, 0);
        EXPECT_EQ(dark, c.dark) << c.bits << " bits, code " << c.code;
        EXPECT_EQ(middle, c.middle) << c.bits << " bits, code " << c.code;
        EXPECT_EQ(light, c.light) << c.bits << " bits, code " << c.code;
    }
}

}  // namespace
}  // namespace vz
