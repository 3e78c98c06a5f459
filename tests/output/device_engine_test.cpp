// The device engine: the codes' plane layouts, what a config may hold, screen
// angles and screens per plane, the output with its failures, and whole jobs to
// a file and to a CUPS queue.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine_fixture.h"
#include "support/cups_queue.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

struct DeviceEngineTest : ::testing::Test, test::EngineFixture {};

TEST(EngineCodes, InkSetsGivePlaneCountsRolesAndDotStylesTheirBits) {
    using R = PlaneRole;
    struct Case {
        int inkSet, dotStyle, planes, bits;
        std::array<PlaneRole, 8> roles;
    };
    const R A = R::LevelSetA, B = R::LevelSetB, S = R::SplitOnly, U = R::Unused;
    // Ink set and dot style are checked independently although they share a row. Styles 3..5 take
    // two bits and the others listed take one. The last row pins the answer for an unknown ink set
    // and style: no planes, each role Unused, one bit.
    const Case cases[] = {
        {0, 0, 4, 1, {A, A, A, A, U, U, U, U}}, {1, 3, 6, 2, {A, A, A, A, A, A, U, U}},
        {2, 2, 6, 1, {A, B, B, A, S, S, U, U}}, {3, 4, 8, 2, {A, B, B, A, A, A, S, S}},
        {4, 5, 8, 2, {A, B, B, A, S, S, S, S}}, {5, 1, 8, 1, {A, A, A, A, A, A, A, A}},
        {9, 6, 0, 1, {U, U, U, U, U, U, U, U}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planeCount(InkSet(c.inkSet)), c.planes) << "ink set " << c.inkSet;
        EXPECT_EQ(bitsPerDot(DotStyle(c.dotStyle)), c.bits) << "dot style " << c.dotStyle;
        for (int p = 0; p < 8; ++p) EXPECT_EQ(planeRole(InkSet(c.inkSet), p), c.roles[std::size_t(p)]) << c.inkSet;
    }
}

TEST(EngineConfigCheck, RefusesWhatNoEngineCanPrint) {
    struct Case {
        int inkSet, resolution, printWidth, sourceWidth;
        bool good;
    };
    // Each refused row changes one field of the accepted first row. Ink sets -1 and 6 lie just
    // outside 0..5, and a print width of 2^24 still passes while one dot more does not.
    const Case cases[] = {{0, 720, 100, 10, true},  {5, 1, 1 << 24, 1, true}, {6, 720, 100, 10, false},
                          {-1, 720, 100, 10, false}, {0, 0, 100, 10, false},  {0, 720, 0, 10, false},
                          {0, 720, (1 << 24) + 1, 10, false}, {0, 720, 100, 0, false}};
    for (const Case& c : cases) {
        EngineConfig config;
        config.inkSet = InkSet(c.inkSet);
        config.resolutionX = c.resolution;
        config.printWidth = c.printWidth;
        config.sourceWidth = c.sourceWidth;
        if (c.good) EXPECT_NO_THROW(config.check()) << c.inkSet << " " << c.printWidth;
        else EXPECT_THROW(config.check(), std::invalid_argument) << c.inkSet << " " << c.printWidth;
    }
}

TEST(RowHalftonerTest, LightInkSetsHalftoneSetBWithTheLevelsOfTheirSplit) {
    struct Case {
        int inkSet, dotStyle, codeOfFullInkB;
    };
    // The full code of set B is that of a plain plane, 1 at one bit and 3 at two, times the steps
    // of the split: 1 for ink sets 0, 1 and 5, 2 for sets 2 and 3, 3 for set 4. Ink set 4 with dot
    // style 4 thus gives 3 * 3 = 9.
    const Case cases[] = {{0, 0, 1}, {1, 3, 3}, {2, 0, 2}, {3, 0, 2}, {4, 4, 9}, {5, 0, 1}};
    for (const Case& c : cases) {
        RandomGenerator random;
        EngineConfig config;
        config.inkSet = InkSet(c.inkSet);
        config.dotStyle = DotStyle(c.dotStyle);
        const RowHalftoner halftoner(config, random);
        EXPECT_EQ(halftoner.levelSet(PlaneRole::LevelSetB).Code[0], c.codeOfFullInkB) << "ink set " << c.inkSet;
    }
}

