// The soft-proof window's arithmetic: the stored picture's size, the sliders and
// labels, the picked colour and its node, the patch grid, the prepared
// adjustments of a profile and the ".gma" files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "gma/gma_preview_model.h"
#include "gma/soft_proof_picture.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Checks the arithmetic behind the soft-proof window with small inputs whose results can be worked
// out by hand. A picture is first fitted into 320 by 320, and its pixels then serve as the colours
// a click picks. A picked colour leads to the nearest hue node of the engine's GmaRecord, and that
// node's params become slider positions and texts. The last tests look up adjustments stored in a
// profile and write and read a record as a file. Tests that use a ColourEngine change the record
// in its mapper directly, so a later call in the same test sees those values.
TEST(SoftProofPicture, FitsInto320By320KeepingTheAspect) {
    struct Case {
        int32_t w, h, fw, fh;
    } cases[] = {{1000, 500, 320, 160}, {200, 100, 200, 100}, {320, 320, 320, 320}, {321, 100, 320, 100},
                 {100, 1000, 32, 320},  {640, 480, 320, 240}, {5000, 1, 320, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        EXPECT_EQ(softProofFit(c.w, c.h), (PictureSize{c.fw, c.fh}));
    }
}

TEST(SoftProofPicture, BoxFilterWeighsByAreaAndKeepsAFittingPicture) {
    // The picture has 32 bits and a fourth byte of 77, while the result has 24 bits, so that byte
    // must read back as 0.
    Bitmap row(3, 1, 32);
    const uint8_t reds[] = {0, 90, 180};
    for (int32_t x = 0; x < 3; ++x) setPixel(row.raw(), x, 0, {reds[x], 30, 200, 77});
    // Three pixels shrink to two, so one target pixel covers 1.5 source pixels and the middle one
    // counts half for both.
    Bitmap two = boxScale(row.raw(), 2, 1);
    EXPECT_EQ(two.bitsPerPixel(), 24);
    EXPECT_EQ(pixelAt(two.raw(), 0, 0), (PixelColour{30, 30, 200, 0}));   // (0 + 90 / 2) / 1.5
    EXPECT_EQ(pixelAt(two.raw(), 1, 0), (PixelColour{150, 30, 200, 0}));  // (90 / 2 + 180) / 1.5

    // The test picture is 80 by 320 and already fits, so its pixels must come through unfiltered.
    // The steps of 7 and 3 only thin out the comparison.
    Bitmap test = softProofTestPicture();
    Bitmap same = fitForSoftProof(test.raw());
    ASSERT_EQ(same.width(), 80);
    ASSERT_EQ(same.height(), 320);
    for (int32_t y = 0; y < 320; y += 7)
        for (int32_t x = 0; x < 80; x += 3) EXPECT_EQ(pixelAt(same.raw(), x, y), pixelAt(test.raw(), x, y));
}

TEST(SoftProofPicture, TestPictureHas64OutlinedPatches) {
    Bitmap p = softProofTestPicture();
    ASSERT_EQ(p.width(), 80);
    ASSERT_EQ(p.height(), 320);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                // Red picks one of 4 columns, green and blue together one of 16 rows. For i 1, j
                // 2, k 3 the patch starts at x 20, y 220 and is filled with 85, 170, 255.
                const int32_t x = 20 * i, y = 20 * (4 * j + k);
                EXPECT_EQ(pixelAt(p.raw(), x + 10, y + 10),
                          (PixelColour{uint8_t(i * 85), uint8_t(j * 85), uint8_t(k * 85), 0}));
                EXPECT_EQ(pixelAt(p.raw(), x, y + 10), (PixelColour{}));
                EXPECT_EQ(pixelAt(p.raw(), x + 19, y + 19), (PixelColour{}));
            }
}

