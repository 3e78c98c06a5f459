#include "colour/colour_engine.h"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "colour/gamut_boundary_storage.h"
#include "platform/base64.h"
#include "platform/byte_io.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

struct EngineFixture : ::testing::Test {
    test::TempFolder dir;
    ColourEngine engine{dir / "host"};

    // A device table whose six inks are linear in the node indices, so that the
    // trilinear lookup reproduces them exactly between nodes.
    static uint8_t linearInk(int k, double iu, double iv, double iw) {
        double v = k == 0 ? 2 * iw + iu / 4 : k == 1 ? 3 * iu : k == 2 ? 3 * iv : k == 3 ? 255 - 3 * iw : 40 + k;
        return uint8_t(std::lround(std::clamp(v, 0.0, 255.0)));
    }
    std::filesystem::path writeProfile(const std::string& extra) {
        DeviceLut table;
        for (int iu = 0; iu < 65; ++iu)
            for (int iv = 0; iv < 65; ++iv)
                for (int iw = 0; iw < 65; ++iw) {
                    InkAmounts inks;
                    for (int k = 0; k < 6; ++k) inks[k] = linearInk(k, iu, iv, iw);
                    table.setNode(iu, iv, iw, inks);
                }
        std::filesystem::create_directories(dir / "profiles");
        table.write(dir / "profiles" / "vinyl.bin");
        std::filesystem::path profile = dir / "profiles" / "Vinyl.icc";
        std::ofstream(profile) << "[Lookup Tables]\nCIECAM97LUT=vinyl.bin\n" << extra;
        return profile;
    }
};

TEST_F(EngineFixture, ConvertsNothingWithoutADeviceTable) {
    EXPECT_EQ(engine.ConvertColour(10, 20, 30, false).level, InkLevels{}.level);
    std::filesystem::path profile = writeProfile("");
    engine.LoadProfile(profile.string(), false, 0);  // loaded without its table
    EXPECT_EQ(engine.ConvertColour(10, 20, 30, false).level, InkLevels{}.level);
    engine.LoadProfile(profile.string(), true, 0);
    EXPECT_TRUE(engine.hasDeviceLut());
    EXPECT_NE(engine.ConvertColour(10, 20, 30, false).level, InkLevels{}.level);
    engine.FreeProfile();
    EXPECT_EQ(engine.ConvertColour(10, 20, 30, false).level, InkLevels{}.level);
}

TEST_F(EngineFixture, ConvertColourLooksUpTheTableAtTheColoursCoordinates) {
    // Mapping off: the table is read at the unmapped coordinates.
    engine.LoadProfile(writeProfile("").string(), true, 0);
    GmaRecord off;
    off.disabled = true;
    engine.SetWorkingGma(off);
    struct Case {
        int c1, c2, c3;
        bool lab;
    } cases[] = {{50, 0, 0, true}, {70, 30, -40, true}, {20, -60, 10, true}, {200, 40, 90, false}, {0, 0, 0, false}};
    for (const Case& c : cases) {
        Jab jab = c.lab ? engine.models().LabToJab(Lab{double(c.c1), double(c.c2), double(c.c3)})
                        : engine.models().RgbToJab(c.c1, c.c2, c.c3);
        if (!c.lab) engine.models().CorrectBlackChroma(jab);
        auto index = [](double x) { return (std::clamp(x, -1.0, 1.0) + 1) * 32; };
        double iu = index(jab.ac / 180), iv = index(jab.bc / 180), iw = index((jab.j - 50) / 50);
        const InkLevels inks = engine.ConvertColour(c.c1, c.c2, c.c3, c.lab);
        const auto& out = inks.level;
        EXPECT_EQ(out[6] + out[7], 0);  // the table has no third and fourth extra ink
        for (std::size_t k = 0; k < 6; ++k) {
            double exact = k == 0 ? 2 * iw + iu / 4 : k == 1 ? 3 * iu : k == 2 ? 3 * iv : k == 3 ? 255 - 3 * iw : 40 + k;
            EXPECT_NEAR(out[k], exact, 1.0) << c.c1 << "," << c.c2 << "," << c.c3 << " ink " << k;
        }
    }
}