// Ink rows narrower than the print repeat each value over its dots: dot x
// shows value x * (sourceWidth - 1) div (printWidth - 1).
TEST_F(DeviceEngineTest, InkRowsAreWidenedToThePrint) {
    const std::vector<uint8_t> narrow = {0, 255, 0};
    std::vector<uint8_t> wide(64, 0);
    // With three source values and 64 dots, dot x shows value x * 2 div 63: dots 0..31 give value
    // 0, dots 32..62 value 1 and dot 63 value 2. Hence the 255s stop before the last dot.
    std::fill(wide.begin() + 32, wide.begin() + 63, uint8_t(255));
    config.sourceWidth = 3;
    prepare(InkSet::Cmyk, DotStyle::N, 64);
    config.sourceWidth = 3;
    // An engine receives its config when constructed, so it is built anew once sourceWidth is 3
    // and replaces the one from prepare().
    engine = std::make_unique<DeviceEngine>(config, halftone.random, openSpoolOutput(spooler, interaction, 0, "a", ""));
    printRow({narrow});
    const std::vector<uint8_t> widened = stream();
    prepare(InkSet::Cmyk, DotStyle::N, 64);
    printRow({wide});
    EXPECT_EQ(widened, stream());
    // A row without ink must differ, or the equality above could hold between two blank outputs.
    // The inner parentheses make the comma sequence a single macro argument.
    EXPECT_NE(widened, (prepare(InkSet::Cmyk, DotStyle::N, 64), printRow({}), stream()));

    config.sourceWidth = config.printWidth = 1;
    const std::array<const uint8_t*, 1> rows = {narrow.data()};
    EXPECT_THROW(DeviceEngine(config, halftone.random, nullptr).printRow(rows), std::invalid_argument);
}

TEST_F(DeviceEngineTest, AnglesOutsideZeroToNinetyScreenAsTheNearestEnd) {
    std::vector<uint8_t> thresholds(kMatrixBytes);
    // Uneven thresholds from 0 to 250. A flat matrix would look the same at any angle, and the
    // comparisons below would prove nothing.
    for (std::size_t i = 0; i < thresholds.size(); ++i) thresholds[i] = uint8_t(i * 37 % 251);
    auto rowWith = [&](double angle) {
        spooler.documents.clear();
        config.screenAngles = {angle, angle, angle, angle};
        prepare(InkSet::Cmyk, DotStyle::N, 200);
        config.screens.common = ThresholdScreen(thresholds, 13, 11);
        engine = std::make_unique<DeviceEngine>(config, halftone.random, openSpoolOutput(spooler, interaction, 0, "j", ""));
        // The same seed for each run leaves the angle as the one thing that can make two rows
        // differ.
        halftone.random.setSeed(7);
        printRow({std::vector<uint8_t>(200, 100), std::vector<uint8_t>(200, 150)});
        return stream();
    };
    EXPECT_EQ(rowWith(120), rowWith(90));
    EXPECT_EQ(rowWith(-5), rowWith(0));
    // NaN fails every ordered comparison, so a range check alone need not catch it; it must screen
    // like 0.
    EXPECT_EQ(rowWith(NAN), rowWith(0));
    EXPECT_NE(rowWith(30), rowWith(0));
}

TEST_F(DeviceEngineTest, InkSetFiveWithFourFilledPlanesPrintsTheOthersEmpty) {
    prepare(InkSet::CmykOrGrRb, DotStyle::N, 32);
    printRow(std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(32, 0)));
    std::string expected;
    const std::string full = std::string("\x1b*b2V\xfd\xff");  // four bytes of full ink: one repeat
    for (int p = 0; p < 4; ++p) expected += full;
    // An empty plane still gets its transfer: the byte 1 announces two literal bytes, both zero. V
    // marks each plane but the last, whose W closes the row. The explicit length 3 keeps the zero
    // bytes, which would otherwise end the C string.
    for (int p = 4; p < 8; ++p) expected += std::string("\x1b*b3") + (p < 7 ? "V" : "W") + std::string("\x01\0\0", 3);
    EXPECT_EQ(stream(), test::bytesOf(expected));
}

