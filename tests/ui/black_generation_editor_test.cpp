/*
 * Drives the modal black generation editor with keys, clicks and mouse events, and checks its
 * effect on the engine's settings. Each test prepares its actions with onNextModal before it calls
 * runBlackGenerationEditor, because that call comes back only after the actions have closed the
 * window. Edits reach the engine while the window is still open; Cancel therefore has to put the
 * opening settings back, and Accept leaves the current ones.
 */
#include "ui/black_generation_editor.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "qt_test_support.h"

namespace vz {
namespace {

// Without VZ_BUILD_DIR the profile is looked for below the current folder.
std::string sampleProfile() {
    const char* build = std::getenv("VZ_BUILD_DIR");
    return std::string(build ? build : ".") + "/bin/Profiles/VEZEZU_SOL_CMYK_NORMAL.icc";
}

// Begin, Smoothing, TransitionEnd, Effect, InkLimit, Mode
constexpr BlackGenerationSettings kStarting{0.2, 0.45, 0.85, 0.9, 765, 1};

// Selecting the old number first makes the typed one replace it; Tab then moves the focus away,
// which ends the edit in the spin box.
void typeInto(QDoubleSpinBox* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

TEST(BlackGenerationEditorWindow, PresetsEditsAndCancel) {
    test::startQt();
    ColourEngine engine{std::filesystem::path("/nonexistent")};
    engine.LoadProfile(sampleProfile(), false, 0.0);
    engine.blackGeneration() = kStarting;
    bool accepted = true;
    test::onNextModal([&](QWidget& window) {
        EXPECT_EQ(window.windowTitle(), "Black Generation Options");
        auto* preset = test::child<QComboBox>(window, "preset");
        EXPECT_EQ(preset->currentText(), "Current Settings");
        // The field shows percent, the settings hold 255 steps per ink: 765 / 255 = 3 inks, 300 %.
        // The other way round, the 400 typed below becomes 4 * 255 = 1020.
        EXPECT_EQ(test::child<QDoubleSpinBox>(window, "inkCoverage")->value(), 300.0);
        EXPECT_EQ(test::child<QLabel>(window, "status")->text(), "Black Generation Module V1.0");
        test::saveScreen(window, "black_generation_editor");
        // the user picks "Heavy BG (more CMY)" with the keyboard
        preset->setFocus();
        for (int i = 0; i < 4; ++i) QTest::keyClick(preset, Qt::Key_Down);
        EXPECT_EQ(preset->currentText(), "Heavy BG (more CMY)");
        // Read with the window still open: picking a preset writes to the engine at once, not on
        // Accept.
        EXPECT_EQ(engine.blackGeneration().begin, 0.15);
        EXPECT_EQ(engine.blackGeneration().inkLimit, 765);
        EXPECT_EQ(test::child<QDoubleSpinBox>(window, "transitionEnd")->value(), 0.4);
        test::saveScreen(window, "black_generation_editor_heavy");
        // typing clears the preset
        typeInto(test::child<QDoubleSpinBox>(window, "begin"), "0.3");
        EXPECT_EQ(engine.blackGeneration().begin, 0.3);
        EXPECT_EQ(preset->currentIndex(), -1);
        typeInto(test::child<QDoubleSpinBox>(window, "inkCoverage"), "400");
        EXPECT_EQ(engine.blackGeneration().inkLimit, 1020);
        // the mouse over the plot tells the values under it
        QWidget* plot = test::child<QWidget>(window, "plot");
        // Qt drops a move with no button pressed unless the widget has mouse tracking on, so this
        // checks that too. At this point x 0 reads as no ink and y 255 as full black.
        QMouseEvent move(QEvent::MouseMove, QPointF(0, 255), plot->mapToGlobal(QPointF(0, 255)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(plot, &move);
        EXPECT_EQ(test::child<QLabel>(window, "status")->text(), "Black Channel Value: 100.00%  Ink Value: 0.00%");
        test::child<QPushButton>(window, "cancel")->click();
    });
    accepted = runBlackGenerationEditor(nullptr, engine);
    EXPECT_FALSE(accepted);
    // By now the preset, the typed begin and the ink limit have all reached the engine; Cancel has
    // to undo every one of them.
    EXPECT_EQ(engine.blackGeneration(), kStarting);
}

TEST(BlackGenerationEditorWindow, AcceptKeepsTheChoiceAndResetPutsTheOpeningBack) {
    test::startQt();
    ColourEngine engine{std::filesystem::path("/nonexistent")};
    engine.blackGeneration() = kStarting;
    test::onNextModal([&](QWidget& window) {
        auto* preset = test::child<QComboBox>(window, "preset");
        preset->setFocus();
        QTest::keyClick(preset, Qt::Key_Down);  // "Standard Mode"
        test::child<QPushButton>(window, "reset")->click();
        // Reset acts on the engine and on the fields, and leaves the window open for the next
        // choice.
        EXPECT_EQ(engine.blackGeneration(), kStarting);
        EXPECT_EQ(test::child<QDoubleSpinBox>(window, "begin")->value(), 0.2);
        QTest::keyClick(preset, Qt::Key_End);  // "Total BG (all CMY, no K)"
        test::child<QPushButton>(window, "accept")->click();
    });
    EXPECT_TRUE(runBlackGenerationEditor(nullptr, engine));
    // The list's last entry is preset 4. Its ink limit is the 765 of the opening settings.
    EXPECT_TRUE(SettingsEqual(engine.blackGeneration(), blackGenerationPresets()[4].settings));
    EXPECT_EQ(engine.blackGeneration().inkLimit, 765);
}

}  // namespace
}  // namespace vz