TEST_F(EngineFixture, BlackGenerationEdgeCases) {
    engine.LoadProfile("", false, 0);  // identity blend tables
    engine.ResetBlackGeneration();
    for (int32_t k = 0; k <= 255; k += 15) {
        InkLevels inks{{k, 10, 20, 30, 40, 50, 60, 70}};
        engine.GenerateBlack(inks);
        EXPECT_EQ(inks.level, (std::array{k, 10, 20, 30, 40, 50, 60, 70})) << k;
    }
    // "Total BG": all of K goes into C, M and Y as the union of coverages.
    engine.blackGeneration().effect = 1;
    engine.blackGeneration().transitionEnd = 0;
    InkLevels inks{{128, 0, 100, 255, 0, 0, 0, 0}};
    engine.GenerateBlack(inks);
    EXPECT_EQ(inks[Ink::K], 0);
    EXPECT_EQ(inks[Ink::C], 128);
    EXPECT_EQ(inks[Ink::M], 100 + 128 - (100 * 128 + 127) / 255);
    EXPECT_EQ(inks[Ink::Y], 255);

    engine.ResetBlackGeneration();
    engine.blackGeneration().smoothing = 0.5;  // exponent 1: the curve is a straight line
    EXPECT_DOUBLE_EQ(engine.BlackGenerationCurve(0.25), 0.25);
    engine.blackGeneration().begin = 0.5;
    EXPECT_DOUBLE_EQ(engine.BlackGenerationCurve(0.4), 0.0);
    EXPECT_DOUBLE_EQ(engine.BlackGenerationCurve(1.0), 1.0);
}

