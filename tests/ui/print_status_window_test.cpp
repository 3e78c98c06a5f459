/*
 * Tests the print status window together with the model behind it. The job describes size, inks
 * and thumbnail; the model turns it and the progress fields into texts, percentages and preview
 * pictures, and the window copies these into its widgets when showRefresh or showPreview is
 * called. Control runs the other way through the buttons, which set the pause and abort flags in
 * the model for the printing job to find. Questions, queues and opened pages go to recording
 * objects that the tests read back.
 */
#include "ui/print_status_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include "platform/recording_spooler.h"
#include "qt_test_support.h"
#include "scripted_interaction.h"

namespace vz {
namespace {

using test::child;

class PrintStatusFormTest : public ::testing::Test {
protected:
    PrintStatusFormTest() {
        test::startQt();
        job.inkSet = 1;
        job.resolutionX = job.resolutionY = 720;
        // At 720 dpi these dots make 7200 / 720 = 10 by 14400 / 720 = 20 inches, the size that
        // label_jobsize has to show.
        job.printWidth = 7200;
        job.printHeight = 14400;
        job.thumbnailWidth = 150;
        // The area counts pixels; previewRows gets the height of 200 back by dividing it by the
        // width.
        job.thumbnailArea = 150 * 200;
        job.thumbnailPlanes = 6;
        job.printerIndex = 0;
        // The name of this one queue ends the address that buttonQueue opens.
        spooler.queues = {{"test", "Raw", "tofile:/x"}};
        model = std::make_unique<PrintStatusModel>(job);
        // The constructor also puts the window on screen: no test calls show(), yet the test for
        // closing finds it visible.
        form = std::make_unique<QtPrintStatusWindow>(*model, ui, spooler, shell);
    }
    // Brings the model to the middle of a one-page job: row 7200 of 14400, 100 seconds after the
    // start.
    void halfway() {
        PrintStatusFields f;
        f.statusText = "Printing...";
        f.jobName = "Banner 3 m";
        f.pageNumber = 1;
        f.startTicks = 1000;
        f.bytesSent = 1048576;
        f.currentRow = 7200;
        f.printHeight = 14400;
        f.pageCount = f.pageTotal = 1;
        f.resolutionX = f.resolutionY = 720;
        // The ticks are milliseconds, and false means no write error. The model has to be
        // refreshed before the form, which would otherwise show the texts of the previous state.
        model->refresh(f, 101000, false);
        form->showRefresh();
    }
    // A picture in the thumbnail planes: cyan ramps across, magenta down,
    // yellow in a band, black in one corner, orange and green blocks.
    void previewRows(int rows) {
        const int w = job.thumbnailWidth, h = job.thumbnailArea / w;
        // Every plane starts at 255, which leaves a pixel without ink; lower values mean more of
        // it. The 8 bytes past the area are never drawn on, because the last index used is 199 *
        // 150 + 149 = 29999.
        planes.assign(6, std::vector<uint8_t>(std::size_t(job.thumbnailArea + 8), 255));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = std::size_t(y * w + x);
                // Dividing by w - 1 lets the ramp reach both ends: 255 at x = 0 and exactly 0 at x
                // = 149. The same holds for magenta over the height.
                planes[1][i] = uint8_t(255 - x * 255 / (w - 1));
                planes[2][i] = uint8_t(255 - y * 255 / (h - 1));
                // The planes run black, cyan, magenta, yellow, orange, green, so index 3 is
                // yellow. The band covers rows 67 to 99, as both bounds are exclusive.
                if (y > h / 3 && y < h / 2) planes[3][i] = 40;
                if (x < w / 4 && y < h / 4) planes[0][i] = 0;
                if (x > w * 3 / 4) planes[4][i] = 60;
                if (y > h * 3 / 4) planes[5][i] = 90;
            }
        // The spans only point into planes, which is a member and so outlives this call.
        std::vector<std::span<const uint8_t>> spans(planes.begin(), planes.end());
        // Rows go in from the top, one at a time, and the form redraws only after those for which
        // previewRow returns true. Fewer than 200 rows leave the picture unfinished, as in a
        // running job.
        for (int r = 0; r < rows; ++r)
            if (model->previewRow(r, spans)) form->showPreview();
    }

