// The engine base: row buffers, screen angles, plane configuration, the output
// channel with its failures, and whole jobs to a file and to a CUPS queue.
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

// Drives the print engine from its settings through row buffers and halftoning to the bytes that
// reach a spooler, a file or a print queue. Ink set and dot style decide plane count and bits, the
// row is allocated from those, and plane flags and screen angles are then stored in the row, so
// the calls must come in that order. An opened output takes header, rows and footer, and closing
// it sends what is still buffered. Write errors collect in one flag that stays set for the job,
// which is why it is read after the close as well.
struct PrintEngine : ::testing::Test, test::EngineFixture {};

TEST_F(PrintEngine, CreateSetsTheDocumentedDefaults) {
    EXPECT_EQ(engine->PlaneCount, 4);
    EXPECT_EQ(engine->BitsPerDot, 1);
    EXPECT_EQ(engine->ScreenMode, 1);
    EXPECT_EQ(engine->ResolutionX, 720);
    // The halftoner is a function pointer, so comparing addresses shows which kernel is chosen
    // before any mode is set.
    EXPECT_EQ(engine->halftoner, &screeningKernel);
    EXPECT_FALSE(engine->WriteError);
    EXPECT_FALSE(engine->Row);
    EXPECT_THROW(engine->Reserved1(), std::logic_error);
}

TEST_F(PrintEngine, InkSetsGivePlaneCountsAndDotStylesTheirBits) {
    struct Case {
        int inkSet, dotStyle, planes, bits;
    };
    // The order of the cases matters: ink set 9 is unknown and can show that the count is kept
    // only because ink set 5 left it at 8. Dot styles 0 to 2 give one bit, 3 to 5 give two.
    const Case cases[] = {{0, 0, 4, 1}, {1, 3, 6, 2}, {2, 2, 6, 1}, {3, 4, 8, 2}, {4, 5, 8, 2}, {5, 1, 8, 1}, {9, 0, 8, 1}};
    for (const Case& c : cases) {
        engine->DotStyle = c.dotStyle;
        engine->SetInkSet(c.inkSet);
        EXPECT_EQ(engine->PlaneCount, c.planes) << "ink set " << c.inkSet;  // 9 keeps the count before it
        EXPECT_EQ(engine->BitsPerDot, c.bits) << "dot style " << c.dotStyle;
    }
}

TEST_F(PrintEngine, AllocateRowSizesTheBuffers) {
    engine->AllocateRow(4, 1, false, 100);
    // At one bit, 100 dots take 13 bytes; 13 x 128 / 127 is 13 after the cut, plus 1 makes 14. The
    // margin covers the count bytes that packing adds when nothing repeats. Plane and error rows
    // get 8 spare entries beyond the width.
    EXPECT_EQ(engine->Row->Packed.size(), 14u);  // 13 x 128 div 127 + 1
    EXPECT_EQ(engine->Row->PlaneData[3].size(), 108u);
    EXPECT_TRUE(engine->Row->ErrorRow[0].empty());
    EXPECT_TRUE(engine->Row->PlaneData[4].empty());
    EXPECT_EQ(engine->Row->Screen[0].Cos, 65536);
    EXPECT_EQ(engine->Row->Direction, 1);
    engine->AllocateRow(6, 2, true, 100);
    EXPECT_EQ(engine->Row->Packed.size(), 26u);  // 25 x 128 div 127 + 1
    EXPECT_EQ(engine->Row->ErrorRow[5].size(), 108u);
    EXPECT_THROW(engine->AllocateRow(9, 1, false, 100), std::invalid_argument);
    EXPECT_THROW(engine->AllocateRow(4, 1, false, 0), std::invalid_argument);
}

