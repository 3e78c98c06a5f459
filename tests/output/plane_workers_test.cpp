#include "output/plane_workers.h"

#include <atomic>
#include <random>

#include <gtest/gtest.h>

#include "output/print_engine_generic.h"
#include "platform/recording_spooler.h"
#include "platform/user_interaction.h"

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

// Error diffusion of all planes at once gives the bytes of the one-plane-at-a-time
// order: the same dot codes, the same error rows and the same generator history.
TEST(PlaneWorkers, PlanesDiffusedTogetherMatchOneAtATime) {
    for (int32_t inkSet : {0, 1, 3, 4}) {
        RandomGenerator randomA, randomB;
        HalftoneTables tablesA{randomA}, tablesB{randomB};
        RecordingSpooler spooler;
        HeadlessInteraction ui;
        std::unique_ptr<TPrintEngine> together = TPrintEngine_Generic::New({tablesA, spooler, ui});
        std::unique_ptr<TPrintEngine> alone = TPrintEngine_Generic::New({tablesB, spooler, ui});
        const int32_t width = 3001;
        for (TPrintEngine* e : {together.get(), alone.get()}) {
            e->DotStyle = inkSet == 4 ? 4 : 0;
            e->SetInkSet(inkSet);
            e->SetScreenMode(0);
            e->AllocateRow(e->PlaneCount, e->BitsPerDot, true, width);
            e->ConfigurePlanes();
            e->SetScreenAngles({15, 45, 75, 0, 30, 60, 90, 10});
        }
        tablesA.BuildNoise(20);
        tablesB.BuildNoise(20);
        // The per-plane screen mode keeps the one-plane-at-a-time path; for error
        // diffusion it changes nothing else.
        alone->ScreenMode = 5;
        std::mt19937 values{uint32_t(inkSet)};
        for (int y = 0; y < 6; ++y) {
            for (int p = 0; p < together->PlaneCount; ++p)
                for (int32_t x = 0; x < width; ++x) {
                    uint8_t v = uint8_t(values() % 256);
                    together->Row->plane(p)[x] = v;
                    alone->Row->plane(p)[x] = v;
                }
            together->Row->Direction = alone->Row->Direction = y % 2 ? 1 : -1;
            together->PrintRow(*together->Row);
            alone->PrintRow(*alone->Row);
            for (int p = 0; p < together->PlaneCount; ++p) {
                EXPECT_EQ(together->Row->PlaneData[std::size_t(p)], alone->Row->PlaneData[std::size_t(p)])
                    << "ink set " << inkSet << " row " << y << " plane " << p;
                EXPECT_EQ(together->Row->ErrorRow[std::size_t(p)], alone->Row->ErrorRow[std::size_t(p)]);
            }
        }
        EXPECT_EQ(randomA.random(1u << 30), randomB.random(1u << 30));
    }
}

}  // namespace
}  // namespace vz
