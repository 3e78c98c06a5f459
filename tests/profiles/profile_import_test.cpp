// Measurements read back from the files of common instrument software, stored
// as a profile's swatches, and compiled also from charts without ramps.
#include <gtest/gtest.h>

#include <fstream>

#include "colour/delta_e.h"
#include "platform/ini_file.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/profile_compiler.h"
#include "profiles/virtual_printer.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// The expected side of the comparison. The 31 reflectance bands run from 400 to 700 nm in steps of
// 10 nm, as the band index in exportFile shows.
struct Patch {
    VirtualInkAmounts inks;
    Lab lab;
    std::array<double, 31> reflectance;
};

// Plane 0 is black and planes 1 to 3 are cyan, magenta and yellow, so the patches are blank paper,
// full cyan, an uneven mix and all four inks full. The mix has four different amounts, so that a
// reader confusing two planes is caught.
std::vector<Patch> patches(const VirtualPrinter& printer) {
    std::vector<Patch> out;
    for (VirtualInkAmounts a : {VirtualInkAmounts{}, VirtualInkAmounts{0, 255}, VirtualInkAmounts{40, 10, 200, 77},
                                VirtualInkAmounts{255, 255, 255, 255}})
        out.push_back({a, printer.measure(a), printer.reflectance(a)});
    return out;
}

// Formats first and swaps the mark afterwards, so 12.5 gives "12.5000" or "12,5000". An export
// with decimal commas therefore needs another character as its separator.
std::string decimal(double v, bool comma) {
    std::string text = formatFixed(v, 4);
    if (comma) std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// One export: its header, separator, line ending, decimal mark and colour fields.
std::string exportFile(const std::vector<Patch>& ps, const std::string& sheet, char separator, const std::string& newline,
                       bool comma, const std::string& colour) {
    // The separator is turned into a string first: adding a char to a literal would move the
    // pointer instead of joining text.
    std::string names = "SAMPLE_ID" + std::string(1, separator) + "SAMPLE_NAME";
    for (const char* c : {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}) names += separator + std::string(c);
    const bool lab = colour == "LAB";
    if (lab) {
        names += std::string(1, separator) + "LAB_L" + separator + "LAB_A" + separator + "LAB_B";
    } else {
        // 380 to 730 nm in steps of 10 makes 36 columns. With the two sample columns and four inks
        // that is the 42 declared as NUMBER_OF_FIELDS; the Lab layout has 6 + 3 = 9. Change the
        // columns and those numbers must follow.
        for (int nm = 380; nm <= 730; nm += 10) names += separator + colour + std::to_string(nm);
    }
    std::string t = sheet + newline + "ORIGINATOR \"instrument\"" + newline + "NUMBER_OF_FIELDS " +
                    std::to_string(lab ? 9 : 42) + newline + "BEGIN_DATA_FORMAT" + newline + names + newline +
                    "END_DATA_FORMAT" + newline + "NUMBER_OF_SETS " + std::to_string(ps.size()) + newline +
                    "BEGIN_DATA" + newline;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        const Patch& p = ps[i];
        t += std::to_string(i + 1) + separator + "A" + std::to_string(i + 1);
        // The order 1, 2, 3, 0 puts the planes under the C, M, Y, K headings. Amounts go out as
        // percent, 77 / 2.55 = 30.1961, and the reader has to round 30.1961 * 2.55 = 77.00006 back
        // to 77.
        for (int plane : {1, 2, 3, 0}) t += separator + decimal(p.inks[std::size_t(plane)] / 2.55, comma);
        if (lab) {
            for (double v : {p.lab.l, p.lab.a, p.lab.b}) t += separator + decimal(v, comma);
        } else {
            const double scale = colour == "SPECTRAL_NM" ? 100.0 : 1.0;  // percent in some exports
            for (int nm = 380; nm <= 730; nm += 10) {
                // The printer has no data outside 400 to 700 nm, so the end bands are repeated:
                // 380 nm gives -2 and is clamped to band 0, 730 nm gives 33 and is clamped to band
                // 30.
                const int band = std::clamp((nm - 400) / 10, 0, 30);
                t += separator + decimal(p.reflectance[std::size_t(band)] * scale, comma);
            }
        }
        t += newline;
    }
    return t + "END_DATA" + newline;
}

