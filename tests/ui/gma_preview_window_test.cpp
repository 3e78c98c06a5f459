// The soft-proof window and monitor setup under the offscreen platform: their
// commands on the engine's working record and the monitor record, the hooks,
// the thumbnail print through the host action, and screenshots of every page.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <cmath>
#include <deque>
#include <fstream>
#include <iterator>

#include "gma/soft_proof_picture.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"
#include "ui/gma_preview_window.h"
#include "platform/recording_spooler.h"
#include "platform/settings_store.h"
#include "plugin/plugin.h"
#include "ui/monitor_setup_dialog.h"
#include "ui/qt_window_factory.h"
#include "ui/qt_test_support.h"

namespace vz {
namespace {

// Questions with prepared answers, input boxes too.
class Answers final : public SilentInteraction {
public:
    // Used up from the front, one per question. When none is left, a message box gets its safe
    // answer and an input box gets no text.
    std::deque<MessageAnswer> answers;
    std::deque<std::string> inputs;
    // Every question's text, kept whether or not an answer was prepared for it.
    std::vector<std::string> messages;
    int beeps = 0;
    MessageAnswer messageBox(std::string_view text, std::string_view, MessageButtons buttons, MessageIcon) override {
        messages.emplace_back(text);
        if (answers.empty()) return safeAnswer(buttons);
        MessageAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> inputBox(std::string_view, std::string_view, std::string_view) override {
        if (inputs.empty()) return std::nullopt;
        std::string a = inputs.front();
        inputs.pop_front();
        return a;
    }
    void beep() override { ++beeps; }
};

// What one call of the host's print action received. Of the bitmap only the size is kept.
struct Printed {
    int32_t action, x, y, width, height;
};

// The members depend on their order: the folder comes first because the profile path, the engine
// and the monitor file are built from it, and it is removed last, after they are gone.
struct PreviewWindowTest : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path profile = dir / "VEZEZU_SOL_CMYK_NORMAL.icc";
    ColourEngine engine{dir.path()};
    Answers ui;
    RecordingShell shell;
    MonitorRecord monitor;
    MonitorFile monitorFile{dir / "Monitors.ini"};
    int monitorChanges = 0;
    std::vector<Printed> printed;
    // Empty until SetUp has loaded the profile and built the soft proof, which the windows work
    // on.
    std::optional<GmaPreviewSession> session;

