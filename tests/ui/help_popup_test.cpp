/*
 * Opens the help popup on topics from the shipped help file and from a small file written on the
 * spot. ShowHelpPopup returns the popup, or null after telling the user through the scripted
 * interaction that the topic was not found. The recording shell keeps the program and arguments
 * that a click in the popup asks for. Qt has to be started before the first widget is built, so
 * each test begins with that.
 */
#include "ui/help_popup.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <fstream>

#include "qt_test_support.h"
#include "scripted_interaction.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Without VZ_BUILD_DIR the path starts at the current directory; a null pointer must not reach the
// path constructor.
std::filesystem::path shippedHelp() {
    const char* build = std::getenv("VZ_BUILD_DIR");
    return std::filesystem::path(build ? build : ".") / "bin/Data/Vezezu_DO.ini";
}

TEST(HelpPopup, ShowsTheTopicBesideTheButton) {
    test::startQt();
    test::ScriptedInteraction ui;
    RecordingShell shell;
    QWidget dialog;
    dialog.resize(400, 300);
    dialog.move(100, 100);
    auto* button = new QPushButton("More Info...", &dialog);
    button->setGeometry(300, 40, 90, 24);
    dialog.show();
    QApplication::processEvents();
    HelpPopup* popup = ShowHelpPopup(button, "Dither", shippedHelp(), ui, shell);
    ASSERT_NE(popup, nullptr);
    const auto topic = readHelpTopic(shippedHelp(), "Dither");
    ASSERT_TRUE(topic);
    EXPECT_EQ(popup->windowTitle().toStdString(), topic->title + "  [Dither]");
    EXPECT_TRUE(popup->body()->toPlainText().startsWith(QString::fromStdString(topic->body.front())));
    EXPECT_EQ(test::child<QLabel>(*popup, "labelKey")->text().toStdString(), topic->key);
    EXPECT_EQ(popup->palette().color(QPalette::Window), QColor(255, 255, 202));
    // no manual reader configured: the button stays off whatever PDF says
    EXPECT_FALSE(popup->moreInformation()->isEnabled());
    // The point lies one pixel past the button's last column: the button covers x 300 to 389 in
    // the dialog, and its width of 90 leads to 390. QRect::right() names the last column itself,
    // hence the + 1 below. The two right edges therefore line up.
    const QPoint buttonTopRight = button->mapToGlobal(QPoint(button->width(), 0));
    EXPECT_EQ(popup->frameGeometry().right() + 1, buttonTopRight.x());
    EXPECT_EQ(popup->frameGeometry().top(), buttonTopRight.y());
    test::saveScreen(*popup, "help_popup");
    popup->close();
    EXPECT_TRUE(ui.messages.empty());
}

TEST(HelpPopup, MoreInformationRunsTheManualReaderWithThePdfValue) {
    test::startQt();
    test::TempFolder folder;
    std::ofstream(folder / "help.ini") << "[Dither]\nTitle=Halftoning\nKey=Alt+D\nPDF=manual.pdf#dither\n{\nbody\n}\n"
                                          "[Profiles]\nTitle=Profiles\n{\nx\n}\n";
    test::ScriptedInteraction ui;
    RecordingShell shell;
    HelpPopup* popup = ShowHelpPopup(nullptr, "Dither", folder / "help.ini", ui, shell, "/opt/reader/bin/reader");
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->moreInformation()->isEnabled());
    popup->moreInformation()->click();
    ASSERT_EQ(shell.requests.size(), 1u);
    // The PDF value travels whole, with its #dither part, as one argument.
    EXPECT_EQ(shell.requests[0], (RecordingShell::Request{"/opt/reader/bin/reader", {"manual.pdf#dither"}}));
    popup->close();
    // a topic without PDF leaves it off even with a reader
    popup = ShowHelpPopup(nullptr, "Profiles", folder / "help.ini", ui, shell, "/opt/reader/bin/reader");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->moreInformation()->isEnabled());
    popup->close();
}

TEST(HelpPopup, MissingTopicOrFileIsNotFound) {
    test::startQt();
    test::ScriptedInteraction ui;
    RecordingShell shell;
    // An existing file without the topic and a file that cannot be found end alike: null, and a
    // message that names the topic, not the file.
    EXPECT_EQ(ShowHelpPopup(nullptr, "Nonsense", shippedHelp(), ui, shell), nullptr);
    EXPECT_EQ(ShowHelpPopup(nullptr, "Dither", "/nonexistent/help.ini", ui, shell), nullptr);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Nonsense not found!");
    EXPECT_EQ(ui.messages[1].text, "Dither not found!");
}

}  // namespace
}  // namespace vz
