// The profile compiler: measurement files in, a profile the colour engine prints
// with out, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "colour/colour_engine.h"
#include "colour/delta_e.h"
#include "colour/gamut_boundary_query.h"
#include "colour/gamut_boundary_storage.h"
#include "platform/ini_file.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/printer_model.h"
#include "profiles/profile_compiler.h"
#include "profiles/profile_search.h"
#include "profiles/virtual_printer.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Follows a profile from measurements to print: swatch readings are parsed or written into an ini
// file, compileProfile adds its sections and a .LUT file beside it, and the ColourEngine loads the
// result. The inks it returns are measured on the virtual printer that supplied the swatches,
// which closes the loop. The refusal tests expect a ProfileCompileError whose text names the
// problem. The last test needs the sample profiles of the build and is skipped without them.
constexpr char kHeader[] =
    "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\nINK_Set=CMYK\nOutput_Catagory=NORMAL\n\n"
    "[PrintedSettings]\nXResolution=720\nUCR_X1=0\nUCR_Y1=0\nUCR_X2=1\nUCR_Y2=1\nUCR_MaxInk=765\nInkset=0\n\n";

// Replaces each line of the built-in list with the printer's reading of it. Order and length stay
// as they were, so index i still means the same patch.
std::vector<SwatchLine> measured(VirtualInkSet set) {
    VirtualPrinter printer(set);
    std::vector<SwatchLine> list = builtinSwatchList();
    for (SwatchLine& s : list) s = measureSwatch(printer, s);
    return list;
}

// The name is fixed, so two profiles written in one folder share a path. The flush has to come
// before the return, because callers hand on only the path and the compiler opens the file itself.
std::filesystem::path writeProfile(const test::TempFolder& folder, const std::vector<SwatchLine>& swatches) {
    std::filesystem::path path = folder / "sample.icc";
    IniFile ini = IniFile::fromText(kHeader, path);
    writeSwatches(ini, swatches);
    ini.flush();
    return path;
}

TEST(CgatsMeasurements, ReadsWhatTheVirtualPrinterWrites) {
    for (VirtualInkSet set : {VirtualInkSet::Cmyk, VirtualInkSet::CmykOrGr}) {
        std::vector<SwatchLine> lines = measured(set);
        std::vector<MeasuredSwatch> read = parseCgatsMeasurements(formatCgatsTi3(set, lines), "chart.ti3");
        // An assertion, not an expectation, because the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(read.size(), lines.size());
        // The four-ink chart is compared on its four planes only, since the list also holds
        // patches with extra inks.
        int planes = set == VirtualInkSet::Cmyk ? 4 : 6;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The bytes must survive a trip through percentages exactly. One byte step is about
            // 0.39 %, so the text has to keep finer digits than whole percents.
            for (int p = 0; p < planes; ++p) EXPECT_EQ(read[i].inks[p], lines[i].inks[p]) << i << " plane " << p;
            EXPECT_LT(deltaE76(read[i].lab, lines[i].measured), 0.01);
        }
    }
}

