// The job's side of the windows: the status refresh sequence, the spool call
// with and without the spool window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <fstream>

#include "platform/recording_spooler.h"
#include "platform/shell.h"
#include "plugin/status_window.h"
#include "qt_test_support.h"
#include "scripted_interaction.h"
#include "support/temp_folder.h"
#include "ui/qt_window_factory.h"
#include "ui/spool_file_window.h"

namespace vz {
namespace {

// Drives PrintStatus and the spool transfer with a hand-set clock, counted windows and scripted
// answers, so that no result depends on real time or a person. The status tests set marks on the
// shared model and then call refresh, which acts on them and updates the job record. The spool
// tests send one prepared file, either through SpoolPrintJob or through a SpoolFileWindow whose
// exec runs the transfer. Their checks in mid-transfer sit in the onPump callback, which has to be
// set before the call that pumps.
class FakeClock final : public Clock {
public:
    uint32_t now = 1000;
    uint32_t tickCount() override { return now; }
};

class CountingWindow final : public PrintStatusWindow {
public:
    // The counters belong to the factory and not to the window, so they can still be read after
    // PrintStatus has closed and destroyed it. The factory must therefore outlive the window.
    int* refreshes;
    int* previews;
    CountingWindow(int* r, int* p) : refreshes(r), previews(p) {}
    void showRefresh() override { ++*refreshes; }
    void showPreview() override { ++*previews; }
};

class CountingFactory final : public WindowFactory {
public:
    int refreshes = 0, previews = 0, opened = 0;
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel&) override {
        ++opened;
        // Each window gets the same two counters, so the totals run across windows.
        return std::make_unique<CountingWindow>(&refreshes, &previews);
    }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override {
        return std::nullopt;
    }
    std::optional<bool> runSettingsDialog(SettingsDialogModel&, bool) override { return std::nullopt; }
};

// A width of 2 and an area of 4 give a thumbnail of 4 / 2 = 2 rows, so only rows 0 and 1 lie
// inside it.
PrintStatusJob smallJob() {
    PrintStatusJob job;
    job.printWidth = 100;
    job.printHeight = 100;
    job.thumbnailWidth = 2;
    job.thumbnailArea = 4;
    return job;
}

TEST(PrintStatus, RefreshesAtMostEveryQuarterSecondAndStoresTheAbortMark) {
    CountingFactory windows;
    test::ScriptedInteraction ui;
    FakeClock clock;
    PrintStatus status(windows, ui, clock);
    JobStatus record;
    status.open(smallJob());
    status.open(smallJob());  // already open: nothing
    EXPECT_EQ(windows.opened, 1);
    status.refresh(record, false);
    EXPECT_EQ(windows.refreshes, 1);
    // The clock moves from 1000 to 1100, still within the quarter second, so the next refresh must
    // not draw.
    clock.now += 100;
    status.refresh(record, false);
    EXPECT_EQ(windows.refreshes, 1);
    // The clock stays at 1100, so the second draw can only come from lifting the time limit.
    status.forceRefresh();
    status.model()->abortMark = true;
    status.refresh(record, false);
    EXPECT_EQ(windows.refreshes, 2);
    // The abort mark was set on the model; refresh is what carries it into the job's record.
    EXPECT_EQ(record.state(), 1);
    status.close();
    EXPECT_FALSE(status.isOpen());
    status.refresh(record, false);  // no window: nothing
    EXPECT_EQ(windows.refreshes, 2);
}

TEST(PrintStatus, RefreshWaitsWhilePausedPumpingMessages) {
    CountingFactory windows;
    test::ScriptedInteraction ui;
    FakeClock clock;
    PrintStatus status(windows, ui, clock);
    JobStatus record;
    status.open(smallJob());
    // Counts from here, so pumps made while opening do not matter.
    const int pumpsAtOpen = ui.pumps;
    status.model()->pauseDown = true;
    // Releases the pause from inside refresh, which would otherwise keep waiting. The fourth pump
    // clears it, and the total of exactly 4 shows that refresh then stops pumping and draws once.
    ui.onPump = [&] {
        if (ui.pumps - pumpsAtOpen == 4) status.model()->pauseDown = false;
    };
    status.refresh(record, false);
    EXPECT_EQ(ui.pumps - pumpsAtOpen, 4);
    EXPECT_EQ(windows.refreshes, 1);
}

TEST(PrintStatus, PreviewRowsReachTheWindowOnlyWhenNew) {
    CountingFactory windows;
    test::ScriptedInteraction ui;
    FakeClock clock;
    PrintStatus status(windows, ui, clock);
    std::vector<uint8_t> plane(12, 100);
    // All four spans view the same vector, which must stay alive and unresized while they are
    // used.
    std::array<std::span<const uint8_t>, 4> planes{plane, plane, plane, plane};
    status.open(smallJob());
    status.previewRow(0, planes);
    status.previewRow(0, planes);
    status.previewRow(1, planes);
    status.previewRow(2, planes);  // outside the 2 x 2 thumbnail
    // Row 0 draws, its repeat does not, row 1 draws and row 2 is outside: 2 in all. Clearing then
    // adds the third.
    EXPECT_EQ(windows.previews, 2);
    status.clearPreview();
    EXPECT_EQ(windows.previews, 3);
}

TEST(PrintStatus, HeadlessFactoryGivesNoWindowAndTheJobGoesOn) {
    HeadlessWindowFactory windows;
    test::ScriptedInteraction ui;
    FakeClock clock;
    PrintStatus status(windows, ui, clock);
    JobStatus record;
    status.open(smallJob());
    status.model()->abortMark = true;  // nobody can press Abort without a window
    status.refresh(record, false);
    // The same mark gave state 1 when a window was open; without one it is ignored and the state
    // stays 0.
    EXPECT_EQ(record.state(), 0);
}

class SpoolWindowTest : public ::testing::Test {
protected:
    SpoolWindowTest() {
        // Index 0 is "office" and the default, index 1, is "test", so the recorded name shows
        // which of them a call picked.
        spooler.queues = {{"office", "Laser", "ipp://a"}, {"test", "Raw", "tofile:/x"}};
        spooler.defaultIndex = 1;
        // Must stay larger than one block, or the abort test could not tell a stopped transfer
        // from a complete one.
        bytes.resize(300000);
        // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while
        // byte 256 is 1792 + 1, which wraps to 1. Lost or swapped pieces therefore show in the
        // comparison.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
        file = (folder / "poster.prn").string();
        // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
        // statement, before a test opens the file.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     std::streamsize(bytes.size()));
    }
    test::TempFolder folder;
    RecordingSpooler spooler;
    std::vector<uint8_t> bytes;
    std::string file;
};

TEST_F(SpoolWindowTest, HeadlessTheTransferRunsWithoutAWindow) {
    HeadlessWindowFactory windows;
    test::ScriptedInteraction ui;
    // Queue -1 selects the default queue, as the device name below confirms. The call returns 1
    // when the file was sent and 0 when the spooler cannot open.
    EXPECT_EQ(SpoolPrintJob(file, -1, spooler, ui, windows), 1);
    ASSERT_EQ(spooler.documents.size(), 1u);
    EXPECT_EQ(spooler.documents[0].deviceName, "test");
    EXPECT_EQ(spooler.documents[0].bytes, bytes);
    spooler.failOpen = true;
    EXPECT_EQ(SpoolPrintJob(file, 0, spooler, ui, windows), 0);
}

TEST_F(SpoolWindowTest, WindowShowsTheTransferAndClosesItselfWhenDone) {
    test::startQt();
    test::ScriptedInteraction ui;
    SpoolFileSender sender(spooler, ui);
    SpoolFileWindow window(sender, file, -1);
    bool shot = false;
    ui.onPump = [&] {
        // The pump runs repeatedly, so the flag limits the checks to the first call at half way or
        // later.
        if (!shot && sender.view().percent >= 50) {
            shot = true;
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(test::child<QLabel>(window, "labelQueue")->text(), "test");
            EXPECT_EQ(test::child<QLabel>(window, "labelFilename")->text(), "poster.prn");
            // 300000 / 1048576 is 0.286, shown with two decimals.
            EXPECT_EQ(test::child<QLabel>(window, "labelFilesize")->text(), "0.29 Mb");
            EXPECT_FALSE(test::child<QPushButton>(window, "dabort")->isHidden());
            test::saveScreen(window, "spool_file_running");
        }
        // exec is busy sending, so the window's events are handled only when the pump passes them
        // on.
        QCoreApplication::processEvents();
    };
    EXPECT_EQ(window.windowTitle(), "Spooling Print File");
    // Until the transfer starts the label holds its preset text; the queue's name replaces it
    // while sending.
    EXPECT_EQ(test::child<QLabel>(window, "labelQueue")->text(), "Generic / Textonly on lpt1");
    window.exec();
    // Proves the callback's checks really ran; without it they could be skipped unnoticed.
    EXPECT_TRUE(shot);
    EXPECT_TRUE(window.result());
    EXPECT_FALSE(window.isVisible());
    // isHidden looks at the button's own state, whereas isVisible would be false anyway once the
    // window has closed.
    EXPECT_TRUE(test::child<QPushButton>(window, "dabort")->isHidden());
    EXPECT_EQ(spooler.documents[0].bytes, bytes);
}

TEST_F(SpoolWindowTest, AbortButtonAskedYesStopsAfterTheCurrentBlock) {
    test::startQt();
    test::ScriptedInteraction ui;
    ui.answers = {MessageAnswer::Yes};
    SpoolFileSender sender(spooler, ui);
    SpoolFileWindow window(sender, file, 0);
    bool clicked = false;
    ui.onPump = [&] {
        if (!clicked && sender.running()) {
            // Set before the clicks, so a pump from within them would not click again.
            clicked = true;
            // Pausing first checks that an abort also ends a paused transfer; the button must be
            // released again at the end.
            test::child<QPushButton>(window, "dpause")->click();
            test::child<QPushButton>(window, "dabort")->click();
        }
    };
    window.exec();
    EXPECT_TRUE(window.result());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Abort Printing?");
    // Exactly one block was sent, and the document is still ended properly instead of being left
    // open.
    EXPECT_EQ(spooler.documents[0].bytes.size(), SpoolFileSender::kBlockSize);
    EXPECT_TRUE(spooler.documents[0].ended);
    EXPECT_FALSE(test::child<QPushButton>(window, "dpause")->isChecked());
}

TEST_F(SpoolWindowTest, ClosingWhileSendingAsksTheAbortQuestion) {
    test::startQt();
    test::ScriptedInteraction ui;
    ui.answers = {MessageAnswer::No};
    SpoolFileSender sender(spooler, ui);
    SpoolFileWindow window(sender, file, 0);
    bool closed = false;
    ui.onPump = [&] {
        if (!closed && sender.running()) {
            closed = true;
            // close() returns false when the window refuses the close event, so the window stays
            // and the transfer goes on.
            EXPECT_FALSE(window.close());
        }
    };
    window.exec();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Abort Printing?");
    EXPECT_EQ(spooler.documents[0].bytes, bytes);  // No: the whole file
}

TEST_F(SpoolWindowTest, QtFactoryRunsTheSpoolWindow) {
    test::startQt();
    QtInteraction ui;
    RecordingShell shell;
    QtWindowFactory windows(ui, spooler, shell);
    EXPECT_EQ(SpoolPrintJob(file, 0, spooler, ui, windows), 1);
    EXPECT_EQ(spooler.documents.at(0).bytes, bytes);
    PrintStatusModel model(smallJob());
    // The returned window is destroyed at the end of this statement, before the model it was
    // opened on.
    EXPECT_NE(windows.openPrintStatus(model), nullptr);
}

}  // namespace
}  // namespace vz
