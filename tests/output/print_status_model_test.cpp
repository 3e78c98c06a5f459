/*
 * Checks the labels, percentages and pictures a print status display shows, using a model built
 * from a job description. job720 and halfway give the common input, a 10 by 20 inch job at 720 dpi
 * that is half printed, and the tests vary its fields. For the texts, a set of fields goes to
 * refresh with a tick count and a write error flag, and texts holds the result. For the pictures,
 * whole thumbnail planes go to previewRow, after which preview, coverage, separation and graph are
 * read from the same model.
 */
#include "output/print_status_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace vz {
namespace {

PrintStatusJob job720() {
    PrintStatusJob job;
    job.inkSet = 0;
    job.resolutionX = job.resolutionY = 720;
    job.printWidth = 7200;  // 10 in
    job.printHeight = 14400;
    job.thumbnailWidth = 4;
    // The area fixes the thumbnail's height: 12 positions at width 4 make 3 rows.
    job.thumbnailArea = 4 * 3;
    job.thumbnailPlanes = 4;
    return job;
}

PrintStatusFields halfway() {
    PrintStatusFields f;
    f.statusText = "Printing...";
    f.jobName = "poster";
    f.pageNumber = 1;
    f.startTicks = 5000;
    f.bytesSent = 1048577;
    f.currentRow = 7200;
    f.printHeight = 14400;
    f.pageCount = 1;
    f.pageTotal = 1;
    f.resolutionX = f.resolutionY = 720;
    return f;
}

// Exactly 1048576 bytes still reads in kilobytes; only a larger size changes the unit.
TEST(PrintStatusModel, SizesSwitchFromKilobytesToMegabytesAboveOneMegabyte) {
    EXPECT_EQ(PrintStatusModel::sizeText(0), "0.00 Kb");
    EXPECT_EQ(PrintStatusModel::sizeText(1048576), "1024.00 Kb");
    EXPECT_EQ(PrintStatusModel::sizeText(1048577), "1.00 Mb");
    EXPECT_EQ(PrintStatusModel::sizeText(5 * 1048576.0 + 524288), "5.50 Mb");
}

// Ticks are milliseconds, so 100000 of them are 100 s. The estimates divide by the fraction plus
// 0.001, which keeps them finite before anything is printed. The size works the same way: 1048577
// / 0.501 is about 2.00 Mb.
TEST(PrintStatusModel, RefreshHalfwayThroughAPageAfterHundredSeconds) {
    PrintStatusModel model(job720());
    EXPECT_EQ(model.refresh(halfway(), 5000 + 100000, false), 0);
    const PrintStatusTexts& t = model.texts();
    EXPECT_EQ(t.stage, "Printing...");
    EXPECT_EQ(t.jobName, "poster");
    EXPECT_EQ(t.pageNumber, "1");
    EXPECT_EQ(t.elapsed, "1:40");
    EXPECT_DOUBLE_EQ(t.fraction, 0.5);
    // T = 100 / 0.501 = 199.6 -> 200 s; R = 200 - 100 = 100 s
    EXPECT_EQ(t.totalTime, "3:20");
    EXPECT_EQ(t.remaining, "1:45");
    EXPECT_EQ(t.sent, "1.00 Mb");
    EXPECT_EQ(t.totalSize, "2.00 Mb");
    EXPECT_EQ(t.scanline, "7200 / 14400");
    // 7200 rows at 720 dpi are 10 in, done in 100 s: 0.10 in/sec, and 0.1 * 3600 * 0.0254 = 9.14
    // m/hr. The area speed multiplies by the 10 in width.
    EXPECT_EQ(t.throughput, "0.10 in/sec. 9.14 m/hr.");
    EXPECT_EQ(t.speed, "1.00 sq.in/sec. 2.32 sq.m/hr.");
    EXPECT_EQ(t.statusBar, "Status:  Page 1   Time: 1:40   Remaining: 1:45   File Size: 2.00 Mb");
    EXPECT_EQ(t.percent, 50);
    EXPECT_TRUE(t.animationRunning);
    EXPECT_FALSE(t.errorVisible);
}

TEST(PrintStatusModel, RowsOfEarlierPagesCountTowardsTheFraction) {
    PrintStatusModel model(job720());
    PrintStatusFields f = halfway();
    // pageCount is the page being printed, so one full page lies behind it: (1 * 14400 + 0) / (4 *
    // 14400) = 0.25.
    f.pageCount = 2;
    f.pageTotal = 4;
    f.currentRow = 0;
    model.refresh(f, 5000, false);
    EXPECT_DOUBLE_EQ(model.texts().fraction, 0.25);
    EXPECT_EQ(model.texts().percent, 25);
}

// A zero height gives a fraction of 0, which leaves 0.001 alone as the divisor. Minutes are not
// carried into hours, so 10000 s reads 166:40.
TEST(PrintStatusModel, WithoutPrintHeightTheTotalsAreEstimatedFromATinyFraction) {
    PrintStatusModel model(job720());
    PrintStatusFields f = halfway();
    f.printHeight = 0;
    f.bytesSent = 1000;
    model.refresh(f, 5000 + 10000, false);
    EXPECT_DOUBLE_EQ(model.texts().fraction, 0.0);
    EXPECT_EQ(model.texts().totalTime, "166:40");    // 10 / 0.001 = 10000 s
    EXPECT_EQ(model.texts().totalSize, "976.56 Kb");  // 1000 / 0.001 bytes
    EXPECT_EQ(model.texts().percent, 0);
}

// An abort mark or state 1 returns 1, but a write error overrides the mark and returns 0. The
// animation stops on a write error or state 1, while an abort mark alone leaves it running.
TEST(PrintStatusModel, RefreshDecidesTheStateFromAbortMarkStateAndWriteError) {
    struct Case {
        int32_t state;
        bool abortMark, writeError;
        int32_t expected;
        bool animation;
    };
    for (const Case c : {Case{0, false, false, 0, true}, Case{0, true, false, 1, true}, Case{1, false, false, 1, false},
                         Case{0, true, true, 0, false}, Case{0, false, true, 0, false}}) {
        PrintStatusModel model(job720());
        model.abortMark = c.abortMark;
        PrintStatusFields f = halfway();
        f.state = c.state;
        EXPECT_EQ(model.refresh(f, 6000, c.writeError), c.expected) << c.state << c.abortMark << c.writeError;
        EXPECT_EQ(model.texts().animationRunning, c.animation);
        EXPECT_EQ(model.texts().errorVisible, c.writeError);
        if (c.state > 0) {
            EXPECT_EQ(model.texts().percent, 100);
        }
    }
}

// The deadline itself counts as due. After a refresh at start, the next one is due 250 ticks on.
TEST(PrintStatusModel, RefreshesAtMostEveryQuarterSecondAcrossTheTickWrap) {
    PrintStatusModel model(job720());
    const uint32_t start = 0xFFFFFF00u;
    model.setDeadline(start);
    EXPECT_TRUE(model.refreshDue(start));
    model.refresh(halfway(), start, false);
    EXPECT_FALSE(model.refreshDue(start + 249));
    EXPECT_TRUE(model.refreshDue(start + 250));  // past 2^32
}

TEST(PrintStatusModel, ThroughputLabelsAreEmptyWithoutResolution) {
    PrintStatusModel model(job720());
    PrintStatusFields f = halfway();
    // Rows cannot be turned into inches without a vertical resolution, so both labels stay empty.
    f.resolutionY = 0;
    model.refresh(f, 9000, false);
    EXPECT_EQ(model.texts().throughput, "");
    EXPECT_EQ(model.texts().speed, "");
}

// Each side is divided by its own resolution: 7200 / 720 = 10.00 and 900 / 360 = 2.50. Orange and
// green are enabled for ink sets 1, 3 and 5, red and blue only for 5.
TEST(PrintStatusModel, OpenTextsAndSeparationButtonsFollowTheJob) {
    PrintStatusJob job = job720();
    job.resolutionY = 360;
    job.printHeight = 900;
    PrintStatusModel model(job);
    EXPECT_EQ(model.jobSizeText(), "10.00 x 2.50 in.");
    EXPECT_EQ(model.resolutionText(), "720 x 360 dpi.");
    struct Case {
        int32_t inkSet;
        bool orangeGreen, redBlue;
    };
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, false}, Case{3, true, false},
                         Case{4, false, false}, Case{5, true, true}}) {
        job.inkSet = c.inkSet;
        const PrintStatusModel m(job);
        EXPECT_TRUE(m.separationEnabled(SeparationPlane::Cyan));
        EXPECT_TRUE(m.separationEnabled(SeparationPlane::Black));
        EXPECT_EQ(m.separationEnabled(SeparationPlane::Orange), c.orangeGreen) << c.inkSet;
        EXPECT_EQ(m.separationEnabled(SeparationPlane::Green), c.orangeGreen) << c.inkSet;
        EXPECT_EQ(m.separationEnabled(SeparationPlane::Red), c.redBlue) << c.inkSet;
        EXPECT_EQ(m.separationEnabled(SeparationPlane::Blue), c.redBlue) << c.inkSet;
    }
}

