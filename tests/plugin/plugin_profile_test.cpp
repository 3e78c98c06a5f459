/*
 * Writes small text profiles into temporary folders and lets the plug-in find, load and apply
 * them. The first fixture names one profile directly and checks its intents and gamut record; the
 * second spreads profiles over three search folders and applies them by name or by closest match.
 * Success shows in the driver state, the colour engine and the profile check text; failure shows
 * as an exception whose text gives the reason. The plug-in is initialized before a profile name is
 * set, because initializing replaces the state.
 */
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "colour/device_lut.h"
#include "platform/folder_settings.h"
#include "vezezu_do/vezezu_do.h"

#include "platform/ini_file.h"
#include "plugin/plugin_fixture.h"

namespace vz {
namespace {

using test::PluginFixture;

// One profile with two GMA sections and one GAM section. Their DESC texts differ, so a test can
// tell from the description which section was taken.
struct PluginProfile : PluginFixture {
    void SetUp() override {
        std::filesystem::create_directories(dir / "host" / "Profiles");
        std::ofstream(dir / "host" / "Profiles" / "Vinyl.icc")
            << "[GMA_0]\nDESC=Default\nRI#=0\n[GMA_4]\nDESC=Pleasant\nRI#=4\nM#=1\n"
               "[GAM_0]\nDESC=House\nM#=1\nGMA=0.0000,0.7000,0.4400,0.5000,0.5000,0.3800,0\n";
        plugin->initialize(0x12345678ABCDull);
        plugin->state().setProfileName("Vinyl.icc");
    }
};

TEST_F(PluginProfile, IntentsAndTheDefaultRecordComeFromTheProfile) {
    EXPECT_EQ(plugin->state().gma().desc, "UNTITLED");  // the defaults' record
    plugin->loadProfile();
    EXPECT_TRUE(plugin->colourEngine().profileLoaded());
    EXPECT_FALSE(plugin->colourEngine().hasDeviceLut());
    EXPECT_EQ(plugin->colourEngine().workingGma().desc, "UNTITLED");  // the job's record, not GMA_0

    // The value is matched with RI#, so 4 takes the section GMA_4.
    EXPECT_TRUE(plugin->setDatatype(21, "4"));
    EXPECT_EQ(plugin->state().gma().desc, "Pleasant");
    EXPECT_EQ(plugin->state().gma().method, 1);
    // No section carries RI#=2, so the record falls back to GMA_0.
    EXPECT_TRUE(plugin->setDatatype(21, "2"));
    EXPECT_EQ(plugin->state().gma().desc, "Default");

    EXPECT_TRUE(plugin->chooseData(25));
    EXPECT_EQ(plugin->state().gma().desc, "House");
    // The second number of the GMA list, 0.7000, lands in global[1].
    EXPECT_DOUBLE_EQ(plugin->state().gma().global[1], 0.7);
    EXPECT_FALSE(plugin->chooseData(7));

    plugin->freeProfile();
    EXPECT_FALSE(plugin->colourEngine().profileLoaded());
}

// Profiles as a host chooses them by name: in the user's own folder, the
// "ProfileDir" folder and "Profiles" beside the host, applied whole.
struct ChosenProfile : PluginFixture {
    std::filesystem::path user = dir / "data" / "vezezu-do" / "Profiles";
    std::filesystem::path host = dir / "host" / "Profiles";
    std::filesystem::path setting = dir / "shared";