TEST_F(PrintEngine, ScreenAnglesAreHeldToZeroToNinety) {
    engine->AllocateRow(8, 1, false, 10);
    // A leftover origin is planted to show that setting the angles also restarts the walk.
    engine->Row->Screen[0].OriginU = 77;
    // 120 is held to 90, and -5 becomes 0. NAN needs its own handling, since it compares false
    // with both limits and passes through a plain clamp; it ends as 0. Sine and cosine are stored
    // x 65536 and rounded: 45 degrees gives 46340.95, so 46341.
    engine->SetScreenAngles({120, -5, NAN, 90, 45, 0, 30, 60});
    const auto& s = engine->Row->Screen;
    EXPECT_EQ(s[0].Cos, 0);
    EXPECT_EQ(s[0].Sin, 65536);
    EXPECT_EQ(s[0].OriginU, 0);
    for (int i : {1, 2, 5}) {
        EXPECT_EQ(s[std::size_t(i)].Cos, 65536);
        EXPECT_EQ(s[std::size_t(i)].Sin, 0);
    }
    EXPECT_EQ(s[3].Cos, 0);
    EXPECT_EQ(s[4].Cos, 46341);
    EXPECT_EQ(s[4].Sin, 46341);
    EXPECT_EQ(s[6].Sin, 32768);
    EXPECT_EQ(s[7].Cos, 32768);
}

TEST_F(PrintEngine, ConfigurePlanesSetsFlagsAndLightInkLevels) {
    struct Case {
        int inkSet, dotStyle;
        std::array<int32_t, 8> flags;
        int codeOfFullInkB;  // set B's code for full ink: the levels of the light-ink split
    };
    // The low two bits of a flag equal the bits per dot, and planes beyond the ink set's count
    // carry nothing else. The last number is inks sharing one code x levels per ink: ink set 4 at
    // two bits has 3 x 3 = 9, ink set 2 at one bit 2 x 1 = 2.
    const Case cases[] = {
        {0, 0, {9, 9, 9, 9, 1, 1, 1, 1}, 1},      {1, 3, {10, 10, 10, 10, 10, 10, 2, 2}, 3},
        {2, 0, {9, 17, 17, 9, 33, 33, 1, 1}, 2},  {3, 0, {9, 17, 17, 9, 9, 9, 33, 33}, 2},
        {4, 4, {10, 18, 18, 10, 34, 34, 34, 34}, 9}, {5, 0, {9, 9, 9, 9, 9, 9, 9, 9}, 1},
    };
    for (const Case& c : cases) {
        prepare(c.inkSet, c.dotStyle, 16);
        EXPECT_EQ(engine->Row->PlaneFlags, c.flags) << "ink set " << c.inkSet;
        EXPECT_EQ(tables.levelSetB().Code[0], c.codeOfFullInkB) << "ink set " << c.inkSet;
    }
}

TEST_F(PrintEngine, InkSetFiveWithFourFilledPlanesPrintsTheOthersEmpty) {
    prepare(5, 0, 32);
    ASSERT_TRUE(engine->OpenOutput(0, "job", ""));
    engine->ClearRow();
    for (int p = 0; p < 4; ++p) std::fill(engine->Row->plane(p), engine->Row->plane(p) + 32, uint8_t(0));
    engine->PrintRow(*engine->Row);
    std::string expected;
    // 32 dots are 4 bytes, and the count byte 0xfd means 257 - 253 = 4 repeats of the byte after
    // it.
    const std::string full = std::string("\x1b*b2V\xfd\xff");  // four bytes of full ink: one repeat
    for (int p = 0; p < 4; ++p) expected += full;
    // An empty plane is sent as two literal zero bytes. The last plane of the row ends in W
    // instead of V, so plane 7 must be sent even when blank. The explicit length 3 keeps the zero
    // bytes, at which a plain C string would end.
    for (int p = 4; p < 8; ++p) expected += std::string("\x1b*b3") + (p < 7 ? "V" : "W") + std::string("\x01\0\0", 3);
    EXPECT_EQ(stream(), test::bytesOf(expected));
}