TEST(CgatsMeasurements, XyzColumnsAndBadValues) {
    // The first row is the D50 white, which has to come out as L* 100 with a* 0. The second puts a
    // number in quotes, which must still be read as a number.
    std::string xyz =
        "CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
        "BEGIN_DATA\n1 0 0 0 0 96.42 100 82.49\n2 100 0 0 50 \"10\" 12 30\nEND_DATA\n";
    std::vector<MeasuredSwatch> read = parseCgatsMeasurements(xyz, "x.ti3");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_NEAR(read[0].lab.l, 100.0, 1e-6);
    EXPECT_NEAR(read[0].lab.a, 0.0, 1e-6);
    // The columns come as C, M, Y, K but the swatch stores black first. 50 % of 255 is 127.5 and
    // rounds up to 128.
    EXPECT_EQ(read[1].inks, (std::array<uint8_t, 6>{128, 255, 0, 0, 0, 0}));

    struct Case {
        std::string text, message;
    };
    // Measurements are counted from 1 in the messages. In the second case the format names four
    // fields but the row has three values, so the last field is the missing one.
    const Case bad[] = {
        {"BEGIN_DATA_FORMAT\nCMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n0 0 x 0 50 0 0\nEND_DATA\n",
         "x.ti3: measurement 1: field CMYK_Y is not a number"},
        {"BEGIN_DATA_FORMAT\nCMYK_C LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n0 50 0\nEND_DATA\n", "field LAB_B is missing"},
        {"BEGIN_DATA_FORMAT\nCMYK_C RGB_R\nEND_DATA_FORMAT\nBEGIN_DATA\n0 0\nEND_DATA\n", "no LAB_L"},
        {"BEGIN_DATA_FORMAT\nCMYK_C LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nBEGIN_DATA\n250 50 0 0\nEND_DATA\n", "not a percentage"},
        {"just text\n", "no data format"},
    };
    for (const Case& c : bad) {
        try {
            parseCgatsMeasurements(c.text, "x.ti3");
            ADD_FAILURE() << c.message << ": no error";
        } catch (const ProfileCompileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// A quick table (every 8th node solved) is enough to see the whole path work:
// keys written, the engine loading it, colours printing near what was asked.
TEST(ProfileCompiler, CompiledProfilePrintsThroughTheEngine) {
    test::TempFolder folder;
    std::filesystem::path profile = writeProfile(folder, measured(VirtualInkSet::Cmyk));
    CompileOptions options;
    options.profile = profile;
    options.step = 8;
    std::vector<std::string> progress;
    // The callback refers to the local vector, so `progress` has to outlive each compile that uses
    // these options, including the second one further down.
    options.progress = [&](const std::string& line) { progress.push_back(line); };
    CompileReport report = compileProfile(options);

    EXPECT_FALSE(progress.empty());
    EXPECT_EQ(report.inks, 4);
    EXPECT_EQ(report.swatches, kBuiltinSwatchCount);
    // The header's UCR_MaxInk of 765 is three full inks of 255.
    EXPECT_DOUBLE_EQ(report.inkLimit, 3.0);
    EXPECT_LT(report.fit.meanDeltaE, 0.5);
    EXPECT_GT(report.inGamutNodes, 1000);
    // The report counts the full table of 274,625 nodes, even though step 8 solves only some of
    // them.
    EXPECT_EQ(report.nodes, 65 * 65 * 65);
    EXPECT_LT(report.roundTrip.meanDeltaE, 3.0);
    std::string text = formatCompileReport(report);
    EXPECT_NE(text.find("fit on the swatches: mean Delta E 2000 "), std::string::npos) << text;
    EXPECT_NE(text.find("round trip of the table: "), std::string::npos) << text;

    EXPECT_EQ(std::filesystem::file_size(folder / "sample.LUT"), DeviceLut::kFileSize);
    IniFile ini(profile);
    // The key holds the bare file name, without the temporary folder's path.
    EXPECT_EQ(ini.readString("Lookup Tables", "CIECAM97LUT", ""), "sample.LUT");
    EXPECT_EQ(readSwatches(ini).size(), std::size_t(kBuiltinSwatchCount));  // left as they were
    // Inverts the L* formula for a paper of L* 95: (111 / 116) cubed is about 0.876, on a scale
    // where 1 is perfect white. The fallbacks, 0 here and 1 for the black point, lie outside the
    // accepted ranges, so a missing key fails.
    EXPECT_NEAR(ini.readFloat("WhitePoint", "Yn", 0), std::pow((95.0 + 16) / 116, 3), 0.02);
    EXPECT_LT(ini.readFloat("BlackPoint", "Yn", 1), 0.03);
    GamutBoundary gbd;
    // Fills the boundary from the profile and returns the J of its black point.
    double blackJ = ReadBoundary(gbd, ini);
    EXPECT_GT(blackJ, 5.0);
    EXPECT_LT(blackJ, 25.0);
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i)
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j) EXPECT_TRUE(gbd.cell(i, j).filled()) << i << "," << j;
    // The printer's cusps every degree: never short of the boundary's most
    // colourful point at that hue, which joins fewer samples by straight lines.
    std::optional<HueCusps> cusps = ReadHueCusps(ini);
    // Asserted because the loop below dereferences it.
    ASSERT_TRUE(cusps);
    // Checks 24 hues, every 15 degrees. The cusp table is indexed in whole degrees, while the
    // boundary query takes radians. The factor allows the cusp to fall 3 % short.
    for (int h = 0; h < 360; h += 15)
        EXPECT_GE(cusps->c[std::size_t(h)], 0.97 * MaxChromaAtHue(gbd, h * std::numbers::pi / 180.0)) << h;

    ColourEngine engine(folder.path());
    engine.LoadProfile(profile.string(), true, 0.0);
    ASSERT_TRUE(engine.hasDeviceLut());
    // Works on a copy of the current mapping with only the disabled flag changed, so the Lab
    // targets below test the separation table without gamut mapping.
    GmaRecord off = engine.workingGma();
    off.disabled = true;
    engine.SetWorkingGma(off);
    VirtualPrinter printer(VirtualInkSet::Cmyk);
    for (Lab wanted : {Lab{50, 0, 0}, Lab{70, 20, 30}, Lab{40, -20, -30}, Lab{85, -5, 40}}) {
        // The last argument marks the three numbers as Lab; the RGB cases further down pass false.
        const InkLevels inks = engine.ConvertColour(int32_t(wanted.l), int32_t(wanted.a), int32_t(wanted.b), true);
        const auto& [k, c, m, y, e5, e6, e7, e8] = inks.level;
        // The printed total must keep to the same 765 as the profile's UCR_MaxInk.
        EXPECT_LE(k + c + m + y + e5 + e6, 765);
        Lab got = printer.measure(VirtualInkAmounts{uint8_t(k), uint8_t(c), uint8_t(m), uint8_t(y), 0, 0, 0, 0});
        EXPECT_LT(deltaE2000(got, wanted), 4.0) << wanted.l << " " << wanted.a << " " << wanted.b;
    }

    // The default gamut mapping the profile carries (the perceptual method, the
    // primaries turned onto the printer's) prints saturated RGB colours near the
    // printer's own solids, not pulled towards grey. The other intents' records
    // come with it.
    EXPECT_EQ(ini.readInteger("GMA_0", "M#", -1), 3);
    EXPECT_EQ(ini.readInteger("GMA_1", "RI#", -1), 2);
    EXPECT_EQ(ini.readInteger("GMA_2", "RI#", -1), 1);
    EXPECT_EQ(ini.readInteger("GMA_3", "RI#", -1), 6);
    // The two fallbacks differ on purpose: with the same one, two missing keys would compare equal
    // and pass.
    EXPECT_EQ(ini.readString("GAM_0", "GMA", ""), ini.readString("GMA_0", "GMA", "x"));
    // The engine still holds the disabled mapping from above. Loading the profile again brings
    // back the mapping it carries, which the RGB cases are about.
    engine.LoadProfile(profile.string(), true, 0.0);
    struct Case {
        int r, g, b;
        // The black target uses all four solids, 1020 in total, which is more than the 765 the
        // profile allows. The print can therefore only come near it, which the bound of 8 leaves
        // room for.
        Lab solid;  // what the printer's full inks give
    } cases[] = {{255, 255, 0, printer.measure(VirtualInkAmounts{0, 0, 0, 255, 0, 0, 0, 0})},
                 {255, 0, 0, printer.measure(VirtualInkAmounts{0, 0, 255, 255, 0, 0, 0, 0})},
                 {0, 0, 0, printer.measure(VirtualInkAmounts{255, 255, 255, 255, 0, 0, 0, 0})}};
    for (const Case& c : cases) {
        // Binds to a copy, because the InkLevels returned here is a temporary that is gone after
        // this statement. The Lab loop could use a reference because its inks have a name.
        const auto [k, cy, m, y, e5, e6, e7, e8] = engine.ConvertColour(c.r, c.g, c.b, false).level;
        Lab got = printer.measure(VirtualInkAmounts{uint8_t(k), uint8_t(cy), uint8_t(m), uint8_t(y), 0, 0, 0, 0});
        EXPECT_LT(deltaE2000(got, c.solid), 8.0) << c.r << "," << c.g << "," << c.b << " printed L" << got.l << " a"
                                                  << got.a << " b" << got.b;
    }
    // A hand-made gamut mapping stays.
    {
        // Leaves a GMA_0 with nothing but a description and no GAM_0 at all. The flush puts this
        // on disk before the compiler reads the file again.
        IniFile own(profile);
        own.eraseSection("GMA_0");
        own.eraseSection("GAM_0");
        own.writeString("GMA_0", "DESC", "Mine");
        own.flush();
    }
    compileProfile(options);
    // Opens the file afresh, since `ini` was opened before the edit and the second compile.
    EXPECT_EQ(IniFile(profile).readString("GMA_0", "DESC", ""), "Mine");
    // The compiler must not add its own GAM_0 beside a mapping it did not write.
    EXPECT_FALSE(IniFile(profile).sectionExists("GAM_0"));
}

// The built-in swatches print the extra inks over the others only as a few
// solid overprints; the mixes between them (a full orange with a third of
// magenta, say) must still come out near the print, or the separation leans on
// colours the printer does not make and a gradient shows contours there.
TEST(ProfileCompiler, SixInkModelPredictsTheExtraInksMixesBetweenTheSwatches) {
    // Both printers have to pass, so the model cannot owe its accuracy to the behaviour of just
    // one of them.
    for (VirtualPrinterVariant variant : {VirtualPrinterVariant::Standard, VirtualPrinterVariant::Alternate}) {
        SCOPED_TRACE(variant == VirtualPrinterVariant::Standard ? "standard printer" : "alternate printer");
        VirtualPrinter printer(VirtualInkSet::CmykOrGr, variant);
        std::vector<MeasuredSwatch> swatches;
        for (const SwatchLine& s : builtinSwatchList()) {
            MeasuredSwatch m;
            std::copy(s.inks.begin(), s.inks.begin() + kSwatchInkCount, m.inks.begin());
            m.lab = measureSwatch(printer, s).measured;
            swatches.push_back(m);
        }
        PrinterModel model = PrinterModel::fit(swatches, 6);
        std::vector<double> errors;
        // Each full extra ink is crossed with the three pairs of cyan, magenta and yellow at 0,
        // 85, 170 and 255. That gives 2 x 3 x 16 = 96 patches per printer.
        for (int extra : {4, 5})
            for (int i = 1; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j)
                    for (int u = 0; u <= 3; ++u)
                        for (int v = 0; v <= 3; ++v) {
                            // Starts from zero for every patch, so black, the other extra ink and
                            // the third colour stay off. The heaviest mix is three solids, 765.
                            std::array<uint8_t, kModelMaxInks> inks{};
                            inks[std::size_t(extra)] = 255;
                            inks[std::size_t(i)] = uint8_t(85 * u);
                            inks[std::size_t(j)] = uint8_t(85 * v);
                            VirtualInkAmounts amounts{};
                            std::copy(inks.begin(), inks.end(), amounts.begin());
                            errors.push_back(deltaE2000(model.predictBytes(inks), printer.measure(amounts)));
                        }
        ModelFitStatistics e = summariseDeltaE(errors);
        // The product of the single inks' colours alone missed these by a mean
        // of 4 and up to 24 Delta E 2000.
        EXPECT_LT(e.meanDeltaE, 2.0);
        // The mean alone could hide a single bad mix, so the worst patch has its own bound.
        EXPECT_LT(e.maxDeltaE, 7.0);
    }
}

TEST(ProfileCompiler, RefusesWhatItCannotCompile) {
    test::TempFolder folder;
    std::vector<SwatchLine> good = measured(VirtualInkSet::Cmyk);
    // Writes the good profile anew for each call and appends the given text. The stream is a
    // temporary and closes at the end of its statement, so the file is complete when the path is
    // returned.
    auto profileWith = [&](const std::string& extra) {
        std::filesystem::path p = writeProfile(folder, good);
        std::ofstream(p, std::ios::app) << extra;
        return p;
    };
    // The options come from a function, so each case writes its files only when its turn comes.
    // Several cases use sample.icc, and preparing them all at the start would leave only the last
    // version.
    struct Case {
        const char* name;
        std::function<CompileOptions()> options;
        const char* message;
    };
    const Case cases[] = {
        {"missing profile", [&] { return CompileOptions{folder / "none.icc", {}, 8, {}, false, {}}; }, "no such profile"},
        {"missing measurements", [&] { return CompileOptions{profileWith(""), folder / "none.ti3", 8, {}, false, {}}; }, "no such measurement file"},
        {"no swatches", [&] {
             // Holds the header alone, with neither swatches in the profile nor a measurement file
             // named.
             std::filesystem::path p = folder / "empty.icc";
             std::ofstream(p) << kHeader;
             return CompileOptions{p, {}, 8, {}, false, {}};
         }, "no measured swatches"},
        {"non-numeric field", [&] {
             std::filesystem::path p = writeProfile(folder, good);
             IniFile ini(p);
             // Replaces one swatch with a line whose second ink field is not a hexadecimal number.
             // The message has to name the profile, so the user knows which file to correct.
             ini.writeString("SWATCHES", "3", "00,ZZ,00,00,00,00, C,50.00,0.00,0.00,808080");
             ini.flush();
             return CompileOptions{p, {}, 8, {}, false, {}};
         }, "sample.icc"},
        {"too few swatches", [&] {
             std::filesystem::path p = folder / "few.icc";
             IniFile ini = IniFile::fromText(kHeader, p);
             // Eight well-formed swatches can be read but not fitted. The refusal still has to
             // arrive as a ProfileCompileError, the type caught below.
             writeSwatches(ini, std::vector<SwatchLine>(good.begin(), good.begin() + 8));
             ini.flush();
             return CompileOptions{p, {}, 8, {}, false, {}};
         }, "too few swatches"},
    };
    for (const Case& c : cases) {
        try {
            compileProfile(c.options());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ProfileCompileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

// The sample profiles the build makes are the ones the search finds.
TEST(SampleProfiles, AreFoundForTheirInkSets) {
    const char* build = std::getenv("VZ_BUILD_DIR");
    if (!build) GTEST_SKIP() << "VZ_BUILD_DIR is not set (run the suite through ctest)";
    std::filesystem::path folder = std::filesystem::path(build) / "bin" / "Profiles";
    if (!std::filesystem::exists(folder / "VEZEZU_SOL_CMYK_NORMAL.icc"))
        GTEST_SKIP() << "the sample profiles are not built (target sample_profiles)";
    // The pairs deduce const char* for the name, so two literals of different length can share one
    // list. The numbers 0 and 1 are those of these names in the ink-set table.
    for (auto [set, number] : {std::pair{"CMYK", 0}, std::pair{"CMYK_OrGr", 1}}) {
        ProfileSearchInfo wanted;
        wanted.profileCategory = "CLR";
        wanted.printerCategory = "VEZEZU_SOL";
        wanted.inkSetName = set;
        wanted.inkSetNumber = number;
        wanted.xResolution = wanted.yResolution = 720;
        wanted.inkCategory = "SOLVENT";
        wanted.mediaCategory = "VINYL";
        wanted.outputCategory = "NORMAL";
        ProfileMatch match = FindClosestProfile(wanted, folder);
        EXPECT_EQ(std::filesystem::path(match.path).filename(), std::string("VEZEZU_SOL_") + set + "_NORMAL.icc");
        // The exact score is checked along with the name, so a change in what counts as a match
        // shows up even if the same file still wins.
        EXPECT_EQ(match.score, 5);
        // The table must lie beside the profile under the same base name.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(match.path).replace_extension(".LUT")));
    }
}

}  // namespace
}  // namespace vz