TEST(ProfileImport, InstrumentExportsReadAlike) {
    const VirtualPrinter printer(VirtualInkSet::Cmyk);
    const std::vector<Patch> ps = patches(printer);
    struct Case {
        const char* name;
        std::string text;
    };
    // The rows vary the sheet name, separator, line ending, decimal mark and column names, while
    // the patches stay the same. Whatever the layout, the reader must arrive at the same swatches.
    const Case cases[] = {
        {"ArgyllCMS", exportFile(ps, "CTI3", ' ', "\n", false, "LAB")},
        {"i1Profiler", exportFile(ps, "CGATS.17", '\t', "\r\n", true, "LAB")},
        {"i1Profiler spectral", exportFile(ps, "CGATS.17", '\t', "\r\n", true, "nm")},
        {"Barbieri spectral", exportFile(ps, "CGATS.17", ' ', "\n", false, "SPECTRAL_NM")},
        {"ArgyllCMS spectral", exportFile(ps, "CTI3", ' ', "\n", false, "SPEC_")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MeasuredSwatch> read = parseCgatsMeasurements(c.text, "export.txt");
        ASSERT_EQ(read.size(), ps.size());
        for (std::size_t i = 0; i < ps.size(); ++i) {
            // Inks must return as the exact byte, since they identify the patch; the colour is
            // only compared within a tolerance because it went through rounded text.
            for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(read[i].inks[std::size_t(plane)], ps[i].inks[std::size_t(plane)]);
            // Four decimals of a dark patch's reflectance are all a spectrum carries.
            EXPECT_LT(deltaE2000(read[i].lab, ps[i].lab), 0.1) << i;
        }
    }
    // A file without its counts still reads; a spectrum short of 700 nm does not.
    const std::string bare = "CGATS.17\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L LAB_A LAB_B\n"
                             "END_DATA_FORMAT\nBEGIN_DATA\n1 0 0 0 0 95 0 -2\n2 100 0 0 0 55 -37 -50\nEND_DATA\n";
    EXPECT_EQ(parseCgatsMeasurements(bare, "bare.txt").size(), 2u);
    const std::string shortSpectrum = "CGATS.17\nBEGIN_DATA_FORMAT\nCMYK_C nm400 nm500\nEND_DATA_FORMAT\nBEGIN_DATA\n0 0.9 0.9\nEND_DATA\n";
    EXPECT_THROW(parseCgatsMeasurements(shortSpectrum, "short.txt"), ProfileCompileError);
}

// The whole built-in list, then the measurements of a chart spread over the ink
// space with its inks alone only at full strength (no ramps at all).
TEST(ProfileImport, ImportStoresTheSwatchesAndChartsWithoutRampsCompile) {
    for (VirtualPrinterVariant variant : {VirtualPrinterVariant::Standard, VirtualPrinterVariant::Alternate}) {
        SCOPED_TRACE(variant == VirtualPrinterVariant::Standard ? "standard printer" : "alternate printer");
        test::TempFolder folder;
        const VirtualPrinter printer(VirtualInkSet::Cmyk, variant);
        std::vector<SwatchLine> chart;
        // Measures the inks on the virtual printer and appends the result. The order of the calls
        // matters: index 0 is the blank patch and 1 to 4 are the single inks, which the checks on
        // swatches[0] and swatches[3] rely on.
        auto add = [&](SwatchInks inks) { chart.push_back(measureSwatch(printer, SwatchLine{inks, SwatchType::Measured, {}, 0})); };
        add({});
        for (int ink = 0; ink < 4; ++ink) {
            SwatchInks solid{};
            solid[std::size_t(ink)] = 255;
            add(solid);
        }
        // A spread of mixes of two to four inks, none an ink alone.
        uint32_t seed = 12345;
        // A linear congruential generator that wraps modulo 2^32 through the unsigned type. The
        // top byte is taken because the low bits of such a generator repeat quickly. The seed is
        // set anew for each printer, so both get the same inks and every run repeats them.
        auto next = [&] { seed = seed * 1664525u + 1013904223u; return uint8_t(seed >> 24); };
        while (chart.size() < 400) {
            SwatchInks s{};
            int used = 0;
            // An ink is used when the draw is below 170 of 256, about two times in three. The
            // amount drawn next may itself be 0, so only amounts above 0 count as used.
            for (int ink = 0; ink < 4; ++ink)
                if (next() < 170) s[std::size_t(ink)] = next(), used += s[std::size_t(ink)] > 0;
            // A rejected mix adds nothing and the loop draws again, so the chart ends at exactly
            // 400: five fixed patches and 395 mixes. The limit of 765 is three full inks and
            // equals the UCR_MaxInk written to the profile; four inks at 200 make 800 and are
            // dropped.
            if (used < 2 || s[0] + s[1] + s[2] + s[3] > 765) continue;
            add(s);
        }
        const std::filesystem::path ti3 = folder / "chart.ti3", profile = folder / "new.icc";
        // Both files are closed at the end of their statements, which must happen before
        // compileProfile opens them.
        std::ofstream(ti3) << formatCgatsTi3(VirtualInkSet::Cmyk, chart);
        std::ofstream(profile) << "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\nINK_Set=CMYK\n"
                                  "[PrintedSettings]\nXResolution=720\nUCR_MaxInk=765\nInkset=0\n";
        CompileOptions options;
        options.profile = profile;
        options.measurements = ti3;
        options.storeMeasurements = true;
        options.step = 8;
        const CompileReport report = compileProfile(options);
        EXPECT_EQ(report.swatches, 400);
        // Without ramps the inks' dot gain is fitted with the rest.
        EXPECT_LT(report.fit.meanDeltaE, 1.5);
        // The profile is opened only after the compile, so it shows the swatches that the import
        // stored.
        const IniFile stored(profile);
        const std::vector<SwatchLine> swatches = readSwatches(stored);
        ASSERT_EQ(swatches.size(), 400u);
        // The blank patch was added as Measured but comes back as Reference, so the type is set on
        // import and not carried over from the chart.
        EXPECT_EQ(swatches[0].type, SwatchType::Reference);
        // Index 3 is the solid of ink 2, so this checks that both the chart order and the plane
        // order survived the trip through the measurement file.
        EXPECT_EQ(swatches[3].inks, (SwatchInks{0, 0, 255, 0, 0, 0}));
        EXPECT_LT(deltaE2000(swatches[3].measured, chart[3].measured), 0.01);
        // The model between the measured mixes: mid tones of every ink alone.
        const PrinterModel model = PrinterModel::fit(profileSwatches(stored), 4);
        // The chart held each ink alone at 255 only. A single ink at 128 is thus a colour the
        // model has to infer from the mixes, which is why the tolerance is wider than for a stored
        // swatch.
        for (int ink = 0; ink < 4; ++ink) {
            std::array<uint8_t, kModelMaxInks> half{};
            half[std::size_t(ink)] = 128;
            VirtualInkAmounts amounts{};
            amounts[std::size_t(ink)] = 128;
            EXPECT_LT(deltaE2000(model.predictBytes(half), printer.measure(amounts)), 3.0) << "ink " << ink;
        }
    }
}

}  // namespace
}  // namespace vz