TEST_F(PrintEngine, MultiScreenModeScreensEachPlaneWithItsOwnMatrix) {
    prepare(0, 0, 16, 10, 5);
    std::vector<uint8_t> none(kMatrixBytes, 0), all(kMatrixBytes, 255);
    // thresholds of 0 keep value 20 from printing, thresholds of 255 let it through
    for (int p = 0; p < 8; ++p) tables.setPlaneScreen(p, (p % 2 ? all : none).data(), 4, 4);
    ASSERT_TRUE(engine->OpenOutput(0, "job", ""));
    engine->ClearRow();
    for (int p = 0; p < 4; ++p) std::fill(engine->Row->plane(p), engine->Row->plane(p) + 16, uint8_t(20));
    engine->PrintRow(*engine->Row);
    // 16 dots are 2 bytes, sent as a literal pair. If the planes shared one matrix, the
    // alternation of blank and full would disappear.
    const std::string blank("\x01\0\0", 3), full("\x01\xff\xff", 3);
    EXPECT_EQ(stream(), test::bytesOf("\x1b*b3V" + blank + "\x1b*b3V" + full + "\x1b*b3V" + blank + "\x1b*b3W" + full));
}

TEST_F(PrintEngine, OpenFailuresLeaveWriteErrorSet) {
    spooler.failOpen = true;
    EXPECT_FALSE(engine->OpenOutput(0, "job", ""));
    EXPECT_TRUE(engine->WriteError);
    EXPECT_FALSE(engine->OpenOutput(3, "job", ""));  // no such queue
    EXPECT_TRUE(engine->WriteError);

    spooler.failOpen = false;
    spooler.failStartDocument = true;
    spooler.errorCode = 1804;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine->OpenOutput(-1, "job", ""));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("1804"), std::string::npos);  // the code as decimal text
    // A failure after the queue was opened must still close it, both here and when the page fails
    // to start.
    EXPECT_EQ(spooler.calls.back(), "close");

    spooler.failStartDocument = false;
    spooler.failStartPage = true;
    EXPECT_FALSE(engine->OpenOutput(0, "job", ""));
    EXPECT_EQ(spooler.calls.back(), "close");
    EXPECT_EQ(engine->OutputOpen, 0);
}

TEST_F(PrintEngine, FailedWritesCountWhatTheQueueTookAndKeepTheErrorSet) {
    ASSERT_TRUE(engine->OpenOutput(0, "job", ""));
    EXPECT_EQ(engine->DeviceName, "test");
    EXPECT_EQ(engine->OutputOpen, 1);
    spooler.failWritesAfter = 10;
    EXPECT_TRUE(engine->WriteBytes(std::string_view("12345678")));
    // The first write used 8 of the 10 bytes allowed, so 2 of these 6 get through. The total
    // counts those 2 even though the call reports failure.
    EXPECT_FALSE(engine->WriteBytes(std::string_view("abcdef")));
    EXPECT_TRUE(engine->WriteError);
    EXPECT_EQ(engine->TotalWritten, 10);
    spooler.failWritesAfter = -1;
    EXPECT_TRUE(engine->WriteBytes(std::string_view("x")));
    EXPECT_TRUE(engine->WriteError);  // for the rest of the job
}

TEST_F(PrintEngine, WritingToAFullDeviceSetsWriteError) {
    CupsSpooler cups;  // an output file needs no print system
    auto device = TPrintEngine_Multi::New({tables, cups, interaction});
    ASSERT_TRUE(device->OpenOutput(-1, "job", "/dev/full"));
    EXPECT_FALSE(device->WriteError);
    // One byte more than a block forces a write during the call. /dev/full can be opened but
    // refuses data with ENOSPC, so the failure shows at once instead of at the close.
    const std::vector<uint8_t> block(kSpoolBlockSize + 1, 7);
    EXPECT_FALSE(device->WriteBytes(block.data(), int32_t(block.size())));
    EXPECT_TRUE(device->WriteError);
    EXPECT_EQ(cups.lastErrorCode(), ENOSPC);
    EXPECT_FALSE(cups.lastErrorText().empty());

    // a short job fails when its last block goes out at the close
    auto small = TPrintEngine_Multi::New({tables, cups, interaction});
    ASSERT_TRUE(small->OpenOutput(-1, "job", "/dev/full"));
    small->WriteFooter();
    EXPECT_FALSE(small->WriteError);
    small->CloseOutput();
    EXPECT_TRUE(small->WriteError);
}

