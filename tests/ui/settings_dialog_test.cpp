/*
 * Works the settings dialog through its controls and checks what arrives in the plug-in's state,
 * in the stored block and at the recording shell. The SettingsWindow fixture makes a model over
 * the plug-in, and open() puts a dialog on top of it. Changes go into the state at once, while the
 * stored block is written only on OK. Answers to questions are queued in person before the click
 * that asks them. The last two tests go through the window factory, where the dialog is modal and
 * is driven from inside its own event loop.
 */
#include "ui/settings_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <fstream>

#include "plugin/settings_dither_page.h"
#include "plugin/settings_test_support.h"
#include "qt_test_support.h"
#include "ui/metric_number_box.h"
#include "ui/qt_window_factory.h"

namespace vz {
namespace {

// The order of the members matters: they are destroyed from the last to the first, so the dialog
// goes before the model and the shell it was built on.
struct SettingsWindow : test::SettingsFixture {
    RecordingShell shell;
    std::unique_ptr<SettingsDialogModel> model;
    std::unique_ptr<SettingsDialog> dialog;

    // The base set-up has to run first, because the model is built on the plug-in that comes from
    // it.
    void SetUp() override {
        test::SettingsFixture::SetUp();
        test::startQt();
        model = std::make_unique<SettingsDialogModel>(*plugin, [](const std::string&) { return false; });
    }
    // May be called again in the same test: the new dialog is built first and then replaces the
    // old one, over the same model and state.
    void open(SettingsDialogTools tools = {}) {
        dialog = std::make_unique<SettingsDialog>(*model, shell, std::move(tools), nullptr);
        dialog->show();
        QApplication::processEvents();
    }
    template <typename T>
    T* child(const char* name) {
        return test::child<T>(*dialog, name);
    }
    // Brings the tab to the front before the picture is taken, which also lets later isVisible()
    // checks on that page succeed.
    void page(const char* name, const char* screen) {
        QWidget* tab = child<QWidget>(name);
        dialog->pages()->setCurrentWidget(tab);
        QApplication::processEvents();
        test::saveScreen(*dialog, screen);
    }
};

TEST_F(SettingsWindow, GeneralPagePresetsAndModes) {
    open();
    EXPECT_EQ(child<QLabel>("labelPrinterName")->text(), "Zidiru DI540 Zezozi Vuvaru D2.1");
    EXPECT_EQ(child<QLabel>("labelDescription")->text(), "Vezezu_DO Size: 2240");
    EXPECT_EQ(child<QLabel>("labelProblem")->text(), "Incorrect/Missing Profile");
    // The tab carries an icon as long as the profile problem stands; it must go once a fitting
    // profile is set.
    EXPECT_FALSE(dialog->pages()->tabIcon(0).isNull());

    plugin->state().setNoiseLevel(20);
    // The text that the name question will return, so it has to be queued before the button is
    // clicked.
    person.typed = {std::string("Banner")};
    child<QPushButton>("buttonStorePreset")->click();
    auto* presets = child<QComboBox>("comboPresets");
    ASSERT_EQ(presets->count(), 1);
    EXPECT_EQ(presets->currentText(), "Banner");

    // The level is moved away from the stored 20; otherwise the check below would pass even if the
    // preset were not loaded.
    plugin->state().setNoiseLevel(3);
    // The preset is already the current item, so the signal is emitted directly, as when a user
    // picks the same entry again.
    presets->activated(0);
    EXPECT_EQ(plugin->state().noiseLevel(), 20);
    EXPECT_EQ(child<QSpinBox>("spinNoise")->value(), 20);

    // Hi-Res Mode takes the profile made for it; the warning goes.
    child<QRadioButton>("radioHiRes")->click();
    EXPECT_EQ(plugin->state().profileName(), (profiles / "Gloss_Hires.icc").string());
    EXPECT_EQ(child<QLineEdit>("editProfile")->text().toStdString(), plugin->state().profileName());
    EXPECT_TRUE(child<QRadioButton>("radioHiRes")->isChecked());
    EXPECT_EQ(child<QLabel>("labelCheck1")->text(), "Profile HIRES (720 x 720 dpi.)");
    EXPECT_TRUE(dialog->pages()->tabIcon(0).isNull());
    EXPECT_FALSE(child<QLabel>("imageWarning")->isVisible());
    page("TabGeneral", "settings_general");

    person.answers = {MessageAnswer::Yes};
    child<QPushButton>("buttonRemovePreset")->click();
    EXPECT_EQ(presets->count(), 0);
    EXPECT_TRUE(model->presetNames().empty());
}

TEST_F(SettingsWindow, OutputPageQueuesAndFile) {
    // Set before the dialog opens, to show that the queue list starts on the state's printer and
    // not on the first row.
    plugin->state().setPrinterIndex(1);
    open();
    auto* queues = child<QListWidget>("listQueues");
    ASSERT_EQ(queues->count(), 2);
    EXPECT_EQ(queues->currentRow(), 1);
    queues->setCurrentRow(0);
    EXPECT_EQ(plugin->state().printerIndex(), 0);
    child<QPushButton>("buttonActivateQueue")->click();
    EXPECT_EQ(shell.requests.back(), (RecordingShell::Request{"open", {"http://localhost:631/printers/do540"}}));
    // hooks not given: their buttons are not there
    EXPECT_EQ(dialog->findChild<QPushButton*>("buttonSetPaths"), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>("buttonCustomGcr"), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>("buttonSelectProfile"), nullptr);

    auto* rip = child<QCheckBox>("checkRipToFile");
    EXPECT_FALSE(child<QLineEdit>("editOutputFile")->isEnabled());
    // The file field can be used only while this box is checked, so the click has to come before
    // the text.
    rip->click();
    EXPECT_TRUE(child<QLineEdit>("editOutputFile")->isEnabled());
    child<QLineEdit>("editOutputFile")->setText("/tmp/poster.prn");
    page("TabOutput", "settings_output");
    EXPECT_EQ(dialog->controls().outputFile, "/tmp/poster.prn");
    EXPECT_TRUE(dialog->controls().ripToFile);
}

TEST_F(SettingsWindow, ProfilesPageChoosesAProfileWhole) {
    SettingsDialogTools tools;
    int managerOpened = 0;
    tools.selectProfile = [&](QWidget*) -> std::optional<std::string> {
        ++managerOpened;
        return std::nullopt;  // closed without a choice
    };
    open(tools);
    auto* choices = child<QComboBox>("comboProfiles");
    ASSERT_EQ(choices->count(), 2);
    EXPECT_EQ(choices->currentIndex(), -1);
    choices->setCurrentIndex(1);
    // setCurrentIndex from code does not emit activated, which Qt keeps for a user's choice, so
    // the test emits it itself.
    choices->activated(1);
    EXPECT_EQ(plugin->state().profileName(), (profiles / "Gloss_Normal.icc").string());
    // The ink limit and the mapping below come from the chosen profile: choosing one loads its
    // settings along with its name.
    EXPECT_EQ(plugin->state().blackGeneration().inkLimit, 900);
    EXPECT_EQ(plugin->state().gma().desc, "NORMAL mapping");
    EXPECT_TRUE(child<QPlainTextEdit>("memoDetails")->toPlainText().startsWith("Desc\tGloss vinyl NORMAL"));
    EXPECT_FALSE(child<QLabel>("imageTone")->pixmap().isNull());

    // A copy of the whole state, so that a manager closed without a choice is shown to have
    // changed no byte of it.
    const DriverState::Bytes before = plugin->state().bytes();
    child<QPushButton>("buttonSelectProfile")->click();
    EXPECT_EQ(managerOpened, 1);
    EXPECT_EQ(plugin->state().bytes(), before);

    QMenu* menu = child<QToolButton>("buttonAdvanced")->menu();
    ASSERT_NE(menu, nullptr);
    // The action is triggered without opening the menu, which would start an event loop of its
    // own.
    child<QAction>("actionDisableGma")->trigger();
    EXPECT_TRUE(plugin->switches().disableGma);
    child<QAction>("actionUseDefaultProfile")->trigger();
    EXPECT_TRUE(plugin->switches().useDefaultSeparation);
    page("TabProfiles", "settings_profiles");
}

TEST_F(SettingsWindow, DitherAndGcrPages) {
    open();
    EXPECT_TRUE(child<QRadioButton>("radioMethod0")->isChecked());
    // isVisibleTo asks whether the panel would show if the dialog did. The page is not in front
    // yet, so plain isVisible() would be false in any case and prove nothing.
    EXPECT_FALSE(child<QGroupBox>("panelAngles")->isVisibleTo(dialog.get()));
    page("TabDither", "settings_dither_diffusion");
    // Kept to show that the preview is drawn anew when the method changes.
    const QImage diffusion = child<QLabel>("imageDitherPreview")->pixmap().toImage();

    child<QRadioButton>("radioMethod1")->click();
    EXPECT_EQ(plugin->state().screenMode(), 1);
    EXPECT_EQ(child<QLabel>("labelMethodName")->text(), "Ordered Dither");
    EXPECT_TRUE(child<QGroupBox>("panelAngles")->isVisible());
    EXPECT_FALSE(child<QLabel>("labelNoiseDescription")->isVisible());
    EXPECT_NE(child<QLabel>("imageDitherPreview")->pixmap().toImage(), diffusion);
    child<QPushButton>("buttonDefaultAngles")->click();
    EXPECT_EQ(plugin->state().screenAngles(), kDefaultScreenAngles);
    child<QListWidget>("listChannels")->setCurrentRow(2);
    // Selecting row 2 loads the third channel's default angle into the box; editing the box then
    // writes to the same place in the state.
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("spinAngle")->value(), 75.0);
    child<QDoubleSpinBox>("spinAngle")->setValue(30.5);
    EXPECT_DOUBLE_EQ(plugin->state().screenAngles()[2], 30.5);
    page("TabDither", "settings_dither_ordered");