TEST(GmaPreviewModel, SlidersAndTheirLabels) {
    GmaRecord record;
    // The positions are global[1] to global[5] times 100. Slider n therefore belongs to global[n +
    // 1], which is why slider 1 writes global[2] below.
    EXPECT_EQ(loadGlobalSliders(record), (GlobalSliderPositions{85, 44, 50, 50, 38}));
    record.global[5] = 0;
    EXPECT_EQ(loadGlobalSliders(record)[4], 50);  // a gamma of 0 sits in the middle
    setGlobalSlider(record, 1, 37);
    EXPECT_DOUBLE_EQ(record.global[2], 0.37);

    // From 50 to 100 the label climbs by 1.5 per step. The same line gives 26.5 at position 1,
    // shown as 26, while position 0 counts as the middle.
    const std::pair<int, const char*> gamma[] = {{0, "100 %"}, {50, "100 %"}, {1, "26 %"}, {100, "175 %"}};
    for (auto [position, label] : gamma) EXPECT_EQ(gammaLabel(position), label) << position;
    EXPECT_EQ(percentLabel(85), "85 %");
    EXPECT_EQ(hundredthsLabel(-0.5), "-0.50");

    // The beep marks a step cut off at an end of the range: 2 - 4 stops at 0 and 98 + 4 stops at
    // 100.
    struct Nudge {
        int position, step;
        bool more;
        int result;
        bool beep;
    } nudges[] = {{2, 4, false, 0, true}, {98, 4, true, 100, true}, {50, 4, false, 46, false}, {0, 10, true, 10, false}};
    for (const Nudge& n : nudges) {
        Nudged r = nudgeSlider(n.position, n.step, n.more);
        EXPECT_EQ(r.position, n.result) << n.position;
        EXPECT_EQ(r.beep, n.beep) << n.position;
    }
    EXPECT_EQ(hueShiftArrow(98, 5), 100);
    EXPECT_EQ(hueShiftArrow(-97, -5), -100);
    EXPECT_EQ(hueShiftArrow(10, -5), 5);
}

TEST(GmaPreviewModel, SampleFilesCountUpToTheFirstFreeName) {
    test::TempFolder dir;
    EXPECT_EQ(nextSampleFileName(dir.path()), dir / "GMW0001.GMW");
    // The gap at 3 must be found although 4 is taken, so counting the files or going on from the
    // highest number would fail. The temporary stream closes at the end of the statement, so the
    // file exists before the next call.
    for (const char* taken : {"GMW0001.GMW", "GMW0002.GMW", "GMW0004.GMW"}) std::ofstream(dir / taken) << "x";
    EXPECT_EQ(nextSampleFileName(dir.path()), dir / "GMW0003.GMW");
}

TEST(GmaPreviewModel, TextsOfTheWindow) {
    GmaRecord record;
    record.intent = 1;
    EXPECT_EQ(intentStatus(record), "Intent: 1 Accurate");
    record.intent = 7;
    EXPECT_EQ(intentStatus(record), "Intent: 7 ");

    EXPECT_EQ(numberedDescription("UNTITLED", 0), "UNTITLED [0]");
    EXPECT_EQ(numberedDescription("UNTITLED [0]", 1), "UNTITLED [1]");
    // An existing number is replaced together with whatever follows it, so " old" is lost too.
    EXPECT_EQ(numberedDescription("Photo [3] old", 2), "Photo [2]");
    EXPECT_EQ(numberedDescription(std::string(40, 'x'), 12), std::string(40, 'x'));
    // The result is cut to 40 characters, even in the middle of the number: 37 letters leave room
    // for " [1".
    EXPECT_EQ(numberedDescription(std::string(37, 'x'), 12), std::string(37, 'x') + " [1");

    EXPECT_EQ(hueStripHint(record, 1), "Hue: Red (27 Deg)");
    // A slider position is half a degree. -15 is -7.5 degrees, and the fraction is cut towards
    // zero.
    EXPECT_EQ(gradientMarkerText(-15), "-7 Deg.");
    EXPECT_EQ(gradientMarkerText(100), "50 Deg.");
    EXPECT_EQ(gradientMarkerX(-100, 301), 0);
    // The marker sits at (position + 100) * width / 200, so 0 gives 150.5, cut to 150.
    EXPECT_EQ(gradientMarkerX(0, 301), 150);
    EXPECT_EQ(gradientMarkerX(100, 301), 301);
    // 320 pixels over 50 mm are 320 * 25.4 / 50 = 162.56 per inch, rounded to 163.
    EXPECT_EQ(thumbnailResolution(320), 163);  // 320 pixels print 50 mm wide
    EXPECT_EQ(thumbnailResolution(80), 41);
    EXPECT_EQ(hueStripNode(0, 240), 0);
    EXPECT_EQ(hueStripNode(239, 240), 11);
    EXPECT_EQ(hueStripNode(20, 240), 1);
}

