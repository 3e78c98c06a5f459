// Error diffusion in lanes against diffuseRow, plane by plane: dot codes and
// error sums for every level set the engine makes, both directions, every
// counter, row widths around the block of eight dots and the noise's 256.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "output/halftone_kernels.h"
#include "output/lane_diffusion.h"

namespace vz {
namespace {

// A row of random values with runs of the extremes, where the clamps and the
// zero-error case are taken.
std::vector<uint8_t> rowOf(std::mt19937& values, int32_t width) {
    std::vector<uint8_t> row(std::size_t(width) + 8, 0);
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t r = values();
        row[std::size_t(x)] = (r >> 8) % 5 == 0 ? uint8_t(r % 2 ? 255 : 0) : uint8_t(r % 256);
    }
    return row;
}

TEST(LaneDiffusion, MatchesTheOnePlaneKernelForEveryLevelSetDirectionCounterAndWidth) {
    // the light-ink sets beside their dark set, one to eight planes; 0 the one-threshold set
    const std::vector<std::vector<int32_t>> groups = {
        {1}, {1, 1, 1, 1}, {1, 2, 1, 2, 2, 2}, {1, 3, 1, 1, 3, 3, 3, 3}, {3, 3, 3, 3, 6, 6}, {3, 9, 3, 3, 9, 9, 9, 9},
        {9, 6, 3, 2, 1, 0, 3}};
    const int32_t widths[] = {1, 2, 3, 5, 7, 8, 9, 13, 15, 16, 17, 31, 63, 255, 256, 257, 263, 700};
    std::mt19937 values(18);
    for (const KernelPath path : {KernelPath::Native, KernelPath::Portable})
        for (const int32_t amplitude : {0, 20, 256})
            for (const std::vector<int32_t>& levels : groups)
                for (const int32_t width : widths) {
                    RandomGenerator random;
                    random.setSeed(uint32_t(width + amplitude));
                    const NoiseTable noise = drawNoise(random, amplitude);
                    const std::size_t planes = levels.size();
                    std::vector<LevelSet> sets;
                    for (int32_t l : levels) sets.push_back(LevelSet::forDiffusion(l));
                    std::vector<const LevelSet*> setOf;
                    std::vector<std::unique_ptr<DiffusionTables>> tables;
                    for (const LevelSet& set : sets) {
                        setOf.push_back(&set);
                        tables.push_back(std::make_unique<DiffusionTables>(set, noise));
                    }
                    LaneDiffusion lanes(setOf, noise, width);
                    std::vector<std::vector<int32_t>> errors(planes, std::vector<int32_t>(std::size_t(width) + 8, 0));
                    std::vector<int32_t> laneErrors(std::size_t(width) + 8);
                    // enough rows for both directions twice and the counters' ends
                    for (int y = 0; y < 5; ++y) {
                        const int32_t direction = y % 2 ? 1 : -1;
                        std::vector<std::vector<uint8_t>> one, many;
                        std::vector<uint8_t*> rows;
                        std::vector<uint8_t> counters;
                        for (std::size_t p = 0; p < planes; ++p) {
                            one.push_back(rowOf(values, width));
                            counters.push_back(y == 0 ? uint8_t(255 - p) : uint8_t(values()));
                        }
                        many = one;
                        for (auto& row : many) rows.push_back(row.data());
                        lanes.diffuse(rows, counters, direction, path);
                        for (std::size_t p = 0; p < planes; ++p) {
                            diffuseRow(*tables[p], counters[p], one[p].data(), errors[p].data(), width, direction);
                            lanes.storeErrors(int(p), laneErrors);
                            const auto where = ::testing::Message()
                                               << "portable " << (path == KernelPath::Portable) << " noise "
                                               << amplitude << " levels " << levels[p] << " of " << planes
                                               << " planes, width " << width << " row " << y << " plane " << p;
                            ASSERT_EQ(many[p], one[p]) << where;
                            ASSERT_EQ(laneErrors, errors[p]) << where;
                        }
                    }
                }
}

TEST(LaneDiffusion, TakesStepFunctionsOfUpToTenStepsOnly) {
    for (int32_t levels : {0, 1, 2, 3, 6, 9}) EXPECT_TRUE(LaneDiffusion::takes(LevelSet::forDiffusion(levels)));
    EXPECT_FALSE(LaneDiffusion::takes(LevelSet::forDiffusion(11)));  // eleven steps
    LevelSet outside = LevelSet::forDiffusion(1);
    outside.Quant[255] = 300;
    EXPECT_FALSE(LaneDiffusion::takes(outside));
    const LevelSet* none[] = {&outside};
    const NoiseTable noise{};
    EXPECT_THROW(LaneDiffusion(none, noise, 16), std::invalid_argument);
    const LevelSet one = LevelSet::forDiffusion(1);
    const std::vector<const LevelSet*> nine(9, &one);
    EXPECT_THROW(LaneDiffusion(nine, noise, 16), std::invalid_argument);
}

// Error sums loaded into a lane carry on as diffuseRow's would.
TEST(LaneDiffusion, LoadedErrorSumsCarryIntoTheNextRow) {
    RandomGenerator random;
    const NoiseTable noise = drawNoise(random, 20);
    const LevelSet set = LevelSet::forDiffusion(3);
    const DiffusionTables tables(set, noise);
    const int32_t width = 101;
    std::mt19937 values(5);
    std::vector<int32_t> errors(std::size_t(width) + 8, 0), laneErrors(errors.size());
    std::vector<uint8_t> row = rowOf(values, width);
    diffuseRow(tables, 7, row.data(), errors.data(), width, 1);
    const LevelSet* sets[] = {&set, &set};
    LaneDiffusion lanes(sets, noise, width);
    lanes.loadErrors(1, errors);
    std::vector<uint8_t> one = rowOf(values, width), other(one.size(), 128);
    std::vector<uint8_t> many = one;
    uint8_t* rows[] = {other.data(), many.data()};
    const uint8_t counters[] = {0, 200};
    lanes.diffuse(rows, counters, -1);
    diffuseRow(tables, 200, one.data(), errors.data(), width, -1);
    lanes.storeErrors(1, laneErrors);
    EXPECT_EQ(many, one);
    EXPECT_EQ(laneErrors, errors);
}

#if defined(__x86_64__)
// The native path is the AVX2 one wherever the processor has it, so the test
// above compares that form too.
TEST(LaneDiffusion, TheNativePathIsAvx2WhereTheProcessorHasIt) {
    EXPECT_EQ(LaneDiffusion::nativeIsAvx2(), bool(__builtin_cpu_supports("avx2")));
}
#endif

}  // namespace
}  // namespace vz
