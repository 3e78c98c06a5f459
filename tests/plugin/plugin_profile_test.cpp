#include <fstream>

#include "platform/ini_file.h"
#include "plugin/plugin_fixture.h"

namespace vz {
namespace {

using test::PluginFixture;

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

    EXPECT_TRUE(plugin->setDatatype(21, "4"));
    EXPECT_EQ(plugin->state().gma().desc, "Pleasant");
    EXPECT_EQ(plugin->state().gma().method, 1);
    EXPECT_TRUE(plugin->setDatatype(21, "2"));
    EXPECT_EQ(plugin->state().gma().desc, "Default");

    EXPECT_TRUE(plugin->chooseData(25));
    EXPECT_EQ(plugin->state().gma().desc, "House");
    EXPECT_DOUBLE_EQ(plugin->state().gma().global[1], 0.7);
    EXPECT_FALSE(plugin->chooseData(7));

    plugin->freeProfile();
    EXPECT_FALSE(plugin->colourEngine().profileLoaded());
}

TEST_F(PluginProfile, InitializeNotesTheProfileLoaderInThePrivateCache) {
    IniFile log(dir / "cache" / "KESTRAWYNLOG.INI");
    EXPECT_EQ(log.readString("ADDRESS", "@GMA_LOAD_PROFILE", ""), "5678ABCD");
}

}  // namespace
}  // namespace vz
