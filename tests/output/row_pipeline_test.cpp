#include "output/row_pipeline.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <span>
#include <thread>

#include <sched.h>

#include <gtest/gtest.h>

#include "output/device_engine.h"
#include "platform/usable_cores.h"

namespace vz {
namespace {

// The workers follow the cores the process may run on, not the machine's count:
// on one core there are none, so the rows are printed without threads.
TEST(RowPipeline, WorkersFollowTheCoresTheProcessMayUse) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned narrowed = usableCores();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(narrowed, 1u);
    EXPECT_EQ(usableCores(), unsigned(CPU_COUNT(&saved)));
    EXPECT_EQ(RowPipeline::workersFor(8, 1), 0);
    EXPECT_EQ(RowPipeline::workersFor(4, 2), 2);
    EXPECT_EQ(RowPipeline::workersFor(4, 15), 4);
    EXPECT_EQ(RowPipeline::workersFor(8, 64), 8);
}

// Keeps what it is given; fails every write once `failAfter` bytes are in, and
// can take its time over each write.
class VectorSink final : public ByteSink {
public:
    VectorSink(std::vector<uint8_t>& out, int64_t failAfter = -1, std::chrono::microseconds delay = {})
        : out_(out), failAfter_(failAfter), delay_(delay) {}
    bool write(std::span<const uint8_t> bytes, std::size_t& accepted) override {
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        accepted = bytes.size();
        if (failAfter_ >= 0) accepted = std::size_t(std::clamp<int64_t>(failAfter_ - int64_t(out_.size()), 0, int64_t(bytes.size())));
        out_.insert(out_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(accepted));
        return accepted == bytes.size();
    }
    bool finish() override { return true; }

private:
    std::vector<uint8_t>& out_;
    int64_t failAfter_;
    std::chrono::microseconds delay_;
};

struct Job {
    std::vector<uint8_t> stream;
    bool writeError = false;
    int64_t bytes = 0;
    uint32_t nextDraw = 0;  // the generator after the job
};

// Two pages of rows of varied ink (some planes without ink rows), widened from
// fewer pixels than dots, through an engine that may use `cores` cores.
Job print(const EngineConfig& config, unsigned cores, int64_t failAfter = -1) {
    HalftoneState halftone;
    Job job;
    {
        DeviceEngine engine(config, halftone.random, std::make_unique<VectorSink>(job.stream, failAfter), cores);
        engine.writeHeader();
        std::mt19937 values(7);
        const int32_t planes = config.planes();
        std::vector<std::vector<uint8_t>> rows(std::size_t(planes), std::vector<uint8_t>(std::size_t(config.sourceWidth)));
        for (int page = 0; page < 2; ++page) {
            engine.startPage();
            for (int y = 0; y < 37; ++y) {
                std::array<const uint8_t*, kMaxPlanes> inkRows{};
                for (int p = 0; p < planes; ++p) {
                    if ((y + p) % 11 == 0) continue;
                    for (uint8_t& v : rows[std::size_t(p)]) v = uint8_t(values() % 256);
                    inkRows[std::size_t(p)] = rows[std::size_t(p)].data();
                }
                engine.printRow(std::span(inkRows.data(), std::size_t(planes)));
            }
        }
        engine.writeFooter();
        engine.finish();
        job.writeError = engine.writeError();
        job.bytes = engine.bytesWritten();
    }
    job.nextDraw = halftone.random.random(1u << 30);
    return job;
}

ThresholdScreen screenOf(int32_t width, int32_t height, uint32_t seed) {
    std::vector<uint8_t> thresholds(kMatrixBytes);
    std::mt19937 values(seed);
    for (uint8_t& t : thresholds) t = uint8_t(values() % 256);
    return ThresholdScreen(std::move(thresholds), width, height);
}

// The threaded stream is byte for byte the one-thread stream, for every ink set,
// screen kind and dot style, with as many workers as planes and with fewer.
TEST(RowPipeline, ThreadedStreamsMatchTheOneThreadStream) {
    const ScreenMode modes[] = {ScreenMode::Diffusion, ScreenMode::Ordered, ScreenMode::Clustered, ScreenMode::Multi};
    for (int32_t inkSet = 0; inkSet < kInkSetCount; ++inkSet)
        for (ScreenMode mode : modes)
            for (DotStyle dots : {DotStyle::N, DotStyle::K5, DotStyle::V2}) {
                HalftoneState noise;
                EngineConfig config;
                config.inkSet = InkSet(inkSet);
                config.dotStyle = dots;
                config.screenMode = mode;
                config.noise = drawNoise(noise.random, 20);
                config.screens.common = mode == ScreenMode::Ordered ? screenOf(16, 16, 1) : screenOf(13, 11, 2);
                if (mode == ScreenMode::Multi)
                    for (int p = 0; p < kMaxPlanes; p += 2)
                        config.screens.perPlane[std::size_t(p)] =
                            std::make_shared<ThresholdScreen>(screenOf(8 + p, 17 - p, uint32_t(p)));
                config.screenAngles = {0, 15, 75, 45, 30, 60, 90, 7.5};
                config.sourceWidth = 301;
                config.printWidth = 517;
                config.printHeight = 74;
                const Job alone = print(config, 1);
                ASSERT_GT(alone.stream.size(), 5000u);
                for (unsigned cores : {3u, 16u}) {
                    const Job threaded = print(config, cores);
                    ASSERT_EQ(threaded.stream, alone.stream)
                        << "ink set " << inkSet << " mode " << int(mode) << " dots " << int(dots) << " cores " << cores;
                    EXPECT_EQ(threaded.bytes, alone.bytes);
                    EXPECT_EQ(threaded.nextDraw, alone.nextDraw);
                }
            }
}

// A write that fails on the rows' thread is the job's write error, with the
// bytes that got through counted, as on one thread; the rows after it are still
// made, so the generator ends where it would.
TEST(RowPipeline, AFailedWriteReachesTheCaller) {
    EngineConfig config;
    config.inkSet = InkSet::CmykOrGr;
    config.sourceWidth = config.printWidth = 700;
    config.printHeight = 74;
    const Job alone = print(config, 1, 20000), threaded = print(config, 4, 20000);
    EXPECT_TRUE(alone.writeError);
    EXPECT_TRUE(threaded.writeError);
    EXPECT_EQ(threaded.bytes, 20000);
    EXPECT_EQ(threaded.stream, alone.stream);
    EXPECT_EQ(threaded.nextDraw, alone.nextDraw);
}

// An engine given up with its ring full behind a slow output stops without
// hanging; what it sent is the start of the stream one thread sends.
TEST(RowPipeline, AnAbandonedJobStopsWithRowsInFlight) {
    EngineConfig config;
    config.sourceWidth = config.printWidth = 2000;
    config.printHeight = 100;
    std::vector<uint8_t> grey(2000, 100);
    const std::array<const uint8_t*, 4> rows{grey.data(), grey.data(), grey.data(), grey.data()};
    auto abandon = [&](unsigned cores, std::chrono::microseconds delay) {
        HalftoneState halftone;
        std::vector<uint8_t> sent;
        {
            DeviceEngine engine(config, halftone.random, std::make_unique<VectorSink>(sent, -1, delay), cores);
            engine.writeHeader();
            engine.startPage();
            for (int y = 0; y < 60; ++y) engine.printRow(rows);
        }
        return sent;
    };
    const std::vector<uint8_t> whole = abandon(1, {}), cut = abandon(4, std::chrono::microseconds(200));
    ASSERT_LT(cut.size(), whole.size());
    EXPECT_TRUE(std::equal(cut.begin(), cut.end(), whole.begin()));
}

// A long job behind an output slower than the halftoning keeps the ring full
// and the workers apart; it runs to its end with every row sent.
TEST(RowPipeline, ALongJobBehindASlowOutputRunsToItsEnd) {
    EngineConfig config;
    config.screenMode = ScreenMode::Ordered;
    config.screens.common = screenOf(16, 16, 3);
    config.sourceWidth = config.printWidth = 96;
    config.printHeight = 3000;
    std::vector<uint8_t> row(96);
    std::mt19937 values(5);
    auto job = [&](unsigned cores, std::chrono::microseconds delay) {
        HalftoneState halftone;
        std::vector<uint8_t> sent;
        DeviceEngine engine(config, halftone.random, std::make_unique<VectorSink>(sent, -1, delay), cores);
        values.seed(5);
        for (int y = 0; y < config.printHeight; ++y) {
            for (uint8_t& v : row) v = uint8_t(values() % 256);
            const std::array<const uint8_t*, 4> rows{row.data(), row.data(), nullptr, row.data()};
            engine.printRow(rows);
        }
        engine.finish();
        return sent;
    };
    EXPECT_EQ(job(4, std::chrono::microseconds(5)), job(1, {}));
}

// A row halftoned through its steps gives the bytes of the one-plane-at-a-time
// order: the same dot codes and the same generator history, also when the
// planes are regrouped between rows (their error sums move with them).
TEST(RowHalftoner, PlanesDiffusedInTurnMatchOneAtATime) {
    for (int32_t inkSet : {0, 1, 3, 5}) {
        RandomGenerator randomA, randomB;
        EngineConfig config;
        config.inkSet = InkSet(inkSet);
        config.dotStyle = inkSet == 5 ? DotStyle::V2 : DotStyle::N;
        config.screenMode = ScreenMode::Diffusion;
        config.kernels = inkSet == 3 ? KernelPath::Portable : KernelPath::Native;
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
            constexpr int kGroupings[] = {1, 3, 8, 2, 1, 4};
            together.groupPlanes(kGroupings[y]);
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
