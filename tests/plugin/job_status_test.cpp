/*
 * Fills a DriverState through its setters, lets a JobStatus refresh itself from it, and reads the
 * result back through accessors and at raw byte offsets. The raw offsets pin the layout of the
 * record, which an accessor check alone would not do. The first test covers one full record, the
 * second how ink set and dot style decide planes and bits.
 */
#include "plugin/job_status.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/byte_io.h"

namespace vz {
namespace {

TEST(JobStatus, RefreshDerivesTheRecordFromTheSettings) {
    DriverState s;
    s.setDefaults(BlackGenerationSettings(), GmaRecord());
    s.setResolutionX(540);
    s.setResolutionY(360);
    s.setScreenMode(3);
    s.setNoiseLevel(17);
    s.setPrinterIndex(2);
    s.setOutputFile("/tmp/job.prn");
    s.setScreenAngles({1, 2, 3, 4, 5, 6, 7, 8});

    JobStatus j;
    j.bytes().fill(0xAB);  // whatever a previous job left
    j.refresh(s, 123456);
    const auto& b = j.bytes();
    EXPECT_EQ(j.state(), 0);
    EXPECT_EQ(j.startTicks(), 123456u);
    EXPECT_EQ(j.bytesSent(), 0);
    EXPECT_EQ(j.currentRow(), 0);
    EXPECT_EQ(j.pageNumber(), 0);
    EXPECT_EQ(j.statusText(), "Initializing Printjob...");
    // Resolution times a fixed 210 and 297, undivided: 540 * 210 = 113400 and 360 * 297 = 106920.
    EXPECT_EQ(j.sheetDotsX(), 540 * 210);
    EXPECT_EQ(j.sheetDotsY(), 360 * 297);
    // These bytes held 0xAB before, so zero here proves that refresh clears them.
    for (int i = 548; i < 568; ++i) EXPECT_EQ(b[i], 0) << i;
    EXPECT_EQ(b[568], 1);
    EXPECT_EQ(b[569], 0);
    EXPECT_EQ(j.inputMode(), 1);
    EXPECT_EQ(readI32(&b[588]), 4);
    EXPECT_EQ(j.pageTotal(), 1);
    EXPECT_FALSE(j.errorDiffusion());
    EXPECT_EQ(j.noiseLevel(), 17);
    EXPECT_EQ(j.screenMode(), 3);
    EXPECT_EQ(j.screenAngles()[7], 8.0);
    EXPECT_EQ(j.printerIndex(), 2);
    EXPECT_EQ(j.outputFile(), "/tmp/job.prn");
    // The job name and page count are the job's, not the refresh's.
    EXPECT_EQ(b[4], 0xAB);
    EXPECT_EQ(readU32(&b[672]), 0xABABABABu);
}

TEST(JobStatus, PlanesAndBitsFollowInkSetAndDotStyle) {
    // Ink sets 1 and 3 give six planes and the others four; dot styles 3, 4 and 5 give two bits,
    // and 0, 2 and 6 give one.
    struct Case {
        int inkSet, dotStyle, lutPlanes, bits;
    } cases[] = {{3, 4, 6, 2}, {2, 2, 4, 1}, {1, 0, 6, 1}, {0, 3, 4, 2}, {5, 5, 4, 2}, {4, 6, 4, 1}};
    for (const Case& c : cases) {
        DriverState s;
        s.setInkSet(c.inkSet);
        s.setDotStyle(c.dotStyle);
        JobStatus j;
        j.refresh(s, 0);
        EXPECT_EQ(j.lutPlanes(), c.lutPlanes) << c.inkSet << "/" << c.dotStyle;
        EXPECT_EQ(j.bitsPerPixel(), c.bits) << c.inkSet << "/" << c.dotStyle;
        EXPECT_EQ(j.inkSet(), c.inkSet);
        EXPECT_TRUE(j.errorDiffusion());
    }
}

}  // namespace
}  // namespace vz
