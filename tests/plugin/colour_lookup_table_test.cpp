// The job's lookup table built on several threads: node for node the table one
// thread builds, with the progress shown in node order, and an abort seen.
#include "plugin/colour_lookup_table.h"

#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colour/colour_engine.h"
#include "platform/ini_file.h"
#include "plugin/plugin_fixture.h"
#include "support/temp_folder.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {
namespace {

std::filesystem::path sampleProfile() {
    const char* build = std::getenv("VZ_BUILD_DIR");
    return std::filesystem::path(build ? build : ".") / "bin/Profiles/VEZEZU_SOL_CMYK_NORMAL.icc";
}

struct Built {
    std::vector<uint8_t> nodes;  // every plane
    std::vector<int> tiles;      // progress tiles in the order drawn
};

// `profile` empty: the simple separation. The profile's perceptual record maps
// the colours, so the mapping's lazily built parts are used from every thread.
Built build(int32_t inputMode, unsigned cores, const std::filesystem::path& profile, bool abort = false) {
    test::TempFolder dir;
    test::RecordingInteraction ui;
    ColourEngine engine{dir.path()};
    DriverState settings;
    GmaRecord gma;
    if (!profile.empty()) engine.mapper().ReadGmaSection(gma, "GAM_0", IniFile(profile));
    settings.setDefaults(BlackGenerationSettings(), gma);
    settings.setProfileName(profile.string());
    JobSwitches switches;
    switches.disableLutCache = true;
    switches.abortRequested = abort;
    ColourLookupTable table;
    LookupTableContext context{engine, settings, switches, ui, dir.path(), dir.path(), cores};
    table.buildOrLoad(inputMode, 4, context);
    return {std::vector<uint8_t>(table.plane(0), table.plane(0) + 4 * std::size_t(kLookupNodes)), ui.tiles};
}

TEST(ColourLookupTable, BuiltOnSeveralThreadsItIsTheTableOfOneThread) {
    if (!std::filesystem::exists(sampleProfile())) GTEST_SKIP() << "the sample profiles are not built";
    std::vector<int> everyTile(65);  // one for every 4291 nodes
    std::iota(everyTile.begin(), everyTile.end(), 0);
    for (const std::filesystem::path& profile : {sampleProfile(), std::filesystem::path()})
        for (int32_t mode : {int32_t(VZ_INPUT_RGB), int32_t(VZ_INPUT_LAB)}) {
            SCOPED_TRACE(profile.string() + " input mode " + std::to_string(mode));
            const Built one = build(mode, 1, profile), several = build(mode, 5, profile);
            EXPECT_TRUE(one.nodes == several.nodes);
            EXPECT_NE(one.nodes, std::vector<uint8_t>(one.nodes.size(), one.nodes[0]));
            EXPECT_EQ(one.tiles, everyTile);
            EXPECT_EQ(several.tiles, everyTile);
        }
}

TEST(ColourLookupTable, AnAbortStopsTheBuildOnOneThreadOrSeveral) {
    if (!std::filesystem::exists(sampleProfile())) GTEST_SKIP() << "the sample profiles are not built";
    for (unsigned cores : {1u, 5u}) EXPECT_THROW(build(VZ_INPUT_RGB, cores, sampleProfile(), true), JobAborted);
}

}  // namespace
}  // namespace vz
