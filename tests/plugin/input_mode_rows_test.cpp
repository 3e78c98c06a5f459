// The rows of the exact-ink input mode, and L*a*b* rows interpolated in the table.
#include <cstdlib>

#include "platform/bitmap.h"
#include "plugin/plugin_fixture.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {
namespace {

struct InputModeRows : test::PluginFixture {
    void SetUp() override {
        plugin->initialize(0);
        plugin->state().setOutputFile((dir / "job.prn").string());
    }
    PrintJob& job() { return plugin->job(); }
    int ink(int plane, int x) { return job().inkRows().inkRow(plane)[x]; }
};

TEST_F(InputModeRows, ExactInksAreLaidAsTheyAreWithNoBlackMovedOrLimited) {
    ASSERT_FALSE(job().prepare(2, 1, 4, 1, VZ_INPUT_DIRECT_INKS, "inks"));
    EXPECT_FALSE(job().lookupTable().built());
    // Black generation that would move half of a 50 % black into C, M, Y, and an
    // ink limit of 100 %: neither touches exact inks.
    BlackGenerationSettings& bg = plugin->colourEngine().blackGeneration();
    bg.begin = 0, bg.smoothing = 0.5, bg.transitionEnd = 1.0, bg.effect = 1.0, bg.inkLimit = 255;
    // Pixel 0: C, M, Y 30 %, K 50 %; pixel 1: all four full.
    const uint8_t kcm[6] = {128, 77, 77, 255, 255, 255}, yExtras[6] = {77, 10, 20, 255, 0, 0};
    EXPECT_FALSE(job().printRow(kcm, yExtras, nullptr, nullptr, 2, -1));
    EXPECT_EQ(ink(0, 0), 255 - 128);
    EXPECT_EQ(ink(1, 0), 255 - 77);
    EXPECT_EQ(ink(2, 0), 255 - 77);
    EXPECT_EQ(ink(3, 0), 255 - 77);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(ink(p, 1), 0) << p;
    // A bitmap has one byte per channel and cannot carry exact inks: the job fails.
    Bitmap picture(4, 4, 24);
    EXPECT_TRUE(plugin->ripBitmap(picture.raw(), VZ_INPUT_DIRECT_INKS, 72, 72, true, "inks", "inks"));
    EXPECT_TRUE(spooler.documents.empty());
}

TEST_F(InputModeRows, LabRowsAreInterpolatedBetweenNodes) {
    ASSERT_FALSE(job().prepare(5, 1, 10, 1, VZ_INPUT_LAB, "lab"));
    const ColourLookupTable& table = job().lookupTable();
    auto node = [&](int i, int j, int k) { return int(table.plane(0)[i * 4225 + j * 65 + k]); };
    const int dark = node(40, 32, 32), light = node(41, 32, 32);
    ASSERT_GE(std::abs(dark - light), 4);
    // L* channel 160 is node 40, 161 a quarter, 162 half way to node 41 (164); a*
    // one past its node 32 takes a quarter of the next node on that axis too. L*
    // 255 (node 64, white) reads no further node.
    const uint8_t L[5] = {160, 161, 162, 162, 255}, a[5] = {128, 128, 128, 129, 128}, b[5] = {128, 128, 128, 128, 128};
    const uint8_t spare[5] = {};
    job().printRow(L, a, b, spare, 5, -1);
    EXPECT_EQ(ink(0, 0), dark);
    EXPECT_EQ(ink(0, 1), (3 * dark + light + 2) / 4);
    EXPECT_EQ(ink(0, 2), (2 * dark + 2 * light + 2) / 4);
    // Distances 2 (L*) and 1 (a*): the tetrahedron through (41, 32, 32) and (41, 33, 32).
    EXPECT_EQ(ink(0, 3), (2 * dark + light + node(41, 33, 32) + 2) / 4);
    EXPECT_EQ(ink(0, 4), node(64, 32, 32));
}

}  // namespace
}  // namespace vz
