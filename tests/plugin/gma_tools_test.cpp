// The gamut-mapping tools as the host reaches them: the picture for the soft
// proof, the soft-proof window (code 11) with Accept and Cancel, the two bitmaps
// of Get_GMA_Data, and the host action callback.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "gma/soft_proof_picture.h"
#include "platform/ini_file.h"
#include "platform/bitmap.h"
#include "plugin/plugin_fixture.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {
namespace {

// The soft-proof window as a test answers it.
struct ScriptedWindows final : WindowFactory {
    // Returns true for Accept and false for Cancel. Left unset, it stands for a window that could
    // not be shown, which runGmaPreview reports as nullopt; shown counts the request in either
    // case.
    std::function<std::optional<bool>(GmaPreviewSession&)> preview;
    int shown = 0;
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel&) override { return nullptr; }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override { return std::nullopt; }
    std::optional<bool> runGmaPreview(GmaPreviewSession& session) override {
        ++shown;
        return preview ? preview(session) : std::nullopt;
    }
};

// The declaration order matters: plugin is built from the members above it, and tools is a
// reference obtained from plugin.
struct GmaToolsTest : ::testing::Test {
    test::TempFolder dir;
    FileSettingsStore store{dir / "config"};
    test::RecordingInteraction ui;
    test::FakeClock clock;
    RecordingSpooler spooler;
    ScriptedWindows windows;
    Plugin plugin{{store, ui, clock, spooler, windows, Folders{dir / "host", dir / "cache", dir / "tmp"}}};
    GmaTools& tools = plugin.gmaTools();

    void SetUp() override {
        // Keeps the monitor settings inside the test's temporary folder, and is set before the
        // plugin initializes.
        tools.useMonitorFile(dir / "config" / "Kestrawyn" / "Monitors.ini");
        plugin.initialize(0);
    }
    static Bitmap grey(int32_t w, int32_t h) {
        Bitmap b(w, h, 24);
        fillBitmap(b.raw(), {128, 128, 128, 0});
        return b;
    }
};

// Type 2 asks for the soft proof and needs a picture; type 1 needs a loaded profile. The types 0,
// 3 and -1 give a bitmap that tests false even after the profile is loaded.
TEST_F(GmaToolsTest, NothingToGiveBeforeAPictureOrAProfile) {
    EXPECT_FALSE(tools.gmaData(2, 0, 0));  // no soft proof yet
    EXPECT_FALSE(tools.gmaData(1, 100, 100));  // no profile loaded yet
    plugin.loadProfile();
    EXPECT_TRUE(tools.gmaData(1, 100, 80));
    for (int32_t type : {0, 3, -1}) EXPECT_FALSE(tools.gmaData(type, 100, 100)) << type;
}

