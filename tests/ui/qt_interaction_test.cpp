/*
 * Runs QtInteraction against real Qt windows: message and input boxes, the owner window, the
 * progress window, and the answers given when there is no display. A modal call blocks until its
 * window closes, so each test hands its clicks to onNextModal before making the call. The tests
 * that change environment variables set them again afterwards, because later tests run in the same
 * process.
 */
#include "ui/qt_interaction.h"

#include <gtest/gtest.h>

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <cstdlib>

#include "platform/shell.h"
#include "qt_test_support.h"
#include "ui/progress_cube.h"
#include "ui/progress_window.h"

namespace vz {
namespace {

TEST(QtInteraction, LineBreaksOfTheSystemsTexts) {
    // Each lone carriage return becomes a line break of its own, while a carriage return followed
    // by a line feed counts as one break, as the next check shows.
    EXPECT_EQ(lineBreaks("Unable to Print!\r\rNo paper"), "Unable to Print!\n\nNo paper");
    EXPECT_EQ(lineBreaks("a\r\nb"), "a\nb");
    EXPECT_EQ(lineBreaks("plain"), "plain");
}

TEST(QtInteraction, MessageBoxShowsTextIconAndButtonsAndReturnsTheClickedOne) {
    test::startQt();
    // Pairs the program's own buttons, icon and answer with the Qt values they must turn into. The
    // member click is the button that the test presses.
    struct Case {
        MessageButtons buttons;
        QMessageBox::StandardButtons shown;
        QMessageBox::StandardButton click;
        MessageAnswer answer;
        MessageIcon icon;
        QMessageBox::Icon qtIcon;
    };
    for (const Case& c :
         {Case{MessageButtons::AbortRetry, QMessageBox::Abort | QMessageBox::Retry, QMessageBox::Retry,
               MessageAnswer::Retry, MessageIcon::Error, QMessageBox::Critical},
          Case{MessageButtons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, MessageAnswer::Yes,
               MessageIcon::Question, QMessageBox::Question},
          Case{MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Ok, MessageAnswer::Ok, MessageIcon::Warning,
               QMessageBox::Warning}}) {
        QtInteraction ui;
        // The box is read while it is up, and the copies are compared after messageBox has
        // returned.
        QString seenText, seenTitle;
        QMessageBox::StandardButtons seenButtons;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        test::onNextModal([&](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            ASSERT_NE(box, nullptr);
            seenText = box->text();
            seenTitle = box->windowTitle();
            seenButtons = box->standardButtons();
            seenIcon = box->icon();
            if (c.buttons == MessageButtons::AbortRetry) test::saveScreen(*box, "message_box_abort_retry");
            box->button(c.click)->click();
        });
        EXPECT_EQ(ui.messageBox("There was a problem.\rDo you wish to continue?", "Printing", c.buttons, c.icon),
                  c.answer);
        EXPECT_EQ(seenText, "There was a problem.\nDo you wish to continue?");
        EXPECT_EQ(seenTitle, "Printing");
        EXPECT_EQ(seenButtons, c.shown);
        EXPECT_EQ(seenIcon, c.qtIcon);
    }
}

TEST(QtInteraction, InputBoxGivesTheTypedTextOrNothingWhenCancelled) {
    test::startQt();
    QtInteraction ui;
    test::onNextModal([](QWidget& w) {
        auto* dialog = qobject_cast<QInputDialog*>(&w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->labelText(), "Select a name\nfor the preset");
        EXPECT_EQ(dialog->textValue(), "old");
        dialog->setTextValue("Banner 720");
        dialog->accept();
    });
    EXPECT_EQ(ui.inputBox("Remember Printer Settings", "Select a name\rfor the preset", "old"), "Banner 720");
    // Here the default text is empty too, so a cancelled box has to be told from an empty entry:
    // the result is nullopt and not an empty string.
    test::onNextModal([](QWidget& w) { qobject_cast<QDialog*>(&w)->reject(); });
    EXPECT_EQ(ui.inputBox("Remember", "Name", ""), std::nullopt);
}

TEST(QtInteraction, OwnerIsTheHostsTopLevelWidgetWithThatHandle) {
    test::startQt();
    QtInteraction ui;
    QWidget host;
    host.setWindowTitle("host");
    host.show();
    // winId() makes Qt create the native window if there is none yet, so the handle is valid for
    // the lookup.
    ui.setOwnerWindow(intptr_t(host.winId()));
    EXPECT_EQ(ui.ownerWidget(), &host);
    EXPECT_EQ(ui.ownerWindow(), intptr_t(host.winId()));
    // A handle that matches no widget of this process gives no owner widget, and neither does zero
    // below.
    ui.setOwnerWindow(intptr_t(host.winId()) + 12345);
    EXPECT_EQ(ui.ownerWidget(), nullptr);
    ui.setOwnerWindow(0);
    EXPECT_EQ(ui.ownerWidget(), nullptr);
}

TEST(QtInteraction, HeadlessWhenTheEnvironmentAsksForIt) {
    test::startQt();
    ::setenv("VEZEZU_DO_HEADLESS", "1", 1);
    QtInteraction ui;
    EXPECT_FALSE(ui.guiAvailable());
    // no window to answer: the safe answer at once
    EXPECT_EQ(ui.messageBox("Delete?", "x", MessageButtons::YesNo, MessageIcon::Question), MessageAnswer::No);
    ui.setProgressText("Building");
    // Setting a progress text normally creates the window; headless, it must leave none behind.
    EXPECT_EQ(ui.progressWindow(), nullptr);
    ::unsetenv("VEZEZU_DO_HEADLESS");
    // The same object changes its answer once the variable is gone, so the environment is looked
    // at again and not only on construction.
    EXPECT_TRUE(ui.guiAvailable());
}

// A process without a reachable display must not be ended by Qt: it lands on
// the offscreen fallback and answers headless. Run in a child of this test
// binary with a dead display and no platform request.
TEST(QtInteraction, ChildWithoutDisplay) {
    if (std::getenv("VZ_NO_DISPLAY_CHILD") == nullptr) GTEST_SKIP() << "runs only as the child of the next test";
    // The child expects the start to fail, so it calls startQtGui itself: the startQt helper would
    // report that as a test failure.
    EXPECT_FALSE(startQtGui());
    QtInteraction ui;
    EXPECT_EQ(ui.messageBox("Abort?", "x", MessageButtons::AbortRetry, MessageIcon::Error), MessageAnswer::Abort);
}

TEST(QtInteraction, NoDisplayFallsBackToHeadlessInsteadOfEndingTheProcess) {
    // The values are copied into strings before the environment is changed, since a pointer from
    // getenv may not outlive a later setenv or unsetenv.
    const std::string previousPlatform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    const std::string previousDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    ::unsetenv("QT_QPA_PLATFORM");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("DISPLAY", ":97", 1);  // nobody listens there
    ::setenv("VZ_NO_DISPLAY_CHILD", "1", 1);
    // The path names the running test binary itself, and the filter limits the child to the one
    // test above.
    const std::optional<int> status =
        runProgram("/proc/self/exe", {"--gtest_filter=QtInteraction.ChildWithoutDisplay"});
    ::unsetenv("VZ_NO_DISPLAY_CHILD");
    ::setenv("QT_QPA_PLATFORM", previousPlatform.c_str(), 1);
    if (previousDisplay.empty()) ::unsetenv("DISPLAY");
    else ::setenv("DISPLAY", previousDisplay.c_str(), 1);
    // No status means that the child did not end normally; a zero status below means that its own
    // checks passed too.
    ASSERT_TRUE(status) << "the child did not exit normally (Qt ended it?)";
    EXPECT_EQ(*status, 0);
}

TEST(QtInteraction, ProgressWindowShowsTextBarAndTheCubeTileByTile) {
    test::startQt();
    QtInteraction ui;
    ui.setProgressText("Building Lookup Tables...");
    ProgressWindow* w = ui.progressWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Progress");
    EXPECT_EQ(test::child<QLabel>(*w, "labelStatus")->text(), "Status:");
    EXPECT_EQ(w->text(), "Building Lookup Tables...");
    // There are 65 steps for 64 tiles, so that the bar reaches its end: step 32 gives 50 and step
    // 64 gives 100, but no tile 64 is drawn.
    for (int step = 0; step <= 64; ++step) {
        ui.setProgressPosition(step * 100 / 64);
        if (step < 64) ui.drawProgressTile(step);
    }
    EXPECT_EQ(w->position(), 100);
    // the centre of the last tile's top face carries its colour
    const auto top = cubeTileFaces(63)[2];
    // Point 1 of the top face is the tile's top corner, and the face is 24 pixels high, so 12
    // below that corner is its centre. Tile 63 is drawn last, so no later tile covers it.
    const QColor shown = w->picture().pixelColor(top.points[1].x, top.points[1].y + 12);  // below P0
    EXPECT_EQ(shown, QColor(top.colour.red, top.colour.green, top.colour.blue));
    // the left face of the bottom tile at the front left stays visible
    const auto left = cubeTileFaces(48)[0];
    // Point 0 is the middle corner, 24 below the tile's top. Ten pixels to the left, the face runs
    // from 18 to 42 below the top, and the sampled point lies at 36, well inside the edges.
    EXPECT_EQ(w->picture().pixelColor(left.points[0].x - 10, left.points[0].y + 12),
              QColor(left.colour.red, left.colour.green, left.colour.blue));
    test::saveScreen(*w, "progress_window");
    ui.closeProgress();
    EXPECT_EQ(ui.progressWindow(), nullptr);
}

}  // namespace
}  // namespace vz