TEST(GmaPreviewModel, NearestNodeByPlainDifference) {
    GmaRecord record;
    constexpr double deg = std::numbers::pi / 180;
    // Going round through 360, hue 359 is about 8 degrees from node 0 at 6.97, but the plain
    // difference is 352, so node 11 wins.
    const std::pair<double, int> cases[] = {{359, 11}, {0, 0}, {30, 1}, {6.97, 0}, {200, 7}, {320, 11}, {316, 10}};
    for (auto [degrees, node] : cases) EXPECT_EQ(nearestHueNode(record, degrees * deg), node) << degrees;
    // 359.6 rounds to 360, which is shown as 0.
    EXPECT_EQ(hueDegrees(359.6 * deg), 0);
    EXPECT_EQ(hueDegrees(27.1 * deg), 27);
}

TEST(GmaPreviewModel, PatchGrid) {
    EXPECT_EQ(patchRect(1, 2, 4, 100, 100), (PatchRect{50, 25, 75, 50}));
    // Both edges are computed from the whole width, 2 * 100 / 3 = 66 and 3 * 100 / 3 = 100, so the
    // last patch reaches the border without a gap.
    EXPECT_EQ(patchRect(2, 2, 3, 100, 100), (PatchRect{66, 66, 100, 100}));
    // A grid of 4 by 4 splits the 180 degrees of elevation into 16 steps of 11.25, and a patch
    // takes the middle of its step: -90 + 5.625.
    EXPECT_DOUBLE_EQ(patchElevation(0, 4), -84.375);
    EXPECT_DOUBLE_EQ(patchElevation(15, 4), 84.375);
    EXPECT_DOUBLE_EQ(patchElevation(0, 2), -67.5);
}

TEST(GmaPreviewModel, PickedColourMapsAndNamesItsNode) {
    ColourEngine engine{std::filesystem::path()};
    engine.mapper().record.hues[1].params[0] = 0.25;
    engine.mapper().record.hues[1].params[6] = -0.5;
    ColourSelection s = selectColour(engine, {255, 0, 0});
    EXPECT_EQ(s.node, nearestHueNode(engine.mapper().record, s.hue));
    EXPECT_EQ(s.degrees, hueDegrees(s.hue));
    const std::string name = engine.mapper().record.hues[std::size_t(s.node)].name;
    EXPECT_EQ(s.status.rfind("RGB 255,0,0  Hue: ", 0), 0u) << s.status;
    EXPECT_NE(s.status.find("\u00A8 (" + name + ")  L*a*b* "), std::string::npos) << s.status;
    // These positions come from the params set on node 1 above, times 100, so they hold just when
    // red picks that node.
    if (s.node == 1) {
        EXPECT_EQ(s.hueShiftPosition, 25);
        EXPECT_EQ(s.darknessPosition, -50);
    }
    // The reproduction is the screen colour of the mapped colour.
    EXPECT_EQ(s.reproduction, mappedScreenColour(engine, {255, 0, 0}));

    // The gradient leaves the node's hue shift as it was, and its middle is the
    // colour mapped without a shift.
    std::vector<PaletteColour> line = hueShiftGradient(engine, 3, 200);
    // 200 steps have 201 points with both ends, which puts the unshifted colour exactly at index
    // 100.
    ASSERT_EQ(line.size(), 201u);
    EXPECT_DOUBLE_EQ(engine.mapper().record.hues[3].params[0], 0.0);
    EXPECT_EQ(line[100], mappedScreenColour(engine, nodeColour(engine.mapper().record, 3)));
}

TEST(GmaPreviewModel, ClickOnThePictureGivesItsPictureColour) {
    ColourEngine engine{std::filesystem::path()};
    Bitmap test = softProofTestPicture();
    engine.BuildSoftProof(test.raw(), 1000);
    const SoftProofStore& proof = engine.softProof();
    // The picture is centred: (100 - 80) / 2 and (340 - 320) / 2 both leave 10.
    EXPECT_EQ(pictureOffset(proof, 100, 340).x, 10);
    EXPECT_EQ(pictureOffset(proof, 100, 340).y, 10);
    // Less the offset, the click is at 25, 5, in the second column and the first row of patches.
    EXPECT_EQ(pictureColourAt(proof, 100, 340, 10 + 25, 10 + 5), (PaletteColour{85, 0, 0}));
    EXPECT_EQ(pictureColourAt(proof, 100, 340, 10 + 70, 10 + 310), (PaletteColour{255, 255, 255}));
    EXPECT_EQ(pictureColourAt(proof, 100, 340, 9, 50), std::nullopt);
    // The picture covers x 10 to 89, so 90 is the first position past it.
    EXPECT_EQ(pictureColourAt(proof, 100, 340, 90, 50), std::nullopt);
    engine.FreePreviewImage();
    EXPECT_EQ(pictureColourAt(engine.softProof(), 100, 340, 35, 15), std::nullopt);
}