TEST_F(EngineFixture, TotalInkLimitScalesTheColouredInks) {
    struct Case {
        int32_t limit, K, C, M, Y, e5, e6, wantC, wantE5;
    } cases[] = {
        {765, 200, 255, 255, 255, 0, 0, 188, 0},
        {1020, 255, 255, 255, 255, 0, 0, 255, 0},  // within the limit: unchanged
        {765, 0, 255, 255, 255, 255, 255, 153, 153},
        {0, 100, 50, 50, 50, 50, 50, 0, 0},        // a limit below the black: no room left
        {300, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        engine.blackGeneration().inkLimit = c.limit;
        InkLevels inks{{c.K, c.C, c.M, c.Y, c.e5, c.e6, 99, 99}};
        engine.LimitTotalInk(inks);
        EXPECT_EQ(inks[Ink::K], c.K) << c.limit;
        EXPECT_EQ(inks[Ink::C], c.wantC) << c.limit;
        EXPECT_EQ(inks[Ink::Extra1], c.wantE5) << c.limit;
        EXPECT_EQ(inks[Ink::Extra3] + inks[Ink::Extra4], 198) << c.limit;  // not limited
    }
}

TEST_F(EngineFixture, CurvesAndGammaOfTheProfile) {
    std::string curve;
    for (int i = 0; i < 256; ++i) {
        if (i) curve += ',';
        curve += std::to_string(255 - i);
    }
    engine.LoadProfile(writeProfile("[Curves]\nCyan=" + curve + "\nBlack=1,2,3\n").string(), false, 0);
    InkLevels v{{40, 10, 20, 30, 50, 60, 70, 80}};
    engine.ApplyInkCurves(v);
    EXPECT_EQ(v[Ink::C], 245);  // cyan inverted by its curve
    EXPECT_EQ(v[Ink::K], 40);   // black: 3 items are no curve
    EXPECT_EQ(v[Ink::Extra4], 80);

    engine.LoadProfile("", false, 2.0);
    InkLevels w{{64, 128, 255, 0, 1, 2, 3, 4}};
    engine.ApplyInkCurves(w);
    EXPECT_EQ(w[Ink::C], std::lround(255 * std::pow(128 / 255.0, 2)));
    EXPECT_EQ(w[Ink::M], 255);
    EXPECT_EQ(w[Ink::Y], 0);
}

TEST_F(EngineFixture, RenderingIntentsPickTheirSection) {
    std::filesystem::path profile = writeProfile(
        "[GMA_0]\nDESC=Default\nRI#=0\n[GMA_1]\nDESC=Vivid\nRI#=2\nM#=1\n[GMA_2]\nDESC=Photo\nRI#=3\n");
    engine.LoadProfile(profile.string(), false, 0);
    EXPECT_EQ(engine.workingGma().desc, "Default");
    GmaRecord r;
    engine.SelectGmaForIntent(r, 2);
    EXPECT_EQ(r.desc, "Vivid");
    EXPECT_EQ(r.method, 1);
    engine.SelectGmaForIntent(r, 5);  // no section for "Logo"
    EXPECT_EQ(r.desc, "Default");
}

// The L*a*b* model takes the profile's media white when the profile loads, so
// a job converts the same whether or not a soft proof re-initialised the
// models before it.
TEST_F(EngineFixture, TheMediaWhiteEntersTheModelsAtLoad) {
    std::filesystem::path profile = writeProfile("[WhitePoint]\nXn=0.80\nYn=0.85\nZn=0.66\n");
    engine.LoadProfile(profile.string(), true, 0);
    Xyz expected{0.80 / 0.85, 1.0, 0.66 / 0.85};
    Xyz w2 = JabToXyz(engine.models().labModel(), {100.0, 0.0, 0.0});
    // The model's white carries its 1 % flare; the default white is far off.
    EXPECT_NEAR(w2.x / w2.y, expected.x, 0.005);
    EXPECT_NEAR(w2.z / w2.y, expected.z, 0.01);
    const InkLevels first = engine.ConvertColour(60, 20, -30, true);
    engine.models().ReinitModels();
    const InkLevels again = engine.ConvertColour(60, 20, -30, true);
    EXPECT_EQ(first.level, again.level);
    // The paper as the mapping sees it: the white's measured colour in the working space.
    EXPECT_NEAR(engine.mapper().paper.j, engine.models().LabToJab(XyzToLab({0.80, 0.85, 0.66}, ColourModels::kD50)).j, 1e-9);
}

// L*a*b* pictures follow the intent: relative colorimetric prints L* 100 as the
// paper, absolute colorimetric prints the paper's own colour as the paper.
TEST_F(EngineFixture, LabInputFollowsTheIntent) {
    std::filesystem::path profile = writeProfile(
        "[WhitePoint]\nXn=0.80\nYn=0.85\nZn=0.66\n"
        "[GMA_0]\nRI#=1\nM#=3\nGMA=0,1,0,0.5,1,0,0\n[GMA_1]\nRI#=6\nM#=3\nGMA=0,1,0,0.5,0,0,0\n");
    engine.LoadProfile(profile.string(), true, 0);
    auto inks = [&](int intent, Lab lab) {
        GmaRecord r;
        engine.SelectGmaForIntent(r, intent);
        engine.SetWorkingGma(r);
        return engine.ConvertColour(int32_t(lab.l), int32_t(lab.a), int32_t(lab.b), true).level;
    };
    const Lab paper = XyzToLab({0.80, 0.85, 0.66}, ColourModels::kD50);
    const Lab paperRounded{std::round(paper.l), std::round(paper.a), std::round(paper.b)};
    EXPECT_EQ(inks(1, {100, 0, 0}), inks(6, paperRounded));
    EXPECT_NE(inks(6, {100, 0, 0}), inks(6, paperRounded));
}

TEST_F(EngineFixture, ABrokenBoundaryLeavesNoProfile) {
    // A boundary block whose first number is 21 instead of 20.
    std::vector<uint8_t> block(16, 0);
    writeI32(block.data(), 21);
    std::string gbd = "[GBD]\nCOUNT=1\n0=" + encodeBase64(block) + "\n";
    std::filesystem::path profile = writeProfile(gbd);
    EXPECT_THROW(engine.LoadProfile(profile.string(), true, 0), GamutBoundaryError);
    EXPECT_FALSE(engine.profileLoaded());
    EXPECT_FALSE(engine.hasDeviceLut());
    // A profile that is not there loads the defaults.
    engine.LoadProfile((dir / "none.icc").string(), true, 0);
    EXPECT_TRUE(engine.profileLoaded());
    EXPECT_FALSE(engine.hasDeviceLut());
    // A bare name is looked for beside the host.
    engine.LoadProfile("Bare.icc", false, 0);
    EXPECT_EQ(engine.profilePath(), (dir / "host").string() + "/Profiles/Bare.icc");
}

}  // namespace
}  // namespace vz