    void SetUp() override {
        test::startQt();
        const char* build = std::getenv("VZ_BUILD_DIR");
        const std::filesystem::path shipped =
            std::filesystem::path(build ? build : "build") / "bin" / "Profiles" / "VEZEZU_SOL_CMYK_NORMAL.icc";
        // A skip in SetUp keeps the test body from running, so no test reaches the empty session.
        if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "the sample profiles are not built";
        // The tests work on a copy, because "Make Default" writes into the profile file.
        std::filesystem::copy_file(shipped, profile);
        engine.LoadProfile(profile.string(), false, 0.0);
        Bitmap picture = softProofTestPicture();
        engine.BuildSoftProof(picture.raw(), 1000);
        session.emplace(GmaPreviewSession{engine, engine.workingGma(), ui, dir.path(), monitor, monitorFile,
                                          [this] { ++monitorChanges; },
                                          [this](int32_t action, intptr_t bitmap, int32_t x, int32_t y) {
                                              // The action passes the bitmap's address as an
                                              // integer; its size is read here, during the call.
                                              const VzBitmap* b = reinterpret_cast<const VzBitmap*>(bitmap);
                                              printed.push_back({action, x, y, b->width, b->height});
                                          },
                                          1320000, 0});
    }
};

TEST_F(PreviewWindowTest, PresetsSlidersAndTheThumbnailPrint) {
    GmaPreviewWindow window(*session, {}, shell, {}, nullptr);
    EXPECT_EQ(window.windowTitle().toStdString(), "Soft Proof Virtual Printout Window V1.0");
    // Controls whose windows come from elsewhere are hidden without their hooks.
    for (const char* name : {"buttonAdd", "buttonList", "buttonGraph", "buttonSamples", "buttonAdvanced", "buttonUcr"})
        EXPECT_TRUE(test::child<QPushButton>(window, name)->isHidden()) << name;

    // The profile's prepared adjustments: choosing one loads it and becomes the reset copy.
    const std::vector<ProfilePreset> presets = profilePresets(IniFile(profile));
    // The window counts presets from 1 and the vector from 0: choosePreset(2) loads presets[1], so
    // at least two are needed.
    ASSERT_GE(presets.size(), 2u);
    window.choosePreset(2);
    GmaRecord expected;
    // Read from the file by the test itself, so that the window's result is compared with the
    // profile and not with its own copy.
    engine.mapper().ReadGmaSection(expected, presets[1].section, IniFile(profile));
    EXPECT_EQ(engine.workingGma(), expected);
    EXPECT_EQ(window.resetCopy(), expected);
    EXPECT_EQ(test::child<QLabel>(window, "statusPanel1")->text().toStdString(), "Profile: VEZEZU_SOL_CMYK_NORMAL.icc");

    // "Less" at Contrast 2 with Nudge 4 gives 0 and beeps; "Reset to Default" takes the reset copy.
    auto* contrast = test::child<QSlider>(window, "sliderContrast");
    contrast->setValue(2);
    // The 1 names the Contrast slider here and in resetGlobal, but its value is stored in
    // global[2]. One step down gives 2 - 4 = -2, which is held at 0.
    window.nudge(1, false);
    EXPECT_EQ(contrast->value(), 0);
    EXPECT_EQ(engine.workingGma().global[2], 0.0);
    EXPECT_EQ(ui.beeps, 1);
    window.resetGlobal(1);
    EXPECT_EQ(engine.workingGma().global[2], expected.global[2]);
    auto* gamma = test::child<QSlider>(window, "sliderGamma");
    gamma->setValue(1);
    // Slider steps are hundredths of the stored value: 1 becomes 0.01.
    EXPECT_EQ(engine.workingGma().global[5], 0.01);

    // A click on the picture picks its colour; the status tells it.
    window.clickPicture(test::child<QWidget>(window, "imagePreview")->width() / 2 - 40 + 25,
                        test::child<QWidget>(window, "imagePreview")->height() / 2 - 160 + 5);
    // The 80 x 320 picture is centred in its widget, so half the widget's size less 40 and 160 is
    // its top left corner. The click therefore lands on the picture's pixel 25, 5.
    EXPECT_EQ(window.selection().original, (PaletteColour{85, 0, 0}));
    // rfind from position 0 finds the text only at the very start; what follows "Hue: " is left
    // open.
    EXPECT_EQ(test::child<QLabel>(window, "statusPanel2")->text().toStdString().rfind("RGB 85,0,0  Hue: ", 0), 0u);

    // The first print is refused and must not reach the host; the second is confirmed and must
    // reach it once.
    ui.answers = {MessageAnswer::No, MessageAnswer::Yes};
    window.thumbnailPrint();
    EXPECT_TRUE(printed.empty());
    window.thumbnailPrint();
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].action, 2);
    // x and y carry the resolution in dots per inch: 80 pixels over 50 mm are 80 / 50 * 25.4 =
    // 40.64, rounded to 41.
    EXPECT_EQ(printed[0].x, 41);  // 80 pixels print 50 mm wide
    EXPECT_EQ(printed[0].y, 41);
    EXPECT_EQ(printed[0].width, 80);
    EXPECT_EQ(printed[0].height, 320);

    // "Save GMA" then "Open GMA" restores the record, named after the file.
    const GmaRecord saved = engine.workingGma();
    // Preset 1 is chosen between saving and opening, so the record has to come from the file. The
    // records are not compared whole because opening changes the description to the file name.
    window.saveGma(dir / "mine.gma");
    window.choosePreset(1);
    window.openGma(dir / "mine.gma");
    EXPECT_EQ(engine.workingGma().desc, "mine.gma");
    EXPECT_NEAR(engine.workingGma().global[5], saved.global[5], 1e-4);

    // "Make Default" answered Yes writes the working record as the profile's GMA_0.
    ui.answers = {MessageAnswer::Yes};
    window.makeDefault();
    GmaRecord written;
    // A newly opened IniFile reads what is on disk. The description is still the one that opening
    // the file gave the working record.
    engine.mapper().ReadGmaSection(written, "GMA_0", IniFile(profile));
    EXPECT_EQ(written.desc, "mine.gma");

    window.show();
    // The pages are only drawn and saved as pictures here, with no expectations on them. The last
    // page has its colour options switched on first.
    for (int page : {0, 1, 2}) {
        window.showPage(page);
        if (page == 2) test::child<QPushButton>(window, "buttonOptionsColour")->setChecked(true);
        test::saveScreen(window, std::string("gma_preview_page") + std::to_string(page));
    }
    window.showPage(-1);
    test::saveScreen(window, "gma_preview_narrow");
}