    // Only the X resolution is written, yet the tests expect the same number for Y as well. The
    // ink set appears twice, as a name under Search Info and as a number under PrintedSettings.
    static std::string profile(const char* inkSet, int number, int dpi, const char* mode, const char* gam) {
        return std::string("[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\nINK_Set=") + inkSet +
               "\nOutput_Catagory=" + mode + "\n[PrintedSettings]\nXResolution=" + std::to_string(dpi) +
               "\nUCR_X1=0.25\nUCR_MaxInk=765\nInkset=" + std::to_string(number) + "\n[GAM_0]\nDESC=" + gam + "\n";
    }
    // The user's folder is found through XDG_DATA_HOME, so it is pointed into the temporary
    // directory. Four.icc exists in both the user's and the host's folder to show which is
    // searched first.
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        for (const auto& f : {user, host, setting}) std::filesystem::create_directories(f);
        plugin->initialize(0);
        write(host / "Four.icc", profile("CMYK", 0, 720, "NORMAL", "four"));
        write(host / "Six.icc", profile("CMYK_OrGr", 1, 720, "NORMAL", "six"));
        write(user / "Mine.icc", profile("CMYK", 0, 720, "HIRES", "mine"));
        write(user / "Four.icc", profile("CMYK", 0, 720, "NORMAL", "the user's four"));
        write(setting / "Shared.icc", profile("CMYK", 0, 720, "NORMAL", "shared"));
        // Written directly rather than through write, so that no lookup table stands beside it.
        std::ofstream(host / "NoTable.icc") << profile("CMYK", 0, 720, "NORMAL", "no table");
        std::vector<uint8_t> icc(132, 0);
        // The mark "acsp" at byte 36 is what identifies an ICC profile header; the other bytes can
        // stay zero.
        std::memcpy(&icc[36], "acsp", 4);
        test::writeFileBytes(host / "Bought.icc", icc);
        std::ofstream(host / "Notes.icc") << "[Profile Info]\nProfile_Desc=not a profile\n";
        // Stored after initialize, so Shared is found only if the plug-in reads this setting when
        // it searches.
        FolderSettings(store, folders).store("ProfileDir", setting.string());
    }
    void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }
    // A profile with its device lookup table beside it.
    static void write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file) << text;
        // The table takes the profile's name with another extension: Six.icc gets Six.LUT.
        DeviceLut().write(std::filesystem::path(file).replace_extension(".LUT"));
    }
    // Turns the exception of a failed choice into its text, so an empty string means success. A
    // choice that returns false without throwing fails the test here.
    std::string choose(int32_t code) {
        try {
            EXPECT_TRUE(plugin->chooseData(code));
            return {};
        } catch (const std::runtime_error& e) {
            return e.what();
        }
    }
};

TEST_F(ChosenProfile, ANamedProfileIsAppliedWhole) {
    // The same 720 dpi gives 4 passes in NORMAL mode and 8 in HIRES, as Mine.icc shows.
    const struct {
        std::string name;
        std::filesystem::path file;
        int32_t inkSet, x, y, passes;
        const char* gma;
    } cases[] = {
        {"Six", host / "Six.icc", 1, 720, 720, 4, "six"},  // without ".icc"
        {"Mine.icc", user / "Mine.icc", 0, 720, 720, 8, "mine"},
        {"Four", user / "Four.icc", 0, 720, 720, 4, "the user's four"},  // the user's folder first
        {"Shared", setting / "Shared.icc", 0, 720, 720, 4, "shared"},    // the folder setting
        {(host / "Six").string(), host / "Six.icc", 1, 720, 720, 4, "six"},
    };
    for (const auto& c : cases) {
        // Ink set 3 and 100 dpi match none of the profiles, so the values checked below can only
        // come from the profile being applied.
        plugin->state().setInkSet(3);
        plugin->state().setResolutionX(100);
        plugin->state().setProfileName(c.name);
        EXPECT_EQ(choose(VZ_CHOOSE_APPLY_PROFILE), "") << c.name;
        // The name is replaced by the full path of the file found, whatever short form was asked
        // for.
        EXPECT_EQ(plugin->state().profileName(), c.file.string()) << c.name;
        EXPECT_EQ(plugin->state().inkSet(), c.inkSet) << c.name;
        EXPECT_EQ(plugin->state().resolutionX(), c.x) << c.name;
        EXPECT_EQ(plugin->state().resolutionY(), c.y) << c.name;
        EXPECT_EQ(plugin->state().passes(), c.passes) << c.name;
        EXPECT_EQ(plugin->state().gma().desc, c.gma) << c.name;
        EXPECT_EQ(plugin->state().blackGeneration().inkLimit, 765) << c.name;
        EXPECT_FLOAT_EQ(float(plugin->colourEngine().blackGeneration().begin), 0.25f) << c.name;
        EXPECT_EQ(plugin->getDatatype(VZ_DT_PROFILE_CHECK), "") << c.name;
    }
    // What contradicts the profile afterwards is told.
    plugin->state().setResolutionY(360);
    EXPECT_EQ(plugin->getDatatype(VZ_DT_PROFILE_CHECK), "Profile Resolution (720x720) does not match current: 720x360.");
    plugin->state().setInkSet(0);
    // The resolution still differs too, at 720x360, but the ink set is what gets reported. It is 0
    // now, against the 1 of Six.icc, the last case applied.
    EXPECT_EQ(plugin->getDatatype(VZ_DT_PROFILE_CHECK), "Profile is designed for a different Ink Set (CMYK_OrGr), not CMYK");
}