// Bytes run from 0 for full ink to 255 for none, and previewColour takes them as black, cyan,
// magenta, yellow. Black darkens all three channels, while full cyan clears only red. Separation
// colours fade from the plane's ink at 0 to white at 255.
TEST(PrintStatusModel, PreviewAndSeparationColours) {
    using C = std::array<uint8_t, 3>;
    EXPECT_EQ(PrintStatusModel::previewColour(255, 255, 255, 255), (C{255, 255, 255}));
    EXPECT_EQ(PrintStatusModel::previewColour(0, 255, 255, 255), (C{0, 0, 0}));
    EXPECT_EQ(PrintStatusModel::previewColour(255, 0, 255, 128), (C{0, 255, 128}));
    // half black over half cyan: 128 + (127 * 127 + 127) / 255 - 127 = 64
    EXPECT_EQ(PrintStatusModel::previewColour(128, 128, 255, 255), (C{64, 128, 128}));

    struct Case {
        SeparationPlane plane;
        uint8_t v;
        C colour;
    };
    for (const Case c : {Case{SeparationPlane::Cyan, 10, {10, 255, 255}}, Case{SeparationPlane::Magenta, 10, {255, 10, 255}},
                         Case{SeparationPlane::Yellow, 10, {255, 255, 10}}, Case{SeparationPlane::Black, 10, {10, 10, 10}},
                         Case{SeparationPlane::Orange, 0, {255, 128, 64}}, Case{SeparationPlane::Orange, 255, {255, 255, 255}},
                         Case{SeparationPlane::Green, 10, {10, 255, 10}}, Case{SeparationPlane::Red, 0, {255, 0, 0}},
                         Case{SeparationPlane::Blue, 0, {0, 0, 255}}, Case{SeparationPlane::Red, 255, {255, 255, 255}}}) {
        EXPECT_EQ(PrintStatusModel::separationColour(c.plane, c.v, false), c.colour) << int(c.plane) << " " << int(c.v);
        EXPECT_EQ(PrintStatusModel::separationColour(c.plane, c.v, true), (C{c.v, c.v, c.v}));
    }
}

