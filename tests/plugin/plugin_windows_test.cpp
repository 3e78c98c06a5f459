// The windows the host opens by number, with a window factory that plays the user.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plugin/plugin_fixture.h"
#include "plugin/settings_persistence.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {
namespace {

// Answers each window with `answer` after changing what the window edits.
class ScriptedWindows final : public WindowFactory {
public:
    // True stands for accepted, false for cancelled, and no value for a window that could not be
    // shown.
    std::optional<bool> answer;
    BlackGenerationSettings shown;
    bool profileLoaded = false;
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel&) override { return nullptr; }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override { return std::nullopt; }
    std::optional<bool> runBlackGenerationEditor(ColourEngine& engine) override {
        // Copied before the edit below, so a test can see what the editor was opened with.
        shown = engine.blackGeneration();
        profileLoaded = engine.profileLoaded();
        // Tests whether there is an answer, not whether it is true, so a cancelled editor has
        // changed the engine's record too. The plug-in has to keep that change out of the
        // settings.
        if (answer) engine.blackGeneration().begin = 0.3;
        return answer;
    }
    std::optional<bool> runPathsDialog(FolderSettings& folders) override {
        if (answer) folders.store("CacheDir", "");
        return answer;
    }
};

struct WindowsFixture : test::PluginFixture {
    // Declared before the plug-in that uses it, so it is built first and destroyed last.
    ScriptedWindows scripted;
    std::unique_ptr<Plugin> windowed =
        std::make_unique<Plugin>(PluginServices{store, ui, clock, spooler, scripted, folders});
    // Changes the state after initialize without saving it. The store still holds the defaults, so
    // a later match between store and state proves that a save took place.
    void SetUp() override {
        windowed->initialize(0);
        BlackGenerationSettings s = windowed->state().blackGeneration();
        s.begin = 0.1;
        s.inkLimit = 800;
        windowed->state().setBlackGeneration(s);
    }
    std::optional<std::vector<uint8_t>> stored() { return store.readBinary("\\software\\Kestrawyn", "Vezezu_DO"); }
};

TEST_F(WindowsFixture, BlackGenerationEditorAcceptedIsKeptAndStored) {
    const char* build = std::getenv("VZ_BUILD_DIR");
    // A profile from the build folder, or from the current one when VZ_BUILD_DIR is not set.
    windowed->state().setProfileName(std::string(build ? build : ".") + "/bin/Profiles/VEZEZU_SOL_CMYK_NORMAL.icc");
    scripted.answer = true;
    EXPECT_TRUE(windowed->chooseData(VZ_CHOOSE_BLACK_GENERATION));
    EXPECT_TRUE(scripted.profileLoaded);  // its curves are the profile's
    EXPECT_EQ(scripted.shown.begin, 0.1);  // the editor starts from the block's record
    EXPECT_EQ(windowed->state().blackGeneration().begin, 0.3);
    // The editor changed only begin, so the 800 from SetUp must survive the copy back.
    EXPECT_EQ(windowed->state().blackGeneration().inkLimit, 800);
    const auto block = stored();
    ASSERT_TRUE(block);
    EXPECT_TRUE(std::equal(block->begin(), block->end(), windowed->state().bytes().begin()));
    EXPECT_FALSE(windowed->colourEngine().profileLoaded());  // released after the editor
}

TEST_F(WindowsFixture, CancelledOrWithoutDisplayNothingChanges) {
    const DriverState::Bytes before = windowed->state().bytes();
    const auto storedBefore = stored();
    // The scripted editor still sets begin to 0.3 here, so the unchanged bytes below show that the
    // edit was dropped.
    scripted.answer = false;
    EXPECT_FALSE(windowed->chooseData(VZ_CHOOSE_BLACK_GENERATION));
    scripted.answer = std::nullopt;
    // A window that cannot be shown raises an error, which lets the host tell it from a cancel
    // that returns false.
    EXPECT_THROW(windowed->chooseData(VZ_CHOOSE_BLACK_GENERATION), Error);
    EXPECT_THROW(windowed->chooseData(VZ_CHOOSE_PATHS), Error);
    EXPECT_EQ(windowed->state().bytes(), before);
    EXPECT_EQ(stored(), storedBefore);
    // the headless factory has neither window
    EXPECT_THROW(plugin->chooseData(VZ_CHOOSE_BLACK_GENERATION), Error);
    EXPECT_THROW(plugin->chooseData(VZ_CHOOSE_PATHS), Error);
}

TEST_F(WindowsFixture, PathsDialogGivesItsAnswer) {
    scripted.answer = true;
    EXPECT_TRUE(windowed->chooseData(VZ_CHOOSE_PATHS));
    // The dialog writes through the folder settings it is given, so its change is in the store by
    // the time chooseData returns.
    EXPECT_EQ(store.readString("\\software\\Kestrawyn", "CacheDir"), "");
    scripted.answer = false;
    EXPECT_FALSE(windowed->chooseData(VZ_CHOOSE_PATHS));
}

}  // namespace
}  // namespace vz