    BlackGenerationSettings limit;
    limit.inkLimit = 800;
    plugin->state().setBlackGeneration(limit);
    // The state was changed behind the dialog's back, so the controls have to be refreshed by hand
    // before the next click.
    dialog->showSettings();
    child<QRadioButton>("radioGcrTotal")->click();
    // Total sets the four curve values and keeps the ink limit of 800 that was there before.
    EXPECT_EQ(plugin->state().blackGeneration(), (BlackGenerationSettings{0.0, 0.5, 0.0, 1.0, 800, 1}));
    EXPECT_TRUE(child<QRadioButton>("radioGcrTotal")->isChecked());
    EXPECT_EQ(child<QLabel>("labelGcrId")->text(), "GCR ID: 1599982580");
    EXPECT_EQ(child<QLabel>("imageGcrGraph")->toolTip(), "Data: 0.00 , 0.50 , 0.00 ,1.00 Limit: 800 Mode: 1");
    // Going back to the default selects Standard, whose curve begins at 0.4.
    child<QPushButton>("buttonDefaultGcr")->click();
    EXPECT_TRUE(child<QRadioButton>("radioGcrStandard")->isChecked());
    EXPECT_DOUBLE_EQ(plugin->state().blackGeneration().begin, 0.4);
    page("TabGcr", "settings_gcr");
}

TEST_F(SettingsWindow, CustomGcrEditsTheBlocksBlackGeneration) {
    SettingsDialogTools tools;
    double seen = -1;
    bool accept = false, profileLoaded = false;
    // Stands in for the editor. It changes the colour engine's working values, not the state, and
    // its result tells the dialog whether to take them over. The variable accept is captured by
    // reference, so the test can switch from Cancel to Accept between two clicks.
    tools.editBlackGeneration = [&](QWidget*) {
        BlackGenerationSettings& working = plugin->colourEngine().blackGeneration();
        seen = working.begin;
        profileLoaded = plugin->colourEngine().profileLoaded();  // the editor draws the profile's inks
        working.begin = 0.3;
        return accept;
    };
    plugin->state().setProfileName((profiles / "Gloss_Normal.icc").string());
    plugin->state().setBlackGeneration({0.6, 0.5, 0.8, 0.6, 1020, 1});
    open(tools);
    EXPECT_TRUE(child<QRadioButton>("radioGcrLight")->isChecked());
    child<QPushButton>("buttonCustomGcr")->click();  // cancelled
    // The hook saw 0.6, so the state's values had been put into the engine before the editor ran.
    EXPECT_DOUBLE_EQ(seen, 0.6);
    EXPECT_TRUE(profileLoaded);
    // The profile is loaded only for the time of the edit and is released again afterwards.
    EXPECT_FALSE(plugin->colourEngine().profileLoaded());
    // The hook had already written 0.3 into the working values, so this shows that a cancelled
    // edit does not reach the state.
    EXPECT_DOUBLE_EQ(plugin->state().blackGeneration().begin, 0.6);
    accept = true;
    child<QPushButton>("buttonCustomGcr")->click();
    EXPECT_DOUBLE_EQ(plugin->state().blackGeneration().begin, 0.3);
    // A curve that begins at 0.3 no longer matches the Light preset, so its button is not checked
    // any more.
    EXPECT_FALSE(child<QRadioButton>("radioGcrLight")->isChecked());
}

TEST_F(SettingsWindow, ResetDefaultCancelAndOk) {
    plugin->state().setPrinterIndex(1);
    plugin->state().setNoiseLevel(50);
    open();
    person.answers = {MessageAnswer::Yes};
    child<QPushButton>("buttonResetDefault")->click();
    EXPECT_EQ(plugin->state().noiseLevel(), 5);
    EXPECT_EQ(child<QSpinBox>("spinNoise")->value(), 5);
    // Reset brings the noise level back to 5 but keeps the chosen printer.
    EXPECT_EQ(child<QListWidget>("listQueues")->currentRow(), 1);

    // A copy of the stored block, to be compared after Cancel and after each OK.
    const std::vector<uint8_t> saved = *storedBlock();
    child<QRadioButton>("radioMethod2")->click();
    child<QPushButton>("buttonCancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Cancel does not take back the change in the live state; it only leaves the stored block as
    // it was.
    EXPECT_EQ(plugin->state().screenMode(), 2);
    EXPECT_EQ(*storedBlock(), saved);

    // OK with the profile warning: No keeps the dialog open, Yes saves.
    open();
    person.answers = {MessageAnswer::No};
    child<QPushButton>("buttonOk")->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(*storedBlock(), saved);
    person.answers = {MessageAnswer::Yes};
    child<QPushButton>("buttonOk")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_NE(*storedBlock(), saved);
    EXPECT_EQ((*storedBlock())[VZ_DS_SCREEN_MODE], 2);
}

TEST_F(SettingsWindow, TheWindowFactoryShowsItModally) {
    QtInteraction qt;
    QtWindowFactory factory(qt, spooler, shell);
    person.answers = {MessageAnswer::Yes};  // go on without a profile
    test::onNextModal([](QWidget& modal) {
        ASSERT_EQ(modal.objectName(), "fsettings");
        // the page size page asked for
        EXPECT_EQ(test::child<QTabWidget>(modal, "pages")->currentWidget()->objectName(), "TabPageSize");
        test::child<QRadioButton>(modal, "radioMethod3")->click();
        test::child<QPushButton>(modal, "buttonOk")->click();
    });
    EXPECT_EQ(factory.runSettingsDialog(*model, true), std::optional<bool>(true));
    EXPECT_EQ((*storedBlock())[VZ_DS_SCREEN_MODE], 3);
    test::onNextModal([](QWidget& modal) {
        EXPECT_EQ(test::child<QTabWidget>(modal, "pages")->currentWidget()->objectName(), "TabGeneral");
        test::child<QPushButton>(modal, "buttonCancel")->click();
    });
    // Cancel gives an optional that holds false, which is not the same as an empty one.
    EXPECT_EQ(factory.runSettingsDialog(*model, false), std::optional<bool>(false));
}

// The dialog as the plug-in opens it, into each window it joins and back.
TEST_F(SettingsWindow, FromTheDialogIntoEachJoinedWindowAndBack) {
    QtInteraction qt;
    QtWindowFactory factory(qt, spooler, shell);
    plugin->state().setProfileName((profiles / "Gloss_Normal.icc").string());
    // The limit differs from the 1020 used in the custom GCR test, yet Light is still recognised,
    // so the limit plays no part in matching a preset.
    plugin->state().setBlackGeneration({0.6, 0.5, 0.8, 0.6, 800, 1});  // "Light"
    const DriverState before = plugin->state();
    // Each step runs on the window up at that moment; one that opens a window
    // hands the next step on before it clicks.
    auto chooseEditorPreset = [](QWidget& editor, int downs) {
        auto* preset = test::child<QComboBox>(editor, "preset");
        preset->setFocus();
        // Key presses act as a user's choice does, and each one moves on by one item, so the count
        // starts from the item that is current when the editor opens.
        for (int i = 0; i < downs; ++i) QTest::keyClick(preset, Qt::Key_Down);
    };
    // The tooltip of the first column holds the profile's path, which identifies a leaf. The
    // result is false if no item matches, so that the caller can report it.
    auto selectLeaf = [](QWidget& manager, const std::string& path) {
        auto* tree = test::child<QTreeWidget>(manager, "TreeView1");
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->toolTip(0).toStdString() == path) {
                tree->setCurrentItem(*it);
                return true;
            }
        return false;
    };
    // Set by the last line of the outer step, so the test fails if that step never ran or was left
    // early.
    bool ran = false;
    test::onNextModal([&](QWidget& dialog) {
        auto* pages = test::child<QTabWidget>(dialog, "pages");
        pages->setCurrentWidget(test::child<QWidget>(dialog, "TabGcr"));
        EXPECT_TRUE(test::child<QRadioButton>(dialog, "radioGcrLight")->isChecked());

        // Custom GCR, Cancel: nothing changes.
        test::onNextModal([&](QWidget& editor) {
            EXPECT_EQ(editor.objectName(), "blackgen");
            EXPECT_EQ(test::child<QDoubleSpinBox>(editor, "begin")->value(), 0.6);
            // The state holds the limit on a scale where 255 is 100 percent: 800 * 100 / 255 is
            // about 313.7, and the tolerance leaves room for rounding to one decimal.
            EXPECT_NEAR(test::child<QDoubleSpinBox>(editor, "inkCoverage")->value(), 800 * 100.0 / 255, 0.05);
            chooseEditorPreset(editor, 5);  // "Total BG (all CMY, no K)"
            test::child<QPushButton>(editor, "cancel")->click();
        });
        test::child<QPushButton>(dialog, "buttonCustomGcr")->click();
        EXPECT_EQ(plugin->state().blackGeneration(), before.blackGeneration());
        EXPECT_TRUE(test::child<QRadioButton>(dialog, "radioGcrLight")->isChecked());

        // Custom GCR, Accept: the page shows what the editor accepted.
        test::onNextModal([&](QWidget& editor) {
            // The cancelled edit left the values as they were, so the same five key presses lead
            // to the same preset again.
            chooseEditorPreset(editor, 5);
            test::saveScreen(editor, "joined_black_generation_editor");
            test::child<QPushButton>(editor, "accept")->click();
        });
        test::child<QPushButton>(dialog, "buttonCustomGcr")->click();
        EXPECT_EQ(plugin->state().blackGeneration(), (BlackGenerationSettings{0.0, 0.5, 0.0, 1.0, 800, 1}));
        EXPECT_TRUE(test::child<QRadioButton>(dialog, "radioGcrTotal")->isChecked());
        test::saveScreen(dialog, "joined_gcr_page_after_editor");

        // Set Paths, Cancel.
        pages->setCurrentWidget(test::child<QWidget>(dialog, "TabOutput"));
        test::onNextModal([&](QWidget& paths) {
            EXPECT_EQ(paths.objectName(), "fpaths");
            test::saveScreen(paths, "joined_paths_dialog");
            test::child<QPushButton>(paths, "cancel")->click();
        });
        test::child<QPushButton>(dialog, "buttonSetPaths")->click();

        // Select Profile: the manager's own Set Paths, then a profile chosen there
        // is applied whole.
        pages->setCurrentWidget(test::child<QWidget>(dialog, "TabProfiles"));
        // the manager lists profiles that name all five of its groups
        std::string banner = profileText("CMYK", 0, "HIRES", 0.25, 765);
        // The section heading with its line break is 14 characters long, so the two new lines go
        // in directly below it.
        banner.insert(banner.find("[Search Info]\n") + 14, "MEDIA_Catagory=BANNER\nINK_Catagory=SOLVENT\n");
        // Written before the manager is opened, so that it can be found in the manager's tree.
        writeProfile("Banner_Hires", banner);
        const std::string hires = (profiles / "Banner_Hires.icc").string();
        test::onNextModal([&](QWidget& manager) {
            EXPECT_EQ(manager.objectName(), "fgetprofile");
            // A third level of windows: the manager is itself modal here, so the action for its
            // paths window has to be set up before the trigger that opens it.
            test::onNextModal([](QWidget& paths) {
                EXPECT_EQ(paths.objectName(), "fpaths");
                test::child<QPushButton>(paths, "cancel")->click();
            });
            test::child<QAction>(manager, "actionSetPaths")->trigger();
            EXPECT_TRUE(selectLeaf(manager, hires));
            test::saveScreen(manager, "joined_profile_manager");
            test::child<QPushButton>(manager, "buttonSelect")->click();
            // If the manager stayed open, the dialog's click would never return and the test would
            // hang, so the failure is noted and the window cancelled.
            if (manager.isVisible()) {
                ADD_FAILURE() << "Select did not close the manager";
                test::child<QPushButton>(manager, "buttonCancel")->click();
            }
        });
        test::child<QPushButton>(dialog, "buttonSelectProfile")->click();
        EXPECT_EQ(test::child<QLineEdit>(dialog, "editProfile")->text().toStdString(), hires);
        // The limit of 800 from the earlier edit is replaced, which shows that the profile's
        // settings came along with its name.
        EXPECT_EQ(plugin->state().blackGeneration().inkLimit, 765);  // the profile's own

        // Page Size: a typed width goes into the block; the profile check follows Properties.
        pages->setCurrentWidget(test::child<QWidget>(dialog, "TabPageSize"));
        auto* width = test::child<MetricNumberBox>(dialog, "pageWidth");
        width->setFocus();
        // The old text is selected so that the typed one replaces it, and Return then commits the
        // number.
        width->selectAll();
        QTest::keyClicks(width, "1000 mm");
        QTest::keyClick(width, Qt::Key_Return);
        EXPECT_FLOAT_EQ(plugin->state().mediaWidth(), 1000.0f);
        test::saveScreen(dialog, "joined_page_size");
        pages->setCurrentWidget(test::child<QWidget>(dialog, "TabProperties"));
        test::child<QPushButton>(dialog, "draft")->click();
        EXPECT_EQ(plugin->state().resolutionX(), 540);
        // The check line on the general page has to follow the Draft button on this page, although
        // that page is not in front.
        EXPECT_EQ(test::child<QLabel>(dialog, "labelCheck2")->text(), "Current 540 x 360 dpi.");
        test::saveScreen(dialog, "joined_properties");

        // Help: the manual's settings chapter, or why not.
        const std::filesystem::path manual = dir / "host" / "Manual" / "index.html";
        // Three clicks cover the three outcomes in turn: no manual on disk, a manual but no
        // browser, and success.
        test::child<QPushButton>(dialog, "buttonHelp")->click();
        EXPECT_EQ(person.messages.back(), "The user manual is missing: " + manual.string());
        std::filesystem::create_directories(manual.parent_path());
        std::ofstream(manual) << "<html></html>";
        shell.openSucceeds = false;
        test::child<QPushButton>(dialog, "buttonHelp")->click();
        EXPECT_NE(person.messages.back().find("no web browser could be started"), std::string::npos);
        shell.openSucceeds = true;
        // The count is taken just before the good click; an unchanged count afterwards shows that
        // success brings up no message.
        const std::size_t messages = person.messages.size();
        test::child<QPushButton>(dialog, "buttonHelp")->click();
        EXPECT_EQ(person.messages.size(), messages);
        // The section mark is added to the file's path, so the browser opens at the settings
        // chapter.
        EXPECT_EQ(shell.requests.back(), (RecordingShell::Request{"open", {manual.string() + "#settings"}}));

        // Queued just before OK, because the earlier steps also use person, and OK may ask about
        // the profile.
        person.answers = {MessageAnswer::Yes};  // go on whatever the profile check says
        test::child<QPushButton>(dialog, "buttonOk")->click();
        ran = true;
    });
    EXPECT_EQ(factory.runSettingsDialog(*model, true), std::optional<bool>(true));
    ASSERT_TRUE(ran);
    const std::vector<uint8_t> stored = *storedBlock();
    const auto held = plugin->state().bytes();
    // After OK the stored block must equal the live state byte for byte, so none of the changes
    // made across the windows is lost on the way.
    EXPECT_EQ(stored, std::vector<uint8_t>(held.begin(), held.end()));
    EXPECT_FLOAT_EQ(plugin->state().mediaWidth(), 1000.0f);
}

}  // namespace
}  // namespace vz
