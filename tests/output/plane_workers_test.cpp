#include "output/plane_workers.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <set>
#include <thread>

#include <sched.h>

#include <gtest/gtest.h>

#include "output/row_halftoner.h"

namespace vz {
namespace {

TEST(PlaneWorkers, EveryIndexRunsOnceAndRunWaitsForAll) {
    PlaneWorkers workers(3);
    for (int count : {0, 1, 2, 5, 8}) {
        std::array<std::atomic<int>, 8> seen{};
        struct Context {
            std::array<std::atomic<int>, 8>* seen;
        } context{&seen};
        workers.run(count, [](void* c, int i) { ++(*static_cast<Context*>(c)->seen)[std::size_t(i)]; }, &context);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(seen[std::size_t(i)], i < count ? 1 : 0) << count << " " << i;
    }
}

// Each index runs on the same thread on every call, so a plane's rows stay with
// one core for the page.
TEST(PlaneWorkers, AnIndexStaysOnItsThread) {
    PlaneWorkers workers(3);
    std::array<std::thread::id, 6> first{}, now{};
    auto record = [](void* c, int i) {
        (*static_cast<std::array<std::thread::id, 6>*>(c))[std::size_t(i)] = std::this_thread::get_id();
    };
    workers.run(6, record, &first);
    for (int call = 0; call < 50; ++call) {
        workers.run(6, record, &now);
        ASSERT_EQ(now, first) << "call " << call;
    }
    // the work is spread: the caller and all three helpers take a part
    std::set<std::thread::id> threads(first.begin(), first.end());
    EXPECT_EQ(threads.size(), 4u);
}

// The helpers follow the cores the process may run on, not the machine's count:
// on one core there are none, so the rows are halftoned without threads.
TEST(PlaneWorkers, HelpersFollowTheCoresTheProcessMayUse) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = PlaneWorkers::usableCores(), helpers = PlaneWorkers::helpersFor(8);
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(narrowed, 1u);
    EXPECT_EQ(helpers, 0u);
    EXPECT_EQ(PlaneWorkers::usableCores(), unsigned(CPU_COUNT(&saved)));
    EXPECT_EQ(PlaneWorkers::helpersFor(1), 0u);
}

// Error diffusion of all planes at once gives the bytes of the one-plane-at-a-time
// order: the same dot codes and the same generator history.
TEST(PlaneWorkers, PlanesDiffusedTogetherMatchOneAtATime) {
    for (int32_t inkSet : {0, 1, 3, 5}) {
        RandomGenerator randomA, randomB;
        EngineConfig config;
        config.inkSet = InkSet(inkSet);
        config.dotStyle = inkSet == 5 ? DotStyle::V2 : DotStyle::N;
        config.screenMode = ScreenMode::Diffusion;
        config.noise = drawNoise(randomA, 20);
        drawNoise(randomB, 20);
        const int32_t width = 3001;
        config.sourceWidth = config.printWidth = width;
        RowHalftoner together(config, randomA);

        const int32_t planes = config.planes();
        const int32_t levels = config.bits() == 2 ? 3 : 1;
        const DiffusionTables setA(LevelSet::forDiffusion(levels), config.noise);
        const DiffusionTables setB(LevelSet::forDiffusion(levels * lightInkFactor(config.inkSet)), config.noise);
        std::vector<std::vector<uint8_t>> alone(std::size_t(planes), std::vector<uint8_t>(std::size_t(width) + 8));
        std::vector<std::vector<int32_t>> errors(std::size_t(planes), std::vector<int32_t>(std::size_t(width) + 8));
        std::mt19937 values{uint32_t(inkSet)};
        for (int y = 0; y < 6; ++y) {
            std::array<const uint8_t*, kMaxPlanes> rows{};
            for (int p = 0; p < planes; ++p) {
                for (int32_t x = 0; x < width; ++x) alone[std::size_t(p)][std::size_t(x)] = uint8_t(values() % 256);
                rows[std::size_t(p)] = alone[std::size_t(p)].data();
            }
            const std::vector<std::vector<uint8_t>> input = alone;
            for (int p = 0; p < planes; ++p) rows[std::size_t(p)] = input[std::size_t(p)].data();
            together.halftone(std::span(rows.data(), std::size_t(planes)));
            // one plane at a time: set A's planes, then set B's, the first row leftwards
            for (PlaneRole role : {PlaneRole::LevelSetA, PlaneRole::LevelSetB})
                for (int p = 0; p < planes; ++p)
                    if (planeRole(config.inkSet, p) == role)
                        diffuseRow(role == PlaneRole::LevelSetA ? setA : setB, uint8_t(randomB.random(256)),
                                   alone[std::size_t(p)].data(), errors[std::size_t(p)].data(), width, y % 2 ? 1 : -1);
            if (config.inkSet == InkSet::CmykOrGrLcLm) {
                SplitTwo(alone[1].data(), alone[6].data(), width - 1, 1);
                SplitTwo(alone[2].data(), alone[7].data(), width - 1, 1);
            }
            for (int p = 0; p < planes; ++p)
                ASSERT_TRUE(std::equal(alone[std::size_t(p)].begin(), alone[std::size_t(p)].begin() + width,
                                       together.plane(p)))
                    << "ink set " << inkSet << " row " << y << " plane " << p;
        }
        EXPECT_EQ(randomA.random(1u << 30), randomB.random(1u << 30));
    }
}

}  // namespace
}  // namespace vz