TEST(GmaPreviewModel, PreparedAdjustmentsOfAProfile) {
    IniFile profile = IniFile::fromText(
        "[GMA_0]\nDESC=Default\nRI#=0\n[GMA_2]\nDESC=Photo\nRI#=3\n[GMA_5]\nRI#=1\n[GMA_7]\nDESC=Photo\nRI#=3\n");
    std::vector<ProfilePreset> presets = profilePresets(profile);
    // GMA_5 has no DESC and is left out of this list, yet the search by intent below still finds
    // it, because it reads the profile itself.
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[1].section, "GMA_2");
    EXPECT_EQ(presets[1].desc, "Photo");
    EXPECT_EQ(presetSection(presets, "Photo"), "GMA_2");  // the first of that name
    EXPECT_EQ(presetSection(presets, "photo"), std::nullopt);
    const std::pair<int, std::optional<std::string>> intents[] = {
        {0, "GMA_0"}, {1, "GMA_5"}, {2, std::nullopt}, {3, "GMA_2"}};
    for (const auto& [intent, section] : intents) EXPECT_EQ(intentSection(profile, intent), section) << intent;
}

TEST(GmaPreviewModel, GmaFilesRoundTripAndNameTheirProfile) {
    test::TempFolder dir;
    GamutMapper mapper;
    GmaRecord record;
    record.intent = 3;
    record.method = 1;
    record.global = {0, 0.9, 0.45, 0.6123, 0.5, 0.37};
    record.hues[7].params[0] = 0.37;
    record.hues[9].params[6] = -0.44;
    const std::filesystem::path file = dir / "Poster.gma";
    saveGmaFile(record, file, "VEZEZU_SOL_CMYK_NORMAL.icc");
    // Saving also changes the record passed in: it takes the file's name as its description. The
    // comparisons with the record read back rely on that.
    EXPECT_EQ(record.desc, "Poster.gma");

    GmaRecord read;
    read.hues[0].params[0] = 1;  // replaced by the file's
    // The profile name differs from the saved one just in upper and lower case, which still counts
    // as the same profile.
    OpenedGmaFile same = openGmaFile(mapper, read, file, "vezezu_sol_cmyk_normal.ICC");
    EXPECT_EQ(same.result, GmaFileResult::Loaded);
    EXPECT_TRUE(same.message.empty());
    EXPECT_TRUE(mapper.stage1Enabled);
    EXPECT_EQ(read, record);

    // A different profile name brings a message but does not stop the loading. The message lists
    // the file's profile first, then the current one.
    OpenedGmaFile other = openGmaFile(mapper, read, file, "OTHER.icc");
    EXPECT_EQ(other.result, GmaFileResult::LoadedForOtherProfile);
    EXPECT_EQ(other.message,
              "This GMA file was created for a different profile!\r\rVEZEZU_SOL_CMYK_NORMAL.icc\rOTHER.icc");
    EXPECT_EQ(read, record);

    const std::filesystem::path empty = dir / "empty.gma";
    // The profile name matches the one passed below, so the count of 0 alone leads to NoData, and
    // the record must keep its intent of 4.
    std::ofstream(empty) << "[GMA WINDOWS]\nPROFILENAME=X.icc\nCOUNT=0\n";
    GmaRecord untouched;
    untouched.intent = 4;
    OpenedGmaFile none = openGmaFile(mapper, untouched, empty, "X.icc");
    EXPECT_EQ(none.result, GmaFileResult::NoData);
    EXPECT_EQ(none.message, "This file does not contain any GMA Data");
    EXPECT_EQ(untouched.intent, 4);
}

}  // namespace
}  // namespace vz
