#include "colour/colour_transform.h"

#include <fstream>

#include <gtest/gtest.h>

#include "colour/colour_engine.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

struct TransformFixture : ::testing::Test {
    test::TempFolder dir;
    ColourEngine engine{dir / "host"};
    std::filesystem::path profile = dir / "Vinyl.icc", table = dir / "Vinyl.LUT";

    void SetUp() override {
        writeTable(3);
        // A paper white, a mapping record of method 3 and a black curve: every
        // part the engine takes from a profile.
        std::string curve = "0";
        for (int i = 1; i < 256; ++i) curve.append(",").append(std::to_string(i - i / 8));
        std::ofstream(profile) << "[WhitePoint]\nXn=0.80\nYn=0.85\nZn=0.66\n"
                                  "[GMA_0]\nRI#=0\nM#=3\nGMA=0,1,0,0.5,1,0,0\n[Curves]\nBlack="
                               << curve << "\n";
    }
    void writeTable(int slope) {
        DeviceLut lut;
        for (int u = 0; u < DeviceLut::kGridSize; ++u)
            for (int v = 0; v < DeviceLut::kGridSize; ++v)
                for (int w = 0; w < DeviceLut::kGridSize; ++w)
                    lut.setNode(u, v, w, {uint8_t(255 - 3 * w), uint8_t(slope * u), uint8_t(3 * v), uint8_t(2 * w), 9, 0});
        lut.write(table);
    }
    // The ink values every step gives for a spread of RGB and L*a*b* colours.
    template <typename Steps>
    static std::vector<std::array<int32_t, kInkCount>> separations(const Steps& steps) {
        std::vector<std::array<int32_t, kInkCount>> out;
        for (int c1 = 0; c1 <= 255; c1 += 51)
            for (int c2 = 0; c2 <= 255; c2 += 85)
                for (int c3 = 0; c3 <= 255; c3 += 85)
                    for (bool lab : {false, true}) {
                        InkLevels inks = lab ? steps.ConvertColour(c1 * 100 / 255, c2 - 128, c3 - 128, true)
                                             : steps.ConvertColour(c1, c2, c3, false);
                        out.push_back(inks.level);
                        steps.GenerateBlack(inks);
                        steps.LimitTotalInk(inks);
                        steps.ApplyInkCurves(inks);
                        out.push_back(inks.level);
                    }
        return out;
    }
};

TEST_F(TransformFixture, SeparatesAsTheEngineWithTheSameSettingsAndKeepsWhatItTook) {
    engine.LoadProfile(profile.string(), false, 0);
    GmaRecord record;
    engine.SelectGmaForIntent(record, 0);
    BlackGenerationSettings bg;
    bg.begin = 0.2, bg.smoothing = 0.5, bg.transitionEnd = 0.9, bg.effect = 0.7, bg.inkLimit = 600;
    const ColourTransform mapped(engine, {record, true, true, bg});
    const ColourTransform unmapped = mapped.withGamutMapping(false);

    // The engine as the old calling order set it up: the profile with its table,
    // the record handed over, the black generation copied in.
    ColourEngine reference{dir / "host"};
    reference.LoadProfile(profile.string(), true, 0);
    reference.blackGeneration() = bg;
    reference.SetWorkingGma(record);
    const auto withMapping = separations(reference);
    GmaRecord off = record;
    off.disabled = true;
    reference.SetWorkingGma(off);
    const auto withoutMapping = separations(reference);
    ASSERT_NE(withMapping, withoutMapping);  // the record maps these colours

    EXPECT_EQ(separations(mapped), withMapping);
    EXPECT_EQ(separations(unmapped), withoutMapping);
    // A record whose own flag says disabled maps all the same when the job says so.
    EXPECT_EQ(separations(ColourTransform(engine, {off, true, true, bg})), withMapping);

    // What the engine does next leaves the prepared transform as it was.
    engine.blackGeneration().inkLimit = 255;
    engine.LoadProfile("", false, 2.0);
    EXPECT_EQ(separations(mapped), withMapping);
}

TEST_F(TransformFixture, ItsSourceDigestFollowsTheProfileTextAndTheDeviceTable) {
    auto digest = [&](bool deviceTable) {
        engine.LoadProfile(profile.string(), false, 0);
        return ColourTransform(engine, {GmaRecord(), true, deviceTable, BlackGenerationSettings()}).sourceDigest();
    };
    const uint64_t first = digest(true);
    EXPECT_EQ(digest(true), first);
    std::filesystem::last_write_time(profile, std::filesystem::last_write_time(profile) - std::chrono::hours(5));
    EXPECT_EQ(digest(true), first);  // times play no part

    writeTable(2);
    const uint64_t otherTable = digest(true);
    EXPECT_NE(otherTable, first);
    // Without the device table: no ink, and the profile text alone.
    engine.LoadProfile(profile.string(), false, 0);
    const ColourTransform bare(engine, {GmaRecord(), true, false, BlackGenerationSettings()});
    EXPECT_FALSE(bare.hasDeviceTable());
    EXPECT_EQ(bare.ConvertColour(10, 20, 30, false).level, InkLevels{}.level);
    EXPECT_EQ(bare.sourceDigest(), engine.profileDigest());

    std::ofstream(profile, std::ios::app) << "[Profile Info]\nNote=edited\n";
    EXPECT_NE(digest(true), otherTable);
    EXPECT_NE(digest(false), bare.sourceDigest());

    // A device table that no longer loads is an error, not a table of no ink.
    std::filesystem::resize_file(table, 1000);
    engine.LoadProfile(profile.string(), false, 0);
    EXPECT_THROW(ColourTransform(engine, {GmaRecord(), true, true, BlackGenerationSettings()}), DeviceLutError);
}

}  // namespace
}  // namespace vz