TEST_F(ChosenProfile, AProfileThatCannotBeReadChangesNothing) {
    // The last case gives a full path to a folder that does not exist. Six.icc does stand in the
    // host's folder, but a full path is not searched for by its file name.
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {"Nowhere", "profile not found: Nowhere (looked in "},
        {"", "no profile is named"},
        {"Bought", "is an ICC colour profile"},
        {"Notes", "is not a printing profile of this driver"},
        {"NoTable", "has no device lookup table"},
        {(dir / "elsewhere" / "Six.icc").string(), "profile not found: "},
    };
    for (const auto& c : cases) {
        plugin->state().setProfileName(c.name);
        // Taken after the name is set, so the comparison also shows that a failed choice leaves
        // the name as it was typed.
        DriverState::Bytes before = plugin->state().bytes();
        std::string reason = choose(VZ_CHOOSE_APPLY_PROFILE);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        EXPECT_EQ(plugin->state().bytes(), before) << c.name;
    }
}

TEST_F(ChosenProfile, TheClosestProfileOfTheInkSetIsAppliedOrNone) {
    plugin->state().setProfileName("");
    plugin->state().setInkSet(1);
    // Six.icc is the one profile with ink set number 1, so it must win although no name is given.
    EXPECT_EQ(choose(VZ_CHOOSE_APPLY_CLOSEST_PROFILE), "");
    EXPECT_EQ(plugin->state().profileName(), (host / "Six.icc").string());
    EXPECT_EQ(plugin->state().gma().desc, "six");
    EXPECT_EQ(plugin->state().passes(), 4);

    // No profile of this ink set: nothing is applied, and the reason says where it looked.
    plugin->state().setProfileName("");
    plugin->state().setInkSet(2);
    plugin->state().setResolutionX(720);
    std::string reason = choose(VZ_CHOOSE_APPLY_CLOSEST_PROFILE);
    EXPECT_NE(reason.find("no profile for ink set CMYK_LCLM at 720 x 720 dpi in " + user.string()), std::string::npos)
        << reason;
    EXPECT_EQ(plugin->state().profileName(), "");
    EXPECT_EQ(plugin->state().inkSet(), 2);
}

TEST_F(PluginProfile, InitializeNotesTheProfileLoaderInThePrivateCache) {
    IniFile log(dir / "cache" / "KESTRAWYNLOG.INI");
    // The low 32 bits of the address in hexadecimal: 0x12345678ABCD is noted as 5678ABCD.
    EXPECT_EQ(log.readString("ADDRESS", "@GMA_LOAD_PROFILE", ""), "5678ABCD");
}

}  // namespace
}  // namespace vz
