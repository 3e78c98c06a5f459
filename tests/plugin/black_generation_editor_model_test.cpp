#include "plugin/black_generation_editor_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace vz {
namespace {

std::filesystem::path sampleProfile() {
    const char* build = std::getenv("VZ_BUILD_DIR");
    return std::filesystem::path(build ? build : ".") / "bin/Profiles/VEZEZU_SOL_CMYK_NORMAL.icc";
}

// Begin, Smoothing, TransitionEnd, Effect, InkLimit, Mode
constexpr BlackGenerationSettings kCustom{0.25, 0.3, 0.9, 0.8, 700, 0};

TEST(BlackGenerationEditor, PresetsKeepTheInkLimitAndCancelRestoresEverything) {
    ColourEngine engine{std::filesystem::path("/nonexistent")};
    engine.blackGeneration() = kCustom;
    BlackGenerationEditorModel editor(engine);
    EXPECT_EQ(editor.choice(), 0);
    ASSERT_EQ(BlackGenerationEditorModel::choices()[5], "Total BG (all CMY, no K)");
    editor.choose(5);
    const BlackGenerationSettings& s = engine.blackGeneration();
    EXPECT_EQ(s.begin, 0.0);
    EXPECT_EQ(s.transitionEnd, 0.0);
    EXPECT_EQ(s.smoothing, 0.5);
    EXPECT_EQ(s.effect, 1.0);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.inkLimit, 700);
    EXPECT_TRUE(SettingsEqual(s, blackGenerationPresets()[4].settings));  // limit 1020 there
    // typing clears the combo; the percentage is stored in 1/255 of an ink
    editor.edit(0.1, 0.6, 0.5, 0.9, 400.0);
    EXPECT_EQ(editor.choice(), BlackGenerationEditorModel::kNoChoice);
    EXPECT_EQ(s.inkLimit, 1020);
    EXPECT_FALSE(SettingsEqual(s, blackGenerationPresets()[4].settings));
    editor.edit(0.1, 0.6, 0.5, 0.9, 100.0);
    EXPECT_EQ(s.inkLimit, 255);
    EXPECT_NEAR(inkCoveragePercent(255), 100.0, 1e-9);
    // "Current Settings" is the copy taken at opening, without its ink limit
    editor.choose(0);
    EXPECT_TRUE(SettingsEqual(s, kCustom));
    EXPECT_EQ(s.inkLimit, 255);
    editor.choose(1);
    editor.restore();
    EXPECT_EQ(engine.blackGeneration(), kCustom);
}

TEST(BlackGenerationEditor, PlotAndThumbnailFollowTheEngine) {
    ColourEngine engine{std::filesystem::path("/nonexistent")};
    engine.LoadProfile(sampleProfile().string(), false, 0.0);
    BlackGenerationEditorModel editor(engine);
    editor.choose(1);  // Standard Mode: black ink alone up to 0.4, all CMY from 0.7
    RgbImage plot = editor.plot();
    ASSERT_EQ(plot.width, 256);
    EXPECT_EQ(plot.pixel(50, 40), (std::array<uint8_t, 3>{230, 255, 255}));
    EXPECT_EQ(plot.pixel(240, 60), (std::array<uint8_t, 3>{255, 255, 230}));
    EXPECT_EQ(plot.pixel(150, 60), (std::array<uint8_t, 3>{255, 255, 255}));
    // In the blue range the black stays black ink: its line runs on the diagonal.
    EXPECT_EQ(plot.pixel(60, 60), (std::array<uint8_t, 3>{0, 0, 0}));
    // Past the transition the black became C, M and Y: their lines rise off the
    // bottom, and the black line lies on the bottom (no black ink left).
    int inkPixelsAbove = 0;
    for (int y = 0; y < 250; ++y)
        if (plot.pixel(220, y) == std::array<uint8_t, 3>{0, 128, 255}) ++inkPixelsAbove;
    EXPECT_GT(inkPixelsAbove, 0);
    EXPECT_EQ(plot.pixel(230, 255), (std::array<uint8_t, 3>{0, 0, 0}));

    editor.choose(2);  // No BG: black all the way, no C, M or Y
    plot = editor.plot();
    EXPECT_EQ(plot.pixel(200, 200), (std::array<uint8_t, 3>{0, 0, 0}));
    for (int y = 0; y < 250; ++y) EXPECT_NE(plot.pixel(220, y), (std::array<uint8_t, 3>{0, 128, 255})) << y;

    RgbImage thumb = DrawBlackGenerationThumbnail(engine, 100, 60);
    ASSERT_EQ(thumb.width, 100);
    ASSERT_EQ(thumb.height, 60);
    EXPECT_EQ(thumb.pixel(0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(thumb.pixel(15, 3), (std::array<uint8_t, 3>{192, 192, 192}));
    EXPECT_EQ(thumb.pixel(50, 3), (std::array<uint8_t, 3>{164, 164, 164}));
    // the engine's reset curve ends on the right edge; the frame stays whole
    engine.blackGeneration().reset();
    thumb = DrawBlackGenerationThumbnail(engine, 100, 60);
    for (int y = 0; y < 60; ++y) EXPECT_EQ(thumb.pixel(99, y), (std::array<uint8_t, 3>{0, 0, 0})) << y;
    EXPECT_EQ(BlackGenerationEditorModel::pointerText(0, 255), "Black Channel Value: 100.00%  Ink Value: 0.00%");
}

}  // namespace
}  // namespace vz