// The part of the name after a slash is dropped and the rest is percent-encoded, so a space
// becomes %20. An empty name gives an empty address, not a prefix without a queue.
TEST(PrintStatusModel, QueueAddressIsTheSchedulersPageOfTheQueue) {
    EXPECT_EQ(PrintStatusModel::queueAddress("test"), "http://localhost:631/printers/test");
    EXPECT_EQ(PrintStatusModel::queueAddress("Office_A3/draft"), "http://localhost:631/printers/Office_A3");
    EXPECT_EQ(PrintStatusModel::queueAddress("a b&c"), "http://localhost:631/printers/a%20b%26c");
    EXPECT_EQ(PrintStatusModel::queueAddress(""), "");
}

// Holds a model and the whole-thumbnail planes to feed it. Bytes fall as ink rises, so black
// position i carries 10 * i of ink. Each plane is 8 bytes longer than the 12 positions of the
// picture.
class PreviewRows : public ::testing::Test {
protected:
    // 4 x 3 thumbnail, planes K C M Y; plane K has ink 255 - 10 * position
    PreviewRows() : model(job720()) {
        for (std::size_t p = 0; p < 4; ++p) planes[p].assign(12 + 8, 255);
        for (std::size_t i = 0; i < 12; ++i) planes[0][i] = uint8_t(255 - 10 * i);
        planes[1].assign(20, 0);  // full cyan everywhere
        // The spans point into the vectors, so they are taken after the last assign; a later
        // reallocation would leave them dangling.
        for (std::size_t p = 0; p < 4; ++p) spans[p] = planes[p];
    }
    PrintStatusModel model;
    std::array<std::vector<uint8_t>, 4> planes;
    std::array<std::span<const uint8_t>, 4> spans;
};

// previewRow returns true only when it draws. Row 3 would cover positions 12 to 15, but the last
// position is 11.
TEST_F(PreviewRows, DrawsANewRowInsideTheThumbnailOnly) {
    EXPECT_EQ(model.preview().width, 4);
    EXPECT_EQ(model.preview().height, 3);
    EXPECT_EQ(model.preview().pixel(0, 1), PrintStatusModel::kPreviewBlank);
    EXPECT_TRUE(model.previewRow(1, spans));
    EXPECT_EQ(model.lastPreviewRow(), 1);
    // position 5: black 205, cyan full
    EXPECT_EQ(model.preview().pixel(1, 1), PrintStatusModel::previewColour(205, 0, 255, 255));
    EXPECT_EQ(model.preview().pixel(1, 0), PrintStatusModel::kPreviewBlank);
    EXPECT_FALSE(model.previewRow(1, spans));  // the same row again
    EXPECT_FALSE(model.previewRow(3, spans));  // 3 * 4 + 4 > 12
    EXPECT_FALSE(model.previewRow(-1, spans));
    model.clearPreview();
    EXPECT_EQ(model.preview().pixel(1, 1), PrintStatusModel::kPreviewBlank);
}