TEST_F(DeviceEngineTest, MultiScreenModeScreensEachPlaneWithItsOwnMatrix) {
    // thresholds of 0 keep value 20 from printing, thresholds of 255 let it through
    const auto none = std::make_shared<const ThresholdScreen>(std::vector<uint8_t>(kMatrixBytes, 0), 4, 4);
    const auto all = std::make_shared<const ThresholdScreen>(std::vector<uint8_t>(kMatrixBytes, 255), 4, 4);
    // Odd planes get the matrix that prints and even planes the one that does not, so a plane
    // screened with its neighbour's matrix would show up in the output.
    for (int p = 0; p < 8; ++p) config.screens.perPlane[std::size_t(p)] = p % 2 ? all : none;
    config.inkSet = InkSet::Cmyk;
    config.screenMode = ScreenMode::Multi;
    config.sourceWidth = config.printWidth = 16;
    engine = std::make_unique<DeviceEngine>(config, halftone.random, openSpoolOutput(spooler, interaction, 0, "job", ""));
    printRow(std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(16, 20)));
    const std::string blank("\x01\0\0", 3), full("\x01\xff\xff", 3);
    EXPECT_EQ(stream(), test::bytesOf("\x1b*b3V" + blank + "\x1b*b3V" + full + "\x1b*b3V" + blank + "\x1b*b3W" + full));
}

TEST_F(DeviceEngineTest, OutputsThatCannotOpenGiveNoSink) {
    spooler.failOpen = true;
    EXPECT_FALSE(openSpoolOutput(spooler, interaction, 0, "job", ""));
    spooler.failOpen = false;
    EXPECT_FALSE(openSpoolOutput(spooler, interaction, 3, "job", ""));  // no such queue

    spooler.failStartDocument = true;
    spooler.errorCode = 1804;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(openSpoolOutput(spooler, interaction, -1, "job", ""));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("1804"), std::string::npos);  // the code as decimal text
    // The queue was already open when the document failed to start, so the last call must be the
    // close that releases it.
    EXPECT_EQ(spooler.calls.back(), "close");

    spooler.failStartDocument = false;
    spooler.failStartPage = true;
    EXPECT_FALSE(openSpoolOutput(spooler, interaction, 0, "job", ""));
    EXPECT_EQ(spooler.calls.back(), "close");
}

TEST_F(DeviceEngineTest, FailedWritesCountWhatTheQueueTookAndKeepTheErrorSet) {
    prepare(InkSet::Cmyk, DotStyle::N, 100);
    // The header is longer than 10 bytes, so the write breaks off inside it, and bytesWritten()
    // must report the 10 that went through rather than the length requested.
    spooler.failWritesAfter = 10;
    engine->writeHeader();
    EXPECT_TRUE(engine->writeError());
    EXPECT_EQ(engine->bytesWritten(), 10);
    // Lifts the limit: later bytes go through and are counted, yet the error stays set.
    spooler.failWritesAfter = -1;
    engine->writeFooter();
    EXPECT_TRUE(engine->writeError());  // for the rest of the job
    EXPECT_GT(engine->bytesWritten(), 10);
    // an engine without an output writes nothing
    DeviceEngine unopened(config, halftone.random, nullptr);
    unopened.writeFooter();
    EXPECT_TRUE(unopened.writeError());
    EXPECT_FALSE(unopened.finish());
}

TEST_F(DeviceEngineTest, AJobOnAFullDeviceFailsWhenItsLastBlockGoesOut) {
    CupsSpooler cups;  // an output file needs no print system
    // On Linux each write to /dev/full fails with ENOSPC. The short footer stays in the buffer, so
    // the failure surfaces only when finish() pushes it out, which is why the result of finish()
    // decides whether a job succeeded.
    DeviceEngine small(config, halftone.random, openSpoolOutput(cups, interaction, -1, "job", "/dev/full"));
    small.writeFooter();
    EXPECT_FALSE(small.writeError());  // still buffered
    EXPECT_FALSE(small.finish());
    EXPECT_TRUE(small.writeError());
    EXPECT_EQ(cups.lastErrorCode(), ENOSPC);
    EXPECT_FALSE(cups.lastErrorText().empty());
}

