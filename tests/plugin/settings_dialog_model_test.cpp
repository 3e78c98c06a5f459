/*
 * Drives the settings dialog's model without a window and checks what it does to the plug-in's
 * settings, the store and what the person is told. A test puts values into the plug-in's state,
 * queues the answers and typed texts the person will give, then calls the model and reads the
 * results back. The model edits the plug-in's own state at once, while the saved block changes
 * when a dialog is accepted. Answers are taken from the front, so moving a call shifts the answers
 * of those after it. Messages and beeps add up until a test clears them.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ini_file.h"
#include "plugin/settings_gcr_page.h"
#include "plugin/settings_presets.h"
#include "plugin/settings_test_support.h"

namespace vz {
namespace {

using test::SettingsFixture;
using Dialog = SettingsFixture;

TEST_F(Dialog, PresetsAreStoredChosenAndRemoved) {
    SettingsDialogModel model(*plugin);
    plugin->state().setScreenMode(3);
    plugin->state().setNoiseLevel(16);
    // The entries go front to back: the first call sees a cancelled box, the second an empty name,
    // the third a usable one.
    person.typed = {std::nullopt, std::string(), std::string("Banner"), std::string("Banner")};
    EXPECT_EQ(model.storePreset("", {}), std::nullopt);  // cancelled
    EXPECT_EQ(model.storePreset("", {}), std::nullopt);  // no name
    EXPECT_TRUE(model.presetNames().empty());
    // Storing takes the dialog's controls first: the queue and the output file.
    EXPECT_EQ(model.storePreset("", {"", 1, false, "ignored.prn"}), "Banner");
    EXPECT_EQ(model.presetNames(), std::vector<std::string>{"Banner"});
    EXPECT_EQ(person.beeps, 1);

    // Moved off the preset's values, so the checks after choosing it cannot pass on what was left
    // in the state.
    plugin->state().setScreenMode(0);
    plugin->state().setPrinterIndex(0);
    EXPECT_TRUE(model.choosePreset("Banner"));
    EXPECT_EQ(plugin->state().screenMode(), 3);
    EXPECT_EQ(plugin->state().noiseLevel(), 16);
    EXPECT_EQ(plugin->state().printerIndex(), 1);
    EXPECT_EQ(plugin->state().outputFile(), "");

    // the same name again replaces the preset without a question
    plugin->state().setScreenMode(5);
    EXPECT_EQ(model.storePreset("Banner", {"", 1, false, ""}), "Banner");
    EXPECT_EQ(model.presetNames().size(), 1u);
    plugin->state().setScreenMode(0);
    ASSERT_TRUE(model.choosePreset("Banner"));
    EXPECT_EQ(plugin->state().screenMode(), 5);

    // a value that is not a whole block, or no value, leaves the settings
    store.writeBinary(kPresetKey, "Short", std::vector<uint8_t>(100, 7));
    // A copy of the whole block, so a load that took over some of the 100 bytes before giving up
    // would show in the comparison.
    const DriverState::Bytes before = plugin->state().bytes();
    EXPECT_FALSE(model.choosePreset("Short"));
    EXPECT_FALSE(model.choosePreset("Missing"));
    EXPECT_EQ(plugin->state().bytes(), before);

    person.answers = {MessageAnswer::No, MessageAnswer::Yes};
    EXPECT_FALSE(model.removePreset("Banner"));
    EXPECT_TRUE(model.removePreset("Banner"));
    EXPECT_EQ(person.messages.back(), "Delete Preset setting for Banner");
    // The 100-byte entry is listed though it cannot be loaded: names are collected without
    // checking the value's length.
    EXPECT_EQ(model.presetNames(), std::vector<std::string>{"Short"});
    // A separate SettingsPresets on the same store fails too, so the removal reached the store and
    // not just the model's view.
    EXPECT_FALSE(SettingsPresets(store).load("Banner", plugin->state()));
}

TEST_F(Dialog, OkSavesTheBlockAndAsksAboutAProblemFirst) {
    SettingsDialogModel model(*plugin);
    // Relies on the fixture's initialize having left a block in the store, since an empty optional
    // must not be dereferenced.
    const std::vector<uint8_t> saved = *storedBlock();
    // Changes go into the block at once, the store keeps the old settings (Cancel).
    plugin->state().setScreenMode(2);
    EXPECT_EQ(*storedBlock(), saved);

    // No profile: the check reports it and No keeps the dialog open.
    person.answers = {MessageAnswer::No};
    EXPECT_FALSE(model.accept({"", 1, false, "kept.prn"}));
    EXPECT_EQ(person.messages.back(),
              "There is a problem with the current settings, do you wish to continue anyway?\r\r"
              "Incorrect/Missing Profile");
    EXPECT_EQ(*storedBlock(), saved);
    // "Rip to file" unchecked stores no output file whatever the edit holds.
    EXPECT_EQ(plugin->state().outputFile(), "");
    // The refused accept has already moved queue 1 into the state: the controls are taken before
    // the check, and only the write to the store waits for the answer.
    EXPECT_EQ(plugin->state().printerIndex(), 1);

    person.answers = {MessageAnswer::Yes};
    ASSERT_TRUE(model.accept({"", 1, true, "/tmp/job.prn"}));
    const std::vector<uint8_t> block = *storedBlock();
    // The stored bytes are laid over a fresh record to read them through the getters; the copy
    // needs a block no longer than that record.
    DriverState stored;
    std::copy(block.begin(), block.end(), stored.bytes().begin());
    EXPECT_EQ(stored.screenMode(), 2);
    EXPECT_EQ(stored.outputFile(), "/tmp/job.prn");

    // A profile that suits the settings is no problem: nothing is asked.
    ASSERT_TRUE(model.chooseProfile((profiles / "Gloss_Normal.icc").string()));
    person.messages.clear();
    EXPECT_TRUE(model.accept({plugin->state().profileName(), 0, false, ""}));
    EXPECT_TRUE(person.messages.empty());
}

TEST_F(Dialog, ResetDefaultKeepsTheQueueAndTheProfile) {
    SettingsDialogModel model(*plugin);
    // Four values are moved off their defaults: two must return to them (noise 40 to 5, ink set 3
    // to 0), two must stay.
    plugin->state().setPrinterIndex(1);
    plugin->state().setProfileName("Gloss_Normal");
    plugin->state().setNoiseLevel(40);
    plugin->state().setInkSet(3);
    person.answers = {MessageAnswer::No, MessageAnswer::Yes};
    EXPECT_FALSE(model.resetDefaults());
    EXPECT_EQ(plugin->state().noiseLevel(), 40);
    EXPECT_TRUE(model.resetDefaults());
    EXPECT_EQ(person.messages.back(), "Reset Settings to Default Values?");
    EXPECT_EQ(plugin->state().noiseLevel(), 5);
    EXPECT_EQ(plugin->state().inkSet(), 0);
    EXPECT_EQ(plugin->state().printerIndex(), 1);
    EXPECT_EQ(plugin->state().profileName(), "Gloss_Normal");
}

TEST_F(Dialog, AChosenProfileIsAppliedWholeAndABadOneChangesNothing) {
    SettingsDialogModel model(*plugin);
    // Starting from 360 and 1 makes the profile's effect visible: its text carries XResolution
    // 720, UCR_X1 0.25 and UCR_MaxInk 765.
    plugin->state().setResolutionX(360);
    plugin->state().setPasses(1);
    ASSERT_TRUE(model.chooseProfile((profiles / "Gloss_Hires.icc").string()));
    EXPECT_EQ(plugin->state().profileName(), (profiles / "Gloss_Hires.icc").string());
    EXPECT_EQ(plugin->state().resolutionX(), 720);
    // The fixture's profile text names no pass count, so this 8 is not copied from an entry of it.
    EXPECT_EQ(plugin->state().passes(), 8);
    EXPECT_EQ(plugin->state().blackGeneration().inkLimit, 765);
    EXPECT_FLOAT_EQ(float(plugin->state().blackGeneration().begin), 0.25f);
    EXPECT_EQ(plugin->state().gma().desc, "HIRES mapping");
    EXPECT_EQ(model.checkedMode(), PrintMode::HiRes);
    EXPECT_FALSE(model.profileCheck().problem);
    EXPECT_EQ(model.profileCheck().profileLine, "Profile HIRES (720 x 720 dpi.)");
    EXPECT_EQ(model.descriptionLines().front(), "Desc\tGloss vinyl HIRES");

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // model reads it. The file has one section and no LUT beside it.
    std::ofstream(profiles / "Notes.icc") << "[Profile Info]\nProfile_Desc=not a profile\n";
    const DriverState::Bytes before = plugin->state().bytes();
    EXPECT_FALSE(model.chooseProfile((profiles / "Notes.icc").string()));
    EXPECT_EQ(plugin->state().bytes(), before);
    EXPECT_NE(person.messages.back().find("Notes.icc is not a printing profile"), std::string::npos);
    // the folders' profiles, for the page's choice
    EXPECT_EQ(model.profileFiles(), (std::vector<std::string>{(profiles / "Gloss_Hires.icc").string(),
                                                               (profiles / "Gloss_Normal.icc").string(),
                                                               (profiles / "Notes.icc").string()}));
}

TEST_F(Dialog, ModeButtonsSetTheModeAndTakeTheClosestProfile) {
    SettingsDialogModel model(*plugin);
    ASSERT_TRUE(model.chooseProfile((profiles / "Gloss_Normal.icc").string()));
    // Both profiles share ink set and resolution, so the requested mode has to decide between
    // them.
    model.applyPrintMode(PrintMode::HiRes);
    EXPECT_EQ(plugin->state().profileName(), (profiles / "Gloss_Hires.icc").string());
    EXPECT_EQ(plugin->state().passes(), 8);
    EXPECT_EQ(model.checkedMode(), PrintMode::HiRes);
    EXPECT_FALSE(model.profileCheck().problem);

    // No draft profile: the draft mode stays, and the check says the profile does not fit.
    model.applyPrintMode(PrintMode::Draft);
    EXPECT_EQ(plugin->state().resolutionX(), 540);
    EXPECT_EQ(plugin->state().resolutionY(), 360);
    EXPECT_EQ(plugin->state().passes(), 2);
    EXPECT_TRUE(model.profileCheck().problem);
    // The text names the profile's resolution first and the state's second; the profile gives
    // XResolution 720 alone, and both axes are reported as 720.
    EXPECT_EQ(model.profileCheck().problemText, "Profile Resolution (720x720) does not match current: 540x360.");

    // No profile of the ink set at all: none is selected, and "Find Closest.." says so.
    plugin->state().setInkSet(1);
    model.applyPrintMode(PrintMode::Normal);
    EXPECT_EQ(plugin->state().profileName(), "");
    EXPECT_EQ(model.profileCheck().problemText, "Incorrect/Missing Profile");
    EXPECT_EQ(model.checkedMode(), PrintMode::Custom);
    model.findClosestProfile();
    EXPECT_EQ(person.messages.back(), "No matching profile found!");
    // Counts the beeps of the whole test, so a call added above can change this number.
    EXPECT_EQ(person.beeps, 4);
}

TEST_F(Dialog, QueuePagesAndAddingAQueue) {
    RecordingShell shell;
    bool toolInstalled = true;
    // The probe captures toolInstalled by reference, so switching it later changes what this
    // already built model finds.
    SettingsDialogModel model(*plugin, [&](const std::string& program) {
        return program == "system-config-printer" && toolInstalled;
    });
    EXPECT_EQ(model.queueNames(), (std::vector<std::string>{"do540", "office laser on server"}));
    model.openQueuePage(0, false, shell);
    model.openQueuePage(1, true, shell);
    // The suffix " on server" is cut from the queue name and the remaining space is escaped,
    // giving office%20laser.
    EXPECT_EQ(shell.requests, (std::vector<RecordingShell::Request>{
                                  {"open", {"http://localhost:631/printers/do540"}},
                                  {"open", {"http://localhost:631/printers/office%20laser"}}}));
    EXPECT_TRUE(person.messages.empty());
    shell.openSucceeds = false;
    model.openQueuePage(0, false, shell);
    model.openQueuePage(5, true, shell);
    // Index 5 lies outside the two queues, so its name is empty and the text has two spaces after
    // "for".
    EXPECT_EQ(person.messages, (std::vector<std::string>{"Queue for Printer do540 is not available",
                                                          "\"Printer Properties\" for  are not available"}));

    shell.requests.clear();
    shell.openSucceeds = true;
    // One answer for each of three calls: No runs nothing, Yes starts the tool, and Yes without
    // the tool opens the admin page.
    person.answers = {MessageAnswer::No, MessageAnswer::Yes, MessageAnswer::Yes};
    EXPECT_EQ(model.addQueue(shell), std::nullopt);
    EXPECT_TRUE(shell.requests.empty());
    EXPECT_NE(person.messages.back().find("raw queue"), std::string::npos);
    EXPECT_EQ(model.addQueue(shell), std::nullopt);  // the tool runs on its own
    toolInstalled = false;
    model.addQueue(shell);
    EXPECT_EQ(shell.requests, (std::vector<RecordingShell::Request>{
                                  {"system-config-printer", {}}, {"open", {"http://localhost:631/admin"}}}));
}

TEST_F(Dialog, AdvancedMenuItems) {
    SettingsDialogModel model(*plugin);
    model.writeGmaToProfile();
    EXPECT_EQ(person.messages.back(), "No Profile Selected!");

    ASSERT_TRUE(model.chooseProfile((profiles / "Gloss_Normal.icc").string()));
    GmaRecord gma = plugin->state().gma();
    gma.desc = "Tuned";
    plugin->state().setGma(gma);
    person.answers = {MessageAnswer::No, MessageAnswer::Yes};
    model.writeGmaToProfile();
    EXPECT_EQ(IniFile(profiles / "Gloss_Normal.icc").readString("GAM_0", "DESC", ""), "NORMAL mapping");
    model.writeGmaToProfile();
    EXPECT_EQ(IniFile(profiles / "Gloss_Normal.icc").readString("GAM_0", "DESC", ""), "Tuned");

    // The three calls get a number, a word that is no number and a cancelled box; the last two
    // must leave the 2 in place.
    person.typed = {std::string("2"), std::string("two"), std::nullopt};
    model.setDebugPrintMode();
    EXPECT_EQ(plugin->switches().debugPrintMode, 2);
    model.setDebugPrintMode();
    model.setDebugPrintMode();
    EXPECT_EQ(plugin->switches().debugPrintMode, 2);

    // Without the folder the stream below would fail silently and there would be no file to count.
    std::filesystem::create_directories(folders.cacheFolder);
    std::ofstream(folders.cacheFolder / "~KW#0000ABCD.tmp") << "x";
    model.flushCache();
    EXPECT_EQ(person.messages.back(), "1 cached LUT files where deleted.");
}

TEST_F(Dialog, GcrPresetsAreRecognisedExactlyAndKeepTheInkLimit) {
    SettingsDialogModel model(*plugin);
    BlackGenerationSettings limit800;
    limit800.inkLimit = 800;
    plugin->state().setBlackGeneration(limit800);
    model.applyGcrPreset(3);  // "Total"
    const BlackGenerationSettings total = plugin->state().blackGeneration();
    EXPECT_EQ(total, (BlackGenerationSettings{0.0, 0.5, 0.0, 1.0, 800, 1}));
    EXPECT_EQ(plugin->colourEngine().blackGeneration(), total);
    // These numbers are fixed results for the two records, so a change to the sum or the fields it
    // covers shows here.
    EXPECT_EQ(GcrChecksum(total), 1599982580);
    EXPECT_EQ(GcrIdText(BlackGenerationSettings{0.4, 0.5, 0.7, 1.0, 1020, 1}), "GCR ID: 1704864802");
    EXPECT_EQ(GcrGraphHint(total), "Data: 0.00 , 0.50 , 0.00 ,1.00 Limit: 800 Mode: 1");

    const struct {
        BlackGenerationSettings settings;
        std::optional<int> preset;
    } cases[] = {
        {{1.0, 0.5, 1.0, 0.0, 1020, 1}, 0},
        {{0.4, 0.5, 0.7, 1.0, 300, 1}, 1},         // the ink limit is not compared
        {{0.6, 0.5, 0.8, 0.6, 1020, 1}, 2},
        {{0.0, 0.5, 0.0, 1.0, 800, 1}, 3},
        {{double(0.4f), 0.5, 0.7, 1.0, 1020, 1}, std::nullopt},  // a profile's single-precision 0.4
        {{0.4, 0.5, 0.7, 1.0, 1020, 0}, std::nullopt},           // under colour removal
    };
    // Recognition compares exactly: double(0.4f) is about 0.400000006, not 0.4, so that row gives
    // no preset, while the row with limit 300 is still preset 1.
    for (const auto& c : cases) EXPECT_EQ(RecognisedGcrPreset(c.settings), c.preset) << c.settings.begin;

    model.setInkSubstitutionMode(0);
    EXPECT_EQ(plugin->state().blackGeneration().mode, 0);
    EXPECT_EQ(plugin->state().blackGeneration().inkLimit, 800);
}

TEST_F(Dialog, TheGcrGraphFollowsTheBlackGeneration) {
    SettingsDialogModel model(*plugin);
    auto draw = [&](int preset) {
        model.applyGcrPreset(preset);
        return model.gcrGraph(150, 150);
    };
    const RgbImage none = draw(0), total = draw(3);
    EXPECT_EQ(none.pixel(0, 0), (std::array<uint8_t, 3>{0, 0, 0}));        // the frame
    EXPECT_EQ(none.pixel(20, 100), (std::array<uint8_t, 3>{192, 192, 192}));  // the background
    // Without black generation the grey curve lies on the bottom; with all of it
    // on the top, so the pictures differ column after column.
    int differing = 0;
    // The loops skip the frame and visit 148 columns, so more than 150 differing pixels means over
    // one a column on average.
    for (int x = 1; x < 149; ++x)
        for (int y = 1; y < 149; ++y) differing += none.pixel(x, y) != total.pixel(x, y);
    EXPECT_GT(differing, 150);
    // the engine keeps the settings' record, and no profile stays loaded
    EXPECT_EQ(plugin->colourEngine().blackGeneration(), plugin->state().blackGeneration());
    EXPECT_FALSE(plugin->colourEngine().profileLoaded());
}

// A dialog that the person closes with OK after changing the halftoning.
struct DialogThatAccepts final : WindowFactory {
    // Remembers the flag passed in, so the test can tell the two ways of opening the dialog apart.
    bool sizePage = false;
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel&) override { return nullptr; }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override { return std::nullopt; }
    // Acts as the person would: edits the state first, then accepts, so the change reaches the
    // store only if accept agrees.
    std::optional<bool> runSettingsDialog(SettingsDialogModel& model, bool size) override {
        sizePage = size;
        model.state().setScreenMode(3);
        return model.accept({"", 0, false, ""});
    }
};

TEST_F(Dialog, ChooseDataOpensTheDialogAndOkSavesTheBlock) {
    // without a display: false with the reason, nothing changed
    const std::vector<uint8_t> saved = *storedBlock();
    const DriverState::Bytes before = plugin->state().bytes();
    try {
        plugin->chooseData(VZ_CHOOSE_SETTINGS);
        ADD_FAILURE() << "the dialog opened without a display";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "no display: the printer settings dialog needs one");
    }
    EXPECT_EQ(plugin->state().bytes(), before);

    DialogThatAccepts dialog;
    // Shares the fixture's store, person and folders and differs in the window factory. The dialog
    // is declared before it, so it outlives the plug-in.
    Plugin withDialog(PluginServices{store, person, clock, spooler, dialog, folders});
    withDialog.initialize(0);
    person.answers = {MessageAnswer::No, MessageAnswer::Yes};  // the missing profile: stay, then go on
    EXPECT_FALSE(withDialog.chooseData(VZ_CHOOSE_SETTINGS));
    EXPECT_EQ(*storedBlock(), saved);
    EXPECT_TRUE(withDialog.chooseData(VZ_CHOOSE_SETTINGS_SIZE_PAGE));
    EXPECT_TRUE(dialog.sizePage);
    EXPECT_EQ((*storedBlock())[VZ_DS_SCREEN_MODE], 3);
}

}  // namespace
}  // namespace vz