TEST_F(GmaToolsTest, PicturesAreStoredFittedAndRenderedAtAnySize) {
    // The longer side is limited to 320 and the other follows in proportion: 1000 x 500 becomes
    // 320 x 160, and 90 x 700 gives 90 * 320 / 700 = 41.1, stored as 41. A picture that already
    // fits, such as 200 x 100, is not enlarged.
    struct Case {
        int32_t w, h, storedW, storedH;
    } cases[] = {{1000, 500, 320, 160}, {200, 100, 200, 100}, {90, 700, 41, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        Bitmap picture = grey(c.w, c.h);
        tools.setPreview(picture.raw());
        EXPECT_EQ(plugin.colourEngine().softProof().width(), c.storedW);
        EXPECT_EQ(plugin.colourEngine().softProof().height(), c.storedH);
        Bitmap stored = tools.gmaData(2, 0, 0);
        EXPECT_EQ(stored.width(), c.storedW);
        EXPECT_EQ(stored.height(), c.storedH);
        // A size of 0 means the stored size, decided for each axis separately: the width becomes
        // 33 while the height stays, without keeping the proportions.
        Bitmap wide = tools.gmaData(2, 33, 0);
        EXPECT_EQ(wide.width(), 33);
        EXPECT_EQ(wide.height(), c.storedH);
    }
    Bitmap empty(0, 10, 24);
    // A picture with no width clears the stored one, so the picture of the last case must not come
    // back from gmaData.
    tools.setPreview(empty.raw());
    EXPECT_TRUE(plugin.colourEngine().softProof().empty());
    EXPECT_FALSE(tools.gmaData(2, 0, 0));
}

TEST_F(GmaToolsTest, TheRenderMapsWithTheSettingsBlocksRecord) {
    Bitmap picture = softProofTestPicture();
    tools.setPreview(picture.raw());
    GmaRecord off = plugin.state().gma();
    off.method = 2;  // the soft proof without the mapping
    plugin.state().setGma(off);
    Bitmap unmapped = tools.gmaData(2, 0, 0);
    // gmaData hands the block's record to the engine before rendering. Changing the block is
    // therefore enough to change the next proof, with no separate call to the engine.
    EXPECT_EQ(plugin.colourEngine().workingGma(), off);
    GmaRecord on = off;
    on.method = 0;
    plugin.state().setGma(on);
    Bitmap mapped = tools.gmaData(2, 0, 0);
    EXPECT_EQ(plugin.colourEngine().workingGma(), on);
    // Full red lies far outside the printer gamut the engine holds without a
    // profile, so mapping moves it.
    EXPECT_NE(pixelAt(mapped.raw(), 70, 10), pixelAt(unmapped.raw(), 70, 10));
}

// No preview function is set, so runGmaPreview answers nullopt and chooseData throws. The picture
// and the page size are prepared before that point and remain; the settings block must stay byte
// for byte the same.
TEST_F(GmaToolsTest, WithoutAWindowTheTestPictureIsMadeAndNothingChanges) {
    plugin.state().setMediaWidth(1220);
    plugin.state().setMediaLength(3000.4f);
    const DriverState::Bytes before = plugin.state().bytes();
    // The window was asked for and none could be shown: the call fails with the reason.
    EXPECT_THROW(plugin.chooseData(VZ_CHOOSE_GMA_TOOLS), Error);
    EXPECT_EQ(windows.shown, 1);
    // The test picture has 4 patches across and 16 down, each 20 pixels square. At 80 x 320 it
    // just fits the stored size and is not scaled.
    EXPECT_EQ(plugin.colourEngine().softProof().width(), 80);
    EXPECT_EQ(plugin.colourEngine().softProof().height(), 320);
    // The page size is the block's media size times 1000, as an integer: 3000.4 becomes 3000400.
    EXPECT_EQ(tools.pageWidth(), 1220000);
    EXPECT_EQ(tools.pageHeight(), 3000400);
    EXPECT_TRUE(plugin.state().bytes() == before);
}

TEST_F(GmaToolsTest, AcceptTakesTheWindowsRecordAndCancelLeavesTheBlock) {
    GmaRecord start = plugin.state().gma();
    start.desc = "from the block";
    plugin.state().setGma(start);
    // Cancel goes first because it leaves the block at start. After Accept the block holds the
    // edited record, and the check of s.initial would fail in a following round.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "Accept" : "Cancel");
        const DriverState::Bytes before = plugin.state().bytes();
        GmaRecord chosen;
        windows.preview = [&](GmaPreviewSession& s) {
            EXPECT_EQ(s.initial, start);
            EXPECT_FALSE(s.engine.softProof().empty());
            chosen = s.initial;
            chosen.desc = "edited";
            chosen.global[3] = 0.7;
            // The window's edits go straight into the engine, both the mapping record and the
            // black generation. The returned answer decides whether chooseData copies them into
            // the block.
            s.engine.SetWorkingGma(chosen);
            s.engine.blackGeneration().inkLimit = 800;
            return accept;
        };
        EXPECT_EQ(plugin.chooseData(VZ_CHOOSE_GMA_TOOLS), accept);
        if (accept) {
            EXPECT_EQ(plugin.state().gma(), chosen);
            EXPECT_EQ(plugin.state().blackGeneration().inkLimit, 800);
        } else {
            // Compares the whole block, so an edit that slips through into another field is
            // noticed too.
            EXPECT_TRUE(plugin.state().bytes() == before);
        }
    }
}