// One small job of error-diffused gradients through a fresh engine of its own.
void printJob(Spooler& spooler, int32_t printerIndex, const std::string& outputFile) {
    // Each call starts from a new state with its own generator, and the repeatability test relies
    // on that: state shared between calls could change the bytes of the second job.
    HalftoneState halftone;
    HeadlessInteraction interaction;
    EngineConfig config;
    config.dotStyle = DotStyle::V1;
    config.inkSet = InkSet::CmykLcLm;
    config.screenMode = ScreenMode::Diffusion;
    config.noise = drawNoise(halftone.random, 5);
    config.sourceWidth = config.printWidth = 3000;
    config.printHeight = 60;
    std::unique_ptr<ByteSink> sink = openSpoolOutput(spooler, interaction, printerIndex, "vz output test", outputFile);
    ASSERT_TRUE(sink);
    DeviceEngine engine(config, halftone.random, std::move(sink));
    engine.writeHeader();
    std::vector<std::vector<uint8_t>> rows(4, std::vector<uint8_t>(3000));
    // The pointers are taken once, so the loop below rewrites the row buffers in place and must
    // not resize them.
    const std::array<const uint8_t*, 4> inkRows = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data()};
    for (int r = 0; r < 60; ++r) {
        // The gradient spans 0..255 over the width, shifted by 60 per plane and 1 per row, and
        // wraps at 256: plane 1 of row 0 ends at 255 + 60 - 256 = 59.
        for (int p = 0; p < 4; ++p)
            for (int x = 0; x < 3000; ++x) rows[std::size_t(p)][std::size_t(x)] = uint8_t((x * 255 / 2999 + p * 60 + r) % 256);
        engine.printRow(inkRows);
    }
    engine.writeFooter();
    EXPECT_TRUE(engine.finish());
    EXPECT_FALSE(engine.writeError());
}

TEST(DeviceEngineOutput, FileJobsAreRepeatable) {
    test::TempFolder folder;
    CupsSpooler spooler;
    printJob(spooler, -1, (folder / "a.prn").string());
    printJob(spooler, -1, (folder / "b.prn").string());
    const std::vector<uint8_t> a = test::readFileBytes(folder / "a.prn");
    // Without a lower limit on the size, two empty files would pass as equal.
    EXPECT_GT(a.size(), 100000u);
    EXPECT_EQ(a, test::readFileBytes(folder / "b.prn"));
}

TEST(DeviceEngineOutput, CupsJobArrivesIdenticalToTheFileOutput) {
    const char* server = std::getenv("CUPS_SERVER");
    const char* out = std::getenv("VZ_CUPS_OUT");
    if (!server || !out || !*server || !*out)
        GTEST_SKIP() << "CUPS_SERVER and VZ_CUPS_OUT are not set: start the private scheduler "
                        "(scripts/cups-private.sh, run by scripts/test.sh) to send a job to its queue";
    test::TempFolder folder;
    CupsSpooler spooler;
    ASSERT_FALSE(spooler.printers().empty()) << spooler.lastErrorText();
    printJob(spooler, -1, (folder / "job.prn").string());
    const std::vector<uint8_t> expected = test::readFileBytes(folder / "job.prn");

    test::CupsQueueLock queue(out);
    std::error_code ec;
    // A file left by an earlier job could match at once and hide a job that never arrived. The
    // error_code overload reports problems without throwing.
    std::filesystem::remove(out, ec);
    printJob(spooler, -1, "");
    std::vector<uint8_t> arrived;
    // The queue may deliver after printJob() has returned, so the file is read up to 100 times,
    // 100 ms apart, about 10 s in all. A partly written file differs from the expected bytes and
    // leads to another round.
    for (int i = 0; i < 100 && arrived != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        arrived = test::readFileBytes(out);
    }
    EXPECT_EQ(arrived.size(), expected.size());
    EXPECT_TRUE(arrived == expected) << "the queue's output differs from the file output";
}

}  // namespace
}  // namespace vz
