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
#include <QToolButton>

#include "plugin/settings_dither_page.h"
#include "plugin/settings_test_support.h"
#include "qt_test_support.h"
#include "ui/qt_window_factory.h"

namespace vz {
namespace {

struct SettingsWindow : test::SettingsFixture {
    RecordingShell shell;
    std::unique_ptr<SettingsDialogModel> model;
    std::unique_ptr<SettingsDialog> dialog;

    void SetUp() override {
        test::SettingsFixture::SetUp();
        test::startQt();
        model = std::make_unique<SettingsDialogModel>(*plugin, [](const std::string&) { return false; });
    }
    void open(SettingsDialogTools tools = {}) {
        dialog = std::make_unique<SettingsDialog>(*model, shell, std::move(tools), nullptr);
        dialog->show();
        QApplication::processEvents();
    }
    template <typename T>
    T* child(const char* name) {
        return test::child<T>(*dialog, name);
    }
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
    EXPECT_FALSE(dialog->pages()->tabIcon(0).isNull());

    plugin->state().setNoiseLevel(20);
    person.typed = {std::string("Banner")};
    child<QPushButton>("buttonStorePreset")->click();
    auto* presets = child<QComboBox>("comboPresets");
    ASSERT_EQ(presets->count(), 1);
    EXPECT_EQ(presets->currentText(), "Banner");

    plugin->state().setNoiseLevel(3);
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
    choices->activated(1);
    EXPECT_EQ(plugin->state().profileName(), (profiles / "Gloss_Normal.icc").string());
    EXPECT_EQ(plugin->state().blackGeneration().inkLimit, 900);
    EXPECT_EQ(plugin->state().gma().desc, "NORMAL mapping");
    EXPECT_TRUE(child<QPlainTextEdit>("memoDetails")->toPlainText().startsWith("Desc\tGloss vinyl NORMAL"));
    EXPECT_FALSE(child<QLabel>("imageTone")->pixmap().isNull());

    const DriverState::Bytes before = plugin->state().bytes();
    child<QPushButton>("buttonSelectProfile")->click();
    EXPECT_EQ(managerOpened, 1);
    EXPECT_EQ(plugin->state().bytes(), before);

    QMenu* menu = child<QToolButton>("buttonAdvanced")->menu();
    ASSERT_NE(menu, nullptr);
    child<QAction>("actionDisableGma")->trigger();
    EXPECT_TRUE(plugin->switches().disableGma);
    child<QAction>("actionUseDefaultProfile")->trigger();
    EXPECT_TRUE(plugin->switches().useDefaultSeparation);
    page("TabProfiles", "settings_profiles");
}

TEST_F(SettingsWindow, DitherAndGcrPages) {
    open();
    EXPECT_TRUE(child<QRadioButton>("radioMethod0")->isChecked());
    EXPECT_FALSE(child<QGroupBox>("panelAngles")->isVisibleTo(dialog.get()));
    page("TabDither", "settings_dither_diffusion");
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
    EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("spinAngle")->value(), 75.0);
    child<QDoubleSpinBox>("spinAngle")->setValue(30.5);
    EXPECT_DOUBLE_EQ(plugin->state().screenAngles()[2], 30.5);
    page("TabDither", "settings_dither_ordered");

    BlackGenerationSettings limit;
    limit.inkLimit = 800;
    plugin->state().setBlackGeneration(limit);
    dialog->showSettings();
    child<QRadioButton>("radioGcrTotal")->click();
    EXPECT_EQ(plugin->state().blackGeneration(), (BlackGenerationSettings{0.0, 0.5, 0.0, 1.0, 800, 1}));
    EXPECT_TRUE(child<QRadioButton>("radioGcrTotal")->isChecked());
    EXPECT_EQ(child<QLabel>("labelGcrId")->text(), "GCR ID: 1599982580");
    EXPECT_EQ(child<QLabel>("imageGcrGraph")->toolTip(), "Data: 0.00 , 0.50 , 0.00 ,1.00 Limit: 800 Mode: 1");
    child<QPushButton>("buttonDefaultGcr")->click();
    EXPECT_TRUE(child<QRadioButton>("radioGcrStandard")->isChecked());
    EXPECT_DOUBLE_EQ(plugin->state().blackGeneration().begin, 0.4);
    page("TabGcr", "settings_gcr");
}

TEST_F(SettingsWindow, CustomGcrEditsTheBlocksBlackGeneration) {
    SettingsDialogTools tools;
    double seen = -1;
    bool accept = false, profileLoaded = false;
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
    EXPECT_DOUBLE_EQ(seen, 0.6);
    EXPECT_TRUE(profileLoaded);
    EXPECT_FALSE(plugin->colourEngine().profileLoaded());
    EXPECT_DOUBLE_EQ(plugin->state().blackGeneration().begin, 0.6);
    accept = true;
    child<QPushButton>("buttonCustomGcr")->click();
    EXPECT_DOUBLE_EQ(plugin->state().blackGeneration().begin, 0.3);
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
    EXPECT_EQ(child<QListWidget>("listQueues")->currentRow(), 1);

    const std::vector<uint8_t> saved = *storedBlock();
    child<QRadioButton>("radioMethod2")->click();
    child<QPushButton>("buttonCancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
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
        test::child<QRadioButton>(modal, "radioMethod3")->click();
        test::child<QPushButton>(modal, "buttonOk")->click();
    });
    EXPECT_EQ(factory.runSettingsDialog(*model, true), std::optional<bool>(true));
    EXPECT_EQ((*storedBlock())[VZ_DS_SCREEN_MODE], 3);
    test::onNextModal([](QWidget& modal) { test::child<QPushButton>(modal, "buttonCancel")->click(); });
    EXPECT_EQ(factory.runSettingsDialog(*model, false), std::optional<bool>(false));
}

}  // namespace
}  // namespace vz