// The hooks stand in for the host's list of preview windows. The number of titles collected so far
// is the window count, and that count is the number in the next title.
TEST_F(PreviewWindowTest, AddNumbersTheWindowsAndWaitsForTheNextChange) {
    std::vector<std::string> titles;
    int lists = 0;
    GmaPreviewHooks hooks;
    hooks.windowList = [&](QWidget*) { ++lists; };
    hooks.windowCount = [&] { return int(titles.size()); };
    hooks.addWindow = [&](QWidget*, const Bitmap& render, const GmaRecord& record, const std::string& title, bool editable) {
        EXPECT_EQ(render.width(), 80);
        // An added window is editable and its record carries the title as description. The
        // original is not editable and is marked by method -1.
        if (editable) EXPECT_EQ(record.desc, title);
        else EXPECT_EQ(record.method, -1);
        titles.push_back(title);
    };
    GmaPreviewWindow window(*session, hooks, shell, {}, nullptr);
    auto* add = test::child<QPushButton>(window, "buttonAdd");
    EXPECT_FALSE(add->isHidden());
    // Taken before the first add: the second title must be this text with " [1]", not the first
    // title with another number behind it.
    const std::string desc = engine.workingGma().desc;
    // The method is called directly and not through the button, so the second call shows that
    // add() itself refuses while the button is disabled.
    window.add();
    window.add();  // disabled until the next change
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0], desc + " [0]");
    // Sent by hand, as if the user let go of the slider. The release alone counts as a change and
    // enables Add again, even though the value stayed the same.
    emit test::child<QSlider>(window, "sliderClipping")->sliderReleased();
    window.add();
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[1], desc + " [1]");
    // The original can be added while Add is still waiting, and adding it does not enable the
    // button.
    window.addOriginal();
    EXPECT_EQ(titles.back(), "Original");
    EXPECT_FALSE(add->isEnabled());
    // The list is shown once for each window really added: two by add(), one by addOriginal(). The
    // refused call does not show it.
    EXPECT_EQ(lists, 3);
}

TEST_F(PreviewWindowTest, MonitorSetupAppliesAddsAndReadsTheDisplayProfile) {
    int changes = 0;
    MonitorSetupDialog dialog(monitor, monitorFile, ui, shell, [&] { ++changes; }, {}, nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Monitor Calibration Tool");
    // The fixture's monitor is a default record, so these are its values as slider positions and
    // as text with five decimals.
    EXPECT_EQ(test::child<QSlider>(dialog, "sliderBrightness")->value(), 44);
    EXPECT_EQ(test::child<QSlider>(dialog, "sliderGammaR")->value(), 186);
    EXPECT_EQ(test::child<QLineEdit>(dialog, "RX")->text().toStdString(), "0.41240");

    // "Apply" answered No keeps the window and writes nothing.
    test::child<QLineEdit>(dialog, "PALETTELEVEL")->setText("300");
    ui.answers = {MessageAnswer::No};
    dialog.apply();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(monitorFile.path()));
    // The dialog is still open after the No, so the same entries can be applied again.
    ui.answers = {MessageAnswer::Yes};
    dialog.apply();
    EXPECT_FALSE(dialog.isVisible());
    MonitorRecord stored;
    monitorFile.read(0, stored);
    EXPECT_EQ(stored.desc, "Current");
    // The 300 typed above is not stored as typed; the file holds 500.
    EXPECT_EQ(stored.paletteLevel, 500);
    EXPECT_GE(changes, 1);

    // A second window lists the file; a new name goes to a new section.
    MonitorSetupDialog again(monitor, monitorFile, ui, shell, [&] { ++changes; }, {}, nullptr);
    again.show();
    auto* list = test::child<QListWidget>(again, "listMonitors");
    // The one entry is the record that the first dialog applied.
    ASSERT_EQ(list->count(), 1);
    // Answers the input box in which addCurrentToList asks for the new entry's name.
    ui.inputs = {"Office"};
    test::child<QLineEdit>(again, "BG")->setText("1.8");
    again.addCurrentToList();
    ASSERT_EQ(list->count(), 2);
    MonitorRecord office;
    // Sections count from 0: "Current" keeps 0 and the new name gets 1. Reading it back shows that
    // the typed blue gamma went into the file as well.
    monitorFile.read(1, office);
    EXPECT_EQ(office.desc, "Office");
    EXPECT_EQ(office.blueGamma, 1.8);
    // Choosing an entry loads it into the shared monitor record.
    again.selectMonitor(0);
    EXPECT_EQ(monitor.desc, "Current");
    again.editCurrentList();
    ASSERT_FALSE(shell.requests.empty());
    // The list is edited outside the dialog: the shell is asked to open the file itself, and the
    // recording shell just notes the request.
    EXPECT_EQ(shell.requests.back(), (RecordingShell::Request{"open", {monitorFile.path().string()}}));
    test::saveScreen(again, "monitor_setup");

    // "Cancel" puts back the record the window was shown with.
    const MonitorRecord shown = monitor;
    test::child<QLineEdit>(again, "RG")->setText("3");
    // The preview writes the typed 3 into the shared record at once, so Cancel has a change to
    // take back.
    again.preview();
    EXPECT_EQ(monitor.redGamma, 3.0);
    again.cancel();
    EXPECT_EQ(monitor, shown);
}