// The sums add 255 minus each byte over the first row * 4 positions. They come from the planes
// passed in, so row 1 counts although it was never previewed.
TEST_F(PreviewRows, CoverageCountsTheRowsAboveTheLastPreviewRow) {
    model.previewRow(0, spans);
    EXPECT_EQ(model.coverageSums()[1], 0);  // n = 0: nothing above row 0
    model.previewRow(2, spans);
    // n = 8 positions: black 10 * (0 + ... + 7) = 280, cyan 8 * 255
    EXPECT_EQ(model.coverageSums()[0], 280);
    EXPECT_EQ(model.coverageSums()[1], 8 * 255);
    EXPECT_EQ(model.coverageSums()[2], 0);
    // The 1 keeps the divisor above zero when there is no ink. Here m is 2321, so cyan shows
    // 204000 / 2321 = 87 and black 28000 / 2321 = 12.
    const int64_t m = 1 + 280 + 8 * 255;
    EXPECT_EQ(model.gauges()[1], 8 * 255 * 100 / m);
    EXPECT_EQ(model.gauges()[0], 280 * 100 / m);
    EXPECT_EQ(model.coverageLabels()[1], std::to_string(8 * 255 * 100 / (8 * 255 + 1)) + " %");
    // With paper included the divisor is the most ink 8 positions can hold, 2040, so black becomes
    // 28000 / 2040 = 13. No new previewRow is needed.
    model.setIncludePaper(true);
    EXPECT_EQ(model.gauges()[1], 100);
    EXPECT_EQ(model.gauges()[0], 280 * 100 / (8 * 255));
}

// With row 2 as the last row, (3, 1) at position 7 is filled and (3, 2) at position 11 stays
// blank. Changing the plane or greyscale redraws without another previewRow.
TEST_F(PreviewRows, SeparationShowsTheSelectedPlaneAboveTheLastRow) {
    model.previewRow(2, spans);
    EXPECT_EQ(model.separation(), SeparationPlane::Cyan);
    EXPECT_EQ(model.separationImage().pixel(3, 1), (std::array<uint8_t, 3>{0, 255, 255}));
    EXPECT_EQ(model.separationImage().pixel(3, 2), PrintStatusModel::kSeparationBlank);
    EXPECT_EQ(model.separationLabel(), std::to_string(100 * 8 * 255 / (255 * 8 + 1)) + " %");
    model.selectSeparation(SeparationPlane::Black);
    EXPECT_EQ(model.separationImage().pixel(2, 0), (std::array<uint8_t, 3>{235, 235, 235}));
    EXPECT_EQ(model.separationLabel(), std::to_string(100 * 280 / (255 * 8 + 1)) + " %");
    // a plane the job does not have shows plane 0 in that plane's colours
    model.selectSeparation(SeparationPlane::Green);
    EXPECT_EQ(model.separationImage().pixel(2, 0), (std::array<uint8_t, 3>{235, 255, 235}));
    model.setGrayscale(true);
    EXPECT_EQ(model.separationImage().pixel(2, 0), (std::array<uint8_t, 3>{235, 235, 235}));
}

TEST_F(PreviewRows, GraphGetsOneSegmentPerPlaneAndRow) {
    const RgbImage blank = model.graph();
    model.previewRow(1, spans);
    model.previewRow(2, spans);
    // the cyan segment ends at x = W * 8 / 12, y = H - (H - 2) * sum / m - 1
    const int64_t m = 1 + 280 + 8 * 255;
    const int32_t x = PrintStatusModel::kGraphWidth * 8 / 12;
    // A plane without ink would lie at H - 1 and one holding nearly all of it at about 1, so the
    // line stays inside the image.
    const int32_t y = int32_t(PrintStatusModel::kGraphHeight - (PrintStatusModel::kGraphHeight - 2) * (8 * 255) / m - 1);
    EXPECT_EQ(model.graph().pixel(x, y), PrintStatusModel::graphPen(1));
    EXPECT_NE(model.graph().rgb, blank.rgb);
    // grid lines at i * H / 10 on white
    EXPECT_EQ(blank.pixel(5, PrintStatusModel::kGraphHeight / 10), (std::array<uint8_t, 3>{212, 208, 200}));
    EXPECT_EQ(blank.pixel(5, 1), (std::array<uint8_t, 3>{255, 255, 255}));
}

// The area is still 12, so the zero width alone turns the pictures off.
TEST(PrintStatusModel, NoThumbnailMeansNoPicturesAndNoPreviewRows) {
    PrintStatusJob job = job720();
    job.thumbnailWidth = 0;
    PrintStatusModel model(job);
    std::vector<uint8_t> plane(20, 0);
    std::array<std::span<const uint8_t>, 1> spans{plane};
    EXPECT_EQ(model.preview().width, 0);
    EXPECT_FALSE(model.previewRow(0, spans));
}

}  // namespace
}  // namespace vz
