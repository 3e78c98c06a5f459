// The rows of the exact-ink input mode and the carry of L*a*b* rows.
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

TEST_F(InputModeRows, LabRowsCarryTheRemainderBetweenNodes) {
    ASSERT_FALSE(job().prepare(4, 1, 8, 1, VZ_INPUT_LAB, "lab"));
    const ColourLookupTable& table = job().lookupTable();
    auto node = [&](int i, int j, int k) { return int(table.plane(0)[i * 4225 + j * 65 + k]); };
    ASSERT_NE(node(40, 32, 32), node(41, 32, 32));
    // L* channel 162 lies half way between nodes 40 and 41 (160, 164): the pixels
    // alternate between them; a* and b* 128 stay on node 32.
    const uint8_t L[4] = {162, 162, 162, 162}, ab[4] = {128, 128, 128, 128}, spare[4] = {};
    job().printRow(L, ab, ab, spare, 4, -1);
    EXPECT_EQ(ink(0, 0), node(40, 32, 32));
    EXPECT_EQ(ink(0, 1), node(41, 32, 32));
    EXPECT_EQ(ink(0, 2), node(40, 32, 32));
    EXPECT_EQ(ink(0, 3), node(41, 32, 32));
}

}  // namespace
}  // namespace vz
