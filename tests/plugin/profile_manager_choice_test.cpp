// Choose_Plugin_Data 24: the profile manager's choice applied whole, no choice
// changing nothing, and what the manager is given to work on.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "colour/device_lut.h"
#include "plugin_fixture.h"
#include "vezezu_do/vezezu_do.h"

namespace vz::test {
namespace {

// A manager that answers with a prepared choice and keeps what it was given.
struct ChoosingWindows final : WindowFactory {
    // What `selectProfile` returns; left empty, it stands for a manager closed without a choice.
    std::optional<std::string> answer;
    ProfileManagerSetup setup;
    std::string profileName, printerCategory;
    int opened = 0;
    std::optional<std::string> pathsTyped;  // the profile folder typed in "Set Paths"
    // Keeps its default value unless `pathsTyped` is set, so only the "Set Paths" test can read
    // anything from it.
    ProfileManagerSetup setupAfter;
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel&) override { return nullptr; }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override { return std::nullopt; }
    std::optional<std::string> selectProfile(const ProfileManagerSetup& s, std::string_view name,
                                             std::string_view category, ColourEngine&, FolderSettings& folders,
                                             const std::function<ProfileManagerSetup()>& setupAfterPaths) override {
        ++opened;
        // Copied into members because the setup arrives by reference and the names as views, while
        // the tests look at them after the call has ended.
        setup = s, profileName = name, printerCategory = category;
        if (pathsTyped) {
            // "Set Paths" as the person would use it: a folder typed, then the new setup.
            folders.store("ProfileDir", *pathsTyped);
            // Asked for only after the store above, so that the new setup can take in the typed
            // folder.
            setupAfter = setupAfterPaths();
        }
        return answer;
    }
};

struct ManagerChoice : ::testing::Test {
    // Declared first because the store, `folders` and `host` take their paths from it; it is also
    // destroyed last, after the plugin.
    TempFolder dir;
    FileSettingsStore store{dir / "config"};
    RecordingInteraction ui;
    FakeClock clock;
    RecordingSpooler spooler;
    ChoosingWindows windows;
    Folders folders{dir / "host", dir / "cache", dir / "tmp", dir / "bin"};
    // Declared after the services it is built from, so it is destroyed before them.
    std::unique_ptr<Plugin> plugin;
    std::filesystem::path host = dir / "host" / "Profiles";

    // The variable is set before the plugin exists, which puts the user's profile folder inside
    // `dir`, at data/vezezu-do/Profiles.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        std::filesystem::create_directories(host);
        plugin = std::make_unique<Plugin>(PluginServices{store, ui, clock, spooler, windows, folders});
        plugin->initialize(0);
        // Plain text in sections. The unnamed stream closes at the end of the statement, so the
        // file is complete before a test reads it.
        std::ofstream(host / "Six.icc") << "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\n"
                                           "INK_Set=CMYK_OrGr\nOutput_Catagory=HIRES\n[PrintedSettings]\n"
                                           "XResolution=720\nUCR_MaxInk=700\nInkset=1\n[GAM_0]\nDESC=six\n";
        DeviceLut().write(host / "Six.LUT");
        // It has the extension of a profile but none of the sections Six.icc has, for the choice
        // that must be refused.
        std::ofstream(host / "Notes.icc") << "[Profile Info]\nProfile_Desc=not a profile\n";
    }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
};

TEST_F(ManagerChoice, TheChosenProfileIsAppliedWhole) {
    store.writeString(kProfileServiceKey, "WebUpdate", "https://profiles.example/");
    plugin->state().setProfileName("Four");
    // Starts at 0 because Six.icc says `Inkset=1`; the 1 expected below can then only come from
    // applying the profile.
    plugin->state().setInkSet(0);
    windows.answer = (host / "Six.icc").string();
    EXPECT_TRUE(plugin->chooseData(VZ_CHOOSE_PROFILE_MANAGER));
    EXPECT_EQ(windows.profileName, "Four");
    EXPECT_EQ(windows.printerCategory, "VEZEZU_SOL");
    EXPECT_EQ(windows.setup.webUpdateAddress, "https://profiles.example/");
    EXPECT_EQ(windows.setup.userFolder, dir / "data" / "vezezu-do" / "Profiles");
    EXPECT_EQ(windows.setup.folders.front(), dir / "data" / "vezezu-do" / "Profiles");
    EXPECT_EQ(windows.setup.compilerFolders.front(), dir / "bin");
    // The state takes the full path the manager returned, not the bare file name.
    EXPECT_EQ(plugin->state().profileName(), (host / "Six.icc").string());
    EXPECT_EQ(plugin->state().inkSet(), 1);
    EXPECT_EQ(plugin->state().blackGeneration().inkLimit, 700);
    EXPECT_EQ(plugin->state().gma().desc, "six");
}

TEST_F(ManagerChoice, SetPathsStoresTheFolderAndShowsItsProfiles) {
    const std::filesystem::path more = dir / "more";
    windows.pathsTyped = more.string();
    // Closing without a choice makes `chooseData` return false, yet the folder typed before that
    // stays stored.
    windows.answer = std::nullopt;
    EXPECT_FALSE(plugin->chooseData(VZ_CHOOSE_PROFILE_MANAGER));
    // Counts the folder with or without a trailing slash; an expected count of 1 also rules out
    // its being listed twice.
    auto shows = [&](const ProfileManagerSetup& setup) {
        return std::count_if(setup.folders.begin(), setup.folders.end(), [&](const std::filesystem::path& f) {
            return f.lexically_normal() == (more / "").lexically_normal() || f == more;
        });
    };
    EXPECT_EQ(shows(windows.setup), 0);
    EXPECT_EQ(shows(windows.setupAfter), 1);
    // The test itself never creates this folder, so it must have come into being during the call.
    EXPECT_TRUE(std::filesystem::is_directory(more));
    EXPECT_EQ(FolderSettings(store, folders).profileFolder(), more.string() + "/");
}

TEST_F(ManagerChoice, NoChoiceOrAnUnusableOneChangesNothing) {
    plugin->state().setProfileName("Four");
    // The whole state is compared, so a profile applied in part before the exception would show up
    // as well.
    const DriverState::Bytes before = plugin->state().bytes();
    windows.answer = std::nullopt;
    EXPECT_FALSE(plugin->chooseData(VZ_CHOOSE_PROFILE_MANAGER));
    EXPECT_EQ(plugin->state().bytes(), before);
    windows.answer = (host / "Notes.icc").string();
    EXPECT_THROW(plugin->chooseData(VZ_CHOOSE_PROFILE_MANAGER), std::runtime_error);
    EXPECT_EQ(plugin->state().bytes(), before);
    // Both calls reached the manager, so the unusable file was turned down after it was chosen.
    EXPECT_EQ(windows.opened, 2);

    HeadlessWindowFactory headless;
    Plugin withoutDisplay({store, ui, clock, spooler, headless, folders});
    withoutDisplay.initialize(0);
    // Taken from this second plugin, whose state is separate from that of the fixture's plugin.
    const DriverState::Bytes headlessBefore = withoutDisplay.state().bytes();
    EXPECT_FALSE(withoutDisplay.chooseData(VZ_CHOOSE_PROFILE_MANAGER));
    EXPECT_EQ(withoutDisplay.state().bytes(), headlessBefore);
}

}  // namespace
}  // namespace vz::test