// A display profile source that has one.
struct FixedProfile final : DisplayProfileSource {
    // Left empty, this is a source that has no profile to offer.
    std::optional<std::vector<uint8_t>> bytes;
    std::string name() const override { return "fixed"; }
    std::optional<std::vector<uint8_t>> displayProfile() override { return bytes; }
};

TEST_F(PreviewWindowTest, TheDisplayProfileReplacesThePrimaries) {
    FixedProfile none, broken;
    // 300 bytes are more than the 128 of an ICC header, but the "acsp" signature in it is missing,
    // so this cannot be read as a profile.
    broken.bytes = std::vector<uint8_t>(300, 7);
    MonitorSetupDialog dialog(monitor, monitorFile, ui, shell, [] {}, {&none, &broken}, nullptr);
    dialog.show();
    EXPECT_FALSE(dialog.useDisplayProfile());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.messages.back().find("No display profile"), std::string::npos);
    // With no usable source the record stays as it was, here still the default one.
    EXPECT_EQ(monitor, MonitorRecord());

    // A source with a profile: its primaries, gammas and name; the engine takes them.
    std::ifstream icc("/usr/share/color/argyll/ref/sRGB.icm", std::ios::binary);
    // The checks above need no profile and have already run at this point.
    if (!icc) GTEST_SKIP() << "no ICC display profile on this machine (ArgyllCMS's sRGB.icm)";
    FixedProfile display;
    display.bytes = std::vector<uint8_t>((std::istreambuf_iterator<char>(icc)), std::istreambuf_iterator<char>());
    int changes = 0;
    // The empty source stands first, so the search has to go on to the next one.
    MonitorSetupDialog withProfile(monitor, monitorFile, ui, shell, [&] { ++changes; }, {&none, &display}, nullptr);
    withProfile.show();
    ASSERT_TRUE(withProfile.useDisplayProfile());
    EXPECT_EQ(changes, 1);
    // The profile's name is longer than this; the record holds its first 20 characters.
    EXPECT_EQ(monitor.desc, "sRGB IEC61966-2.1 (E");
    EXPECT_NEAR(monitor.red.x, 0.4124, 0.001);
    EXPECT_NEAR(monitor.redGamma, 2.25, 0.01);
    // The field is compared with the record's own value as text, which shows that the open dialog
    // was refreshed too.
    EXPECT_EQ(test::child<QLineEdit>(withProfile, "RG")->text().toStdString(), monitorFieldText(monitor.redGamma));
    test::saveScreen(withProfile, "monitor_setup_display_profile");
}

// Choose_Plugin_Data 11 with the Qt windows: the soft-proof window opens on the
// settings' record, and only Accept puts what it changed into the settings.
TEST_F(PreviewWindowTest, TheQtFactoryShowsTheWindowForCode11) {
    // The services are declared before the plugin that is given them, so they outlive it.
    QtInteraction qt;
    RecordingSpooler spooler;
    FileSettingsStore store(dir / "config");
    SteadyClock clock;
    QtWindowFactory windows(qt, spooler, shell);
    Plugin plugin({store, qt, clock, spooler, windows, Folders{dir / "host", dir / "cache", dir / "tmp"}});
    plugin.gmaTools().useMonitorFile(dir / "Monitors.ini");
    plugin.initialize(0);
    plugin.state().setProfileName(profile.string());
    // Cancel runs first and must leave the settings untouched, so the Accept round starts from the
    // same state.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "Accept" : "Cancel");
        // A copy of the whole state, so that after Cancel a change anywhere in it shows, not only
        // in the soft-proof record.
        const DriverState::Bytes before = plugin.state().bytes();
        test::onNextModal([accept](QWidget& w) {
            EXPECT_EQ(w.windowTitle().toStdString(), "Soft Proof Virtual Printout Window V1.0");
            test::child<QSlider>(w, "sliderSaturation")->setValue(70);
            test::child<QPushButton>(w, accept ? "buttonAccept" : "buttonCancel")->click();
        });
        EXPECT_EQ(plugin.chooseData(11), accept);
        // The slider's 70 hundredths arrive in the plugin's settings as 0.7.
        if (accept) EXPECT_EQ(plugin.state().gma().global[3], 0.7);
        else EXPECT_TRUE(plugin.state().bytes() == before);
    }
}

}  // namespace
}  // namespace vz