    PrintStatusJob job;
    test::ScriptedInteraction ui;
    RecordingSpooler spooler;
    RecordingShell shell;
    // The model is declared before the form so that it is destroyed after it: the window still
    // clears the pause flag in the model while it goes away.
    std::unique_ptr<PrintStatusModel> model;
    std::unique_ptr<QtPrintStatusWindow> form;
    std::vector<std::vector<uint8_t>> planes;
};

TEST_F(PrintStatusFormTest, HasEveryNamedControlWithItsCaption) {
    EXPECT_EQ(form->windowTitle(), "Printer Status...");
    // For these labels finding them by name is the whole check.
    for (const char* name : {"label_stage", "label_jobname", "label_pageno", "label_elapsed", "label_remaining",
                             "label_totaltime", "label_sent", "label_totalsize", "label_res", "label_jobsize",
                             "label_scanline", "label_throughput", "label_speed", "label_printername",
                             "label_printerdesc"})
        child<QLabel>(*form, name);
    EXPECT_EQ(child<QPushButton>(*form, "dpause")->text(), "Pause");
    EXPECT_EQ(child<QPushButton>(*form, "dabort")->text(), "Abort");
    EXPECT_EQ(child<QToolButton>(*form, "SpeedButton2")->text(), "Details..");
    EXPECT_EQ(child<QLabel>(*form, "imageError")->toolTip(), "Crop area is larger than print meadia.");
    EXPECT_FALSE(child<QLabel>(*form, "imageError")->isVisible());
    child<QWidget>(*form, "gifani");
    child<QWidget>(*form, "imagePreview");
    child<QWidget>(*form, "imagesep");
    child<QWidget>(*form, "imagegraph");
    auto* pages = child<QTabWidget>(*form, "PageControl1");
    ASSERT_EQ(pages->count(), 4);
    EXPECT_EQ(pages->tabText(0), "Printjob Status");
    EXPECT_EQ(pages->tabText(1), "Print Preview");
    EXPECT_EQ(pages->tabText(2), "View Separations");
    EXPECT_EQ(pages->tabText(3), "Ink Coverage");
    EXPECT_EQ(child<QLabel>(*form, "label_printername")->text(), "Zidiru DI540 Zezozi Vuvaru D2.1");
    EXPECT_EQ(child<QLabel>(*form, "label_res")->text(), "720 x 720 dpi.");
    EXPECT_EQ(child<QLabel>(*form, "label_jobsize")->text(), "10.00 x 20.00 in.");
    // ink set 1: orange and green, no red and blue
    EXPECT_TRUE(child<QRadioButton>(*form, "radioOrange")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(*form, "radioGreen")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(*form, "radioRed")->isEnabled());
    EXPECT_FALSE(child<QRadioButton>(*form, "radioBlue")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>(*form, "radioCyan")->isChecked());
    EXPECT_EQ(child<QCheckBox>(*form, "checkGrayscale")->text(), "Grayscale");
    EXPECT_EQ(child<QCheckBox>(*form, "checkIncludePaper")->text(), "Include Paper");
    // No preview row has arrived yet, so no ink is counted.
    EXPECT_EQ(child<QLabel>(*form, "labelSeparation")->text(), "0 %");
}

TEST_F(PrintStatusFormTest, RefreshShowsTheComputedTexts) {
    halfway();
    EXPECT_EQ(child<QLabel>(*form, "label_stage")->text(), "Printing...");
    EXPECT_EQ(child<QLabel>(*form, "label_jobname")->text(), "Banner 3 m");
    // From 1000 to 101000 ticks is 100 seconds.
    EXPECT_EQ(child<QLabel>(*form, "label_elapsed")->text(), "1:40");
    EXPECT_EQ(child<QLabel>(*form, "label_sent")->text(), "1024.00 Kb");
    // Row 7200 is 10 inches down the page, and 10 inches in 100 seconds give 0.10 in/sec. An hour
    // makes 360 inches, or 9.14 m.
    EXPECT_EQ(child<QLabel>(*form, "label_throughput")->text(), "0.10 in/sec. 9.14 m/hr.");
    EXPECT_EQ(child<QLabel>(*form, "label_scanline")->text(), "7200 / 14400");
    EXPECT_EQ(child<QProgressBar>(*form, "ProgressBar1")->value(), 50);
    EXPECT_EQ(child<QProgressBar>(*form, "Gauge1")->value(), 50);
    EXPECT_EQ(child<QProgressBar>(*form, "Gauge2")->value(), 50);
    EXPECT_TRUE(child<QStatusBar>(*form, "StatusBar1")->findChild<QLabel*>()->text().startsWith("Status:  Page 1"));
    test::saveScreen(*form, "print_status_small");
}

TEST_F(PrintStatusFormTest, WriteErrorShowsTheErrorPicture) {
    PrintStatusFields f;
    f.statusText = "Print Error Detected!";
    f.resolutionX = f.resolutionY = 720;
    // The last argument reports the write error. It makes the form show the error picture and
    // stops the animation in the model.
    model->refresh(f, 500, true);
    form->showRefresh();
    EXPECT_TRUE(child<QLabel>(*form, "imageError")->isVisible());
    EXPECT_FALSE(model->texts().animationRunning);
    test::saveScreen(*form, "print_status_write_error");
}

TEST_F(PrintStatusFormTest, DetailsToggleTheHeightAndTheScreensShowEveryPage) {
    EXPECT_EQ(form->height(), QtPrintStatusWindow::kHeightWithoutDetails);
    child<QToolButton>(*form, "SpeedButton2")->click();
    EXPECT_EQ(form->height(), QtPrintStatusWindow::kHeightWithDetails);
    halfway();
    previewRows(120);
    auto* pages = child<QTabWidget>(*form, "PageControl1");
    const char* names[] = {"print_status_job", "print_status_preview", "print_status_separations",
                           "print_status_coverage"};
    // A tab widget shows only its current page, so each page is brought to the front before its
    // screen is saved.
    for (int i = 0; i < 4; ++i) {
        pages->setCurrentIndex(i);
        test::saveScreen(*form, names[i]);
    }
    EXPECT_NE(child<QLabel>(*form, "labelSeparation")->text(), "0 %");
    EXPECT_GT(child<QProgressBar>(*form, "gaugeCyan")->value(), 0);
    // Cyan is entry 1 because the labels follow the plane order, with black at 0.
    EXPECT_EQ(child<QLabel>(*form, "labelCoverageCyan")->text().toStdString(), model->coverageLabels()[1]);
    child<QToolButton>(*form, "SpeedButton2")->click();
    EXPECT_EQ(form->height(), QtPrintStatusWindow::kHeightWithoutDetails);
}

TEST_F(PrintStatusFormTest, SeparationButtonsAndGrayscaleRedrawTheView) {
    previewRows(100);
    child<QToolButton>(*form, "SpeedButton2")->click();
    child<QTabWidget>(*form, "PageControl1")->setCurrentIndex(2);
    child<QRadioButton>(*form, "radioMagenta")->click();
    EXPECT_EQ(model->separation(), SeparationPlane::Magenta);
    EXPECT_EQ(child<QLabel>(*form, "labelSeparation")->text().toStdString(), model->separationLabel());
    // The click works because ink set 1 enables this button; Qt ignores click() on a disabled one.
    child<QRadioButton>(*form, "radioOrange")->click();
    test::saveScreen(*form, "print_status_separation_orange");
    child<QCheckBox>(*form, "checkGrayscale")->click();
    EXPECT_TRUE(model->grayscale());
    child<QCheckBox>(*form, "checkIncludePaper")->click();
    EXPECT_TRUE(model->includePaper());
}

TEST_F(PrintStatusFormTest, PauseSetsTheFlagTheJobWaitsOn) {
    // The button stays down between clicks, so the first click sets the flag and the second clears
    // it.
    auto* pause = child<QPushButton>(*form, "dpause");
    pause->click();
    EXPECT_TRUE(model->pauseDown);
    pause->click();
    EXPECT_FALSE(model->pauseDown);
}

TEST_F(PrintStatusFormTest, AbortAsksAndOnlyYesMarksTheJob) {
    // Pause is pressed first to show what each answer does to it: No leaves it down, and Yes
    // releases it along with setting the abort mark.
    child<QPushButton>(*form, "dpause")->click();
    ui.answers = {MessageAnswer::No};
    child<QPushButton>(*form, "dabort")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Abort Printing?");
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_FALSE(model->abortMark);
    EXPECT_TRUE(model->pauseDown);
    ui.answers = {MessageAnswer::Yes};
    child<QPushButton>(*form, "dabort")->click();
    EXPECT_TRUE(model->abortMark);
    EXPECT_FALSE(model->pauseDown);  // Yes releases Pause
    EXPECT_FALSE(child<QPushButton>(*form, "dpause")->isChecked());
    PrintStatusFields f;
    f.resolutionX = f.resolutionY = 720;
    // The mark reaches the caller of refresh as the return value 1.
    EXPECT_EQ(model->refresh(f, 0, false), 1);
}

TEST_F(PrintStatusFormTest, ClosingTheWindowAsksTheAbortQuestionInstead) {
    ui.answers = {MessageAnswer::No};
    // close() returns false when the window refuses the close event. The question takes its place,
    // and after No the window stays.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Abort Printing?");
}

TEST_F(PrintStatusFormTest, QueueOpensTheSchedulersPageOfTheJobsQueue) {
    child<QPushButton>(*form, "buttonQueue")->click();
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0], (RecordingShell::Request{"open", {"http://localhost:631/printers/test"}}));
    // neither the page nor the desktop's printer settings can be opened
    shell.openSucceeds = shell.startSucceeds = false;
    child<QPushButton>(*form, "buttonQueue")->click();
    // The ways to the queue are tried in order: the scheduler's page, then the desktop's settings
    // program, and the message only when both fail. The request of the first click is still in the
    // list, hence back().
    EXPECT_EQ(shell.requests.back().program, "system-config-printer");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Queue for Printer test is not available");
}

TEST_F(PrintStatusFormTest, QueueOfAMissingPrinterIsNotAvailable) {
    spooler.queues.clear();
    child<QPushButton>(*form, "buttonQueue")->click();
    EXPECT_TRUE(shell.requests.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    // Without a queue there is no name to put in, which leaves two blanks in the text.
    EXPECT_EQ(ui.messages[0].text, "Queue for Printer  is not available");
}

TEST_F(PrintStatusFormTest, DestroyingTheWindowReleasesPause) {
    child<QPushButton>(*form, "dpause")->click();
    // Only the window goes; the model lives on. A flag left set would keep the job waiting with no
    // button to release it.
    form.reset();
    EXPECT_FALSE(model->pauseDown);
}

}  // namespace
}  // namespace vz