// One small job of error-diffused gradients through a fresh engine of its own.
void printJob(Spooler& spooler, int32_t printerIndex, const std::string& outputFile) {
    // A new generator and new tables per job give two runs the same random sequence. They are
    // declared before the engine, which refers to them, so they outlive it.
    RandomGenerator random;
    HalftoneTables tables(random);
    HeadlessInteraction interaction;
    auto engine = TPrintEngine_Multi::New({tables, spooler, interaction});
    engine->DotStyle = 3;
    engine->SetInkSet(2);
    engine->SetScreenMode(0);
    tables.BuildNoise(5);
    engine->PrintWidth = 3000;
    engine->PrintHeight = 60;
    // Plane count and bits come from SetInkSet above, so the row can only be sized after it: 6
    // planes of 2 bits here. The true asks for error rows, which diffusion needs.
    engine->AllocateRow(engine->PlaneCount, engine->BitsPerDot, true, 3000);
    engine->ConfigurePlanes();
    engine->SetScreenAngles({});
    ASSERT_TRUE(engine->OpenOutput(printerIndex, "vz output test", outputFile));
    engine->WriteHeader();
    engine->Row->Direction = 1;
    for (int r = 0; r < 60; ++r) {
        engine->ClearRow();
        // Planes 0 to 3 get a ramp across the width, offset by 60 per plane and 1 per row and
        // wrapped at 256. Planes 4 and 5 are left as ClearRow set them.
        for (int p = 0; p < 4; ++p)
            for (int x = 0; x < 3000; ++x) engine->Row->plane(p)[x] = uint8_t((x * 255 / 2999 + p * 60 + r) % 256);
        // The flip comes before the print, so the first row runs leftwards and the following rows
        // alternate.
        engine->Row->Direction = -engine->Row->Direction;
        engine->PrintRow(*engine->Row);
    }
    engine->WriteFooter();
    EXPECT_TRUE(engine->CloseOutput());
    EXPECT_FALSE(engine->WriteError);
}

TEST(PrintEngineOutput, FileJobsAreRepeatable) {
    test::TempFolder folder;
    CupsSpooler spooler;
    printJob(spooler, -1, (folder / "a.prn").string());
    printJob(spooler, -1, (folder / "b.prn").string());
    const std::vector<uint8_t> a = test::readFileBytes(folder / "a.prn");
    // Two files that are equal but almost empty would also match. Unpacked, the job is 750 bytes x
    // 6 planes x 60 rows = 270000 bytes, so the limit rules that out.
    EXPECT_GT(a.size(), 100000u);
    EXPECT_EQ(a, test::readFileBytes(folder / "b.prn"));
}

TEST(PrintEngineOutput, CupsJobArrivesIdenticalToTheFileOutput) {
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
    // An output file left by an earlier job would match at once and hide a job that failed to
    // arrive. The error code version does not throw when there is no file.
    std::filesystem::remove(out, ec);
    printJob(spooler, -1, "");
    std::vector<uint8_t> arrived;
    // The job arrives after printJob returns, so the file is read again every 100 ms for up to 10
    // seconds. Comparing the whole content keeps a half-written file from ending the wait.
    for (int i = 0; i < 100 && arrived != expected; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        arrived = test::readFileBytes(out);
    }
    EXPECT_EQ(arrived.size(), expected.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both byte vectors; the size
    // check above gives the first hint.
    EXPECT_TRUE(arrived == expected) << "the queue's output differs from the file output";
}

}  // namespace
}  // namespace vz