TEST_F(GmaToolsTest, HostActionPrintsTheSamplesOnlyOnceTheWindowWasOpened) {
    plugin.state().setOutputFile((dir / "samples.prn").string());
    Bitmap lab(8, 4, 24);
    // L* is scaled by 2.55 and truncated, so 50 is stored as 127; for a* and b* the byte 128 means
    // zero.
    fillBitmap(lab.raw(), {128, 128, uint8_t(50 * 2.55), 0});  // L* 50, a* 0, b* 0
    // The bitmap travels as an address in an integer, so lab has to stay alive during the call.
    // Sent before the window was opened, the request must not create a document.
    tools.hostAction(int32_t(HostAction::PrintBitmap), reinterpret_cast<intptr_t>(&lab.raw()), 100, 100);
    EXPECT_TRUE(spooler.documents.empty());

    GmaRecord kept = plugin.state().gma();
    windows.preview = [&](GmaPreviewSession& s) {
        // The same request as above, now sent from inside the open window, must give exactly one
        // finished document. Returning false afterwards does not take the print back.
        s.hostAction(int32_t(HostAction::PrintBitmap), reinterpret_cast<intptr_t>(&lab.raw()), 100, 100);
        s.hostAction(7, 0, 0, 0);  // not an action: nothing
        return false;
    };
    plugin.chooseData(VZ_CHOOSE_GMA_TOOLS);
    ASSERT_EQ(spooler.documents.size(), 1u);
    EXPECT_EQ(spooler.documents[0].documentName, "GMA Samples");
    EXPECT_TRUE(spooler.documents[0].ended);
    EXPECT_GT(spooler.documents[0].bytes.size(), 100u);
    EXPECT_EQ(plugin.state().gma(), kept);  // printed without the mapping, the switch put back
    // The profile was loaded again with the settings block's record.
    EXPECT_EQ(plugin.colourEngine().workingGma(), kept);
}

TEST_F(GmaToolsTest, TheMonitorFileSetsThePaletteLevelForTheNextPicture) {
    MonitorRecord quick;
    quick.paletteLevel = 300;
    tools.monitorFile().write(0, quick);
    // The new level is written to the file first; naming the same path again then makes the tools
    // take it up.
    tools.useMonitorFile(tools.monitorFile().path());
    EXPECT_EQ(tools.monitor().paletteLevel, 300);
    // The level in use stays at 500 although the monitor record already says 300.
    EXPECT_EQ(tools.paletteLevel(), 500);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

// The proof of the test picture with the sample profile: each patch shows
// exactly the engine's own conversion of its colour (the profile's mapping,
// then the print's colour on the monitor).
TEST_F(GmaToolsTest, TheProofIsTheEnginesOwnConversionOfEachPatch) {
    const char* build = std::getenv("VZ_BUILD_DIR");
    const std::filesystem::path profile =
        std::filesystem::path(build ? build : "build") / "bin" / "Profiles" / "VEZEZU_SOL_CMYK_NORMAL.icc";
    if (!std::filesystem::exists(profile)) GTEST_SKIP() << "the sample profiles are not built";
    plugin.state().setProfileName(profile.string());
    GmaRecord gma = plugin.state().gma();
    // Takes the mapping from the profile's own GAM_0 section. The record must then go back into
    // the block, since gmaData renders with the block's record.
    plugin.colourEngine().mapper().ReadGmaSection(gma, "GAM_0", IniFile(profile));
    plugin.state().setGma(gma);
    Bitmap picture = softProofTestPicture();
    tools.setPreview(picture.raw());
    // Has to come before the expected colours are computed: this call loads the profile into the
    // same engine that the loop below asks for them.
    Bitmap proof = tools.gmaData(2, 0, 0);
    ASSERT_EQ(proof.width(), 80);
    ColourEngine& engine = plugin.colourEngine();
    EXPECT_EQ(engine.profilePath(), profile.string());  // the proof loads the settings' profile
    for (int i = 0; i < 4; ++i)
        for (int row = 0; row < 16; ++row) {
            // Reads the centre of each patch, away from its edges. The last one, i = 3 and row =
            // 15, is at (70, 310).
            const PixelColour c = pixelAt(picture.raw(), 20 * i + 10, 20 * row + 10);
            Jab jab = engine.models().RgbToJab(c.red, c.green, c.blue);
            // The black correction and MapColour both change jab in place, so their order is part
            // of the expected result: correct first, then map, then convert for the monitor.
            engine.models().CorrectBlackChroma(jab);
            engine.mapper().MapColour(jab.j, jab.ac, jab.bc);
            const Rgb expected = engine.models().JabToProofRgb(jab);
            // Clamps before narrowing to a byte: 260 becomes 255, where a bare cast would wrap it
            // to 4.
            auto clip = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
            EXPECT_EQ(pixelAt(proof.raw(), 20 * i + 10, 20 * row + 10),
                      (PixelColour{clip(expected.r), clip(expected.g), clip(expected.b), 0}))
                << int(c.red) << "," << int(c.green) << "," << int(c.blue);
        }
}

}  // namespace
}  // namespace vz
