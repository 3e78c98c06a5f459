// The virtual printer: its paper and solids, the shape of its ramps and gamut,
// the measurement noise, the ArgyllCMS measurement file and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "colour/delta_e.h"
#include "platform/ini_file.h"
#include "profiles/builtin_swatch_list.h"
#include "profiles/swatch_line.h"
#include "profiles/virtual_printer.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Tests the printer model directly through its Lab results, then the measurement file built from
// swatches, and last the command line tool as a separate process. Amounts are indexed by plane: 0
// black, 1 cyan, 2 magenta, 3 yellow, with 4 and 5 depending on the ink set. The measurement file
// puts black after yellow instead, so several tests exist to catch a mix-up between the two
// orders. The tool tests find the program through VZ_BUILD_DIR and are skipped without it; the
// last one also needs ArgyllCMS.
constexpr VirtualInkSet kAllSets[] = {VirtualInkSet::Cmyk, VirtualInkSet::CmykOrGr, VirtualInkSet::CmykLcLm};

// Sets one plane and leaves the others at zero. The amount must lie in 0 to 255, as the cast would
// wrap 256 round to 0.
VirtualInkAmounts single(int plane, int amount) {
    VirtualInkAmounts a{};
    a[plane] = static_cast<uint8_t>(amount);
    return a;
}

double chroma(const Lab& lab) { return std::hypot(lab.a, lab.b); }
// The angle runs from -180 to 180, so two hues can only be subtracted directly when they do not
// lie on either side of that seam. Cyan at about -127 and magenta at about -2 degrees are both
// clear of it.
double hueDegrees(const Lab& lab) { return std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi; }

TEST(VirtualPrinter, PaperAndSolidsMeasureAsDocumented) {
    struct Case {
        VirtualInkSet set;
        int plane;  // -1: paper
        Lab expected;
    };
    // Cyan, black and the paper appear under more than one set on purpose: adding inks to a set
    // must not shift the ones it shares with the others.
    const Case cases[] = {
        {VirtualInkSet::Cmyk, -1, {95, 0, -2}},        {VirtualInkSet::Cmyk, 0, {16, 0, 0}},
        {VirtualInkSet::Cmyk, 1, {55, -37, -50}},      {VirtualInkSet::Cmyk, 2, {48, 74, -3}},
        {VirtualInkSet::Cmyk, 3, {89, -5, 93}},        {VirtualInkSet::CmykOrGr, 4, {65, 55, 75}},
        {VirtualInkSet::CmykOrGr, 5, {55, -70, 20}},   {VirtualInkSet::CmykLcLm, -1, {95, 0, -2}},
        {VirtualInkSet::CmykLcLm, 1, {55, -37, -50}},  {VirtualInkSet::CmykOrGr, 0, {16, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << virtualInkSetName(c.set) << " plane " << c.plane);
        VirtualPrinter printer(c.set);
        Lab lab = c.plane < 0 ? printer.paperWhite() : printer.measure(single(c.plane, 255));
        EXPECT_LT(deltaE76(lab, c.expected), 0.1) << lab.l << " " << lab.a << " " << lab.b;
    }
}

TEST(VirtualPrinter, LightInksAreWeakerInksOfTheSameHue) {
    VirtualPrinter printer(VirtualInkSet::CmykLcLm);
    // Subtracting 3 pairs each light ink with its full one: 4 goes with 1 and 5 with 2.
    for (int plane : {4, 5}) {
        Lab light = printer.measure(single(plane, 255));
        Lab full = printer.measure(single(plane - 3, 255));  // cyan 1, magenta 2
        SCOPED_TRACE(printer.planeName(plane));
        EXPECT_GT(light.l, full.l + 10.0);
        EXPECT_LT(light.l, printer.paperWhite().l - 10.0);
        EXPECT_LT(chroma(light), chroma(full));
        EXPECT_NEAR(hueDegrees(light), hueDegrees(full), 15.0);
        // a light solid lies close to the full ink's ramp, near a third of the amount
        // (not on it: a thin film of ink differs from sparse dots of a strong one)
        int nearest = 0;
        double best = 1e9;
        // Searches the full ink's ramp for the amount that looks most like the light solid. On a
        // tie the strict comparison below keeps the smaller amount.
        for (int v = 0; v <= 255; ++v) {
            double d = deltaE76(printer.measure(single(plane - 3, v)), light);
            if (d < best) best = d, nearest = v;
        }
        EXPECT_LT(best, 10.0);
        // A third of 255 is 85; the two bounds leave generous room on either side of it.
        EXPECT_GT(nearest, 40);
        EXPECT_LT(nearest, 130);
    }
}

TEST(VirtualPrinter, SingleInkRampsDarkenAndSaturateSteadily) {
    for (VirtualInkSet set : kAllSets) {
        VirtualPrinter printer(set);
        for (int plane = 0; plane < printer.planeCount(); ++plane) {
            SCOPED_TRACE(::testing::Message() << virtualInkSetName(set) << " " << printer.planeName(plane));
            const Lab paper = printer.paperWhite();
            // chroma as the distance from the paper's own slightly blue colour
            auto colourfulness = [&](const Lab& lab) { return std::hypot(lab.a - paper.a, lab.b - paper.b); };
            // Starting from the paper makes the first pass compare amount 1 with no ink at all, so
            // even the smallest amount has to darken.
            Lab previous = paper;
            Lab solid = printer.measure(single(plane, 255));
            double biggestStep = 0.0, firstStep = -1.0;
            for (int v = 1; v <= 255; ++v) {
                Lab lab = printer.measure(single(plane, v));
                EXPECT_LT(lab.l, previous.l) << "at " << v;
                // Black is left out because its solid is neutral: it ends only about 2 units from
                // the paper's colour in a and b, too little for a steady rise in colour to be
                // expected.
                if (plane != 0) {
                    // The small allowance absorbs floating point rounding where two neighbouring
                    // amounts have practically the same colour.
                    EXPECT_GE(colourfulness(lab), colourfulness(previous) - 1e-9) << "at " << v;
                    EXPECT_LE(colourfulness(lab), colourfulness(solid) + 1e-9) << "overshoot at " << v;
                }
                double step = deltaE76(lab, previous);
                // A colour difference is never negative, so -1 marks the step as not yet taken,
                // and only the step from paper to amount 1 is stored.
                if (firstStep < 0) firstStep = step;
                biggestStep = std::max(biggestStep, step);
                previous = lab;
            }
            // dot gain makes the light end steep, but no step jumps out
            EXPECT_LE(biggestStep, firstStep * 1.01);
            // mid-tone dot gain: half the amount covers more than half the distance
            Lab half = printer.measure(single(plane, 128));
            // Measured in lightness alone. For black, with the paper at 95 and the solid at 16,
            // the middle is 55.5, so amount 128 has to come out darker than that.
            double toPaper = printer.paperWhite().l - half.l, toSolid = half.l - solid.l;
            EXPECT_GT(toPaper, toSolid);
        }
    }
}

TEST(VirtualPrinter, OverprintsAreSmoothAndSaturateBeyondThreeInks) {
    VirtualPrinter printer(VirtualInkSet::CmykOrGr);
    // ramps of two inks together, of the three colour inks, and of black over them
    const std::vector<std::vector<int>> ramps = {{1, 2}, {1, 3}, {2, 3}, {1, 2, 3}, {4, 1}, {5, 2}};
    // The inks of each entry rise together by the same amount. Planes 4 and 1 are orange with
    // cyan, 5 and 2 green with magenta.
    for (const std::vector<int>& planes : ramps) {
        SCOPED_TRACE(::testing::Message() << "planes " << planes.front() << ".." << planes.back());
        Lab previous = printer.paperWhite();
        // Large enough that the first step, which has no predecessor, passes the kink check.
        double lastStep = 1e9;
        // Steps of 5 land exactly on 255, so the full overprint is included.
        for (int v = 5; v <= 255; v += 5) {
            VirtualInkAmounts a{};
            for (int p : planes) a[p] = static_cast<uint8_t>(v);
            Lab lab = printer.measure(a);
            EXPECT_LT(lab.l, previous.l) << "at " << v;
            double step = deltaE76(lab, previous);
            // Steps may shrink as the inks saturate, but each may exceed the one before it by less
            // than 15 percent. A sudden bend in the curve shows up as a larger jump.
            EXPECT_LT(step, lastStep * 1.15) << "a kink at " << v;
            lastStep = step;
            previous = lab;
        }
    }
    // Adding black to full cyan, magenta and yellow still darkens, but far less
    // than black darkens paper.
    VirtualInkAmounts cmy{0, 255, 255, 255};
    Lab previous = printer.measure(cmy);
    // Starting at 15 and adding 16 gives sixteen amounts ending exactly on 255. The check after
    // the loop depends on it, as it takes previous to be full black over the three solids.
    for (int k = 15; k <= 255; k += 16) {
        VirtualInkAmounts a = cmy;
        a[0] = static_cast<uint8_t>(k);
        Lab lab = printer.measure(a);
        EXPECT_LT(lab.l, previous.l) << "black " << k;
        previous = lab;
    }
    double overCmy = printer.measure(cmy).l - previous.l;
    double overPaper = printer.paperWhite().l - printer.measure(single(0, 255)).l;
    // Black takes paper from 95 down to 16, a drop of 79, so over the three solids it may add less
    // than about 12.
    EXPECT_LT(overCmy, 0.15 * overPaper);
    EXPECT_GT(previous.l, 5.0);  // a glossy surface never goes fully black
}

TEST(VirtualPrinter, PlanesTheInkSetLacksPrintNothing) {
    VirtualPrinter cmyk(VirtualInkSet::Cmyk);
    EXPECT_EQ(cmyk.planeCount(), 4);
    // Compared for exact equality, without a tolerance: planes beyond the set's count must not
    // enter the calculation at all, even at full amount.
    EXPECT_EQ(cmyk.measure(VirtualInkAmounts{0, 80, 0, 0, 255, 255, 255, 255}), cmyk.measure(single(1, 80)));
    VirtualPrinter six(VirtualInkSet::CmykOrGr);
    EXPECT_EQ(six.measure(VirtualInkAmounts{0, 0, 0, 0, 0, 0, 255, 255}), six.paperWhite());
    EXPECT_EQ(six.planeName(4), "orange");
    // The same plane number means different inks in different sets, so a name can only be asked of
    // a printer built for the right set.
    EXPECT_EQ(VirtualPrinter(VirtualInkSet::CmykLcLm).planeName(5), "light magenta");
}

TEST(MeasurementNoise, IsDeterministicAndOfTheRequestedSize) {
    const Lab lab{50, 10, -10};
    // Two sources share a seed and the third has its own. Each keeps its own sequence, so a and b
    // must be called equally often to stay in step.
    MeasurementNoise a(1.5, 42), b(1.5, 42), c(1.5, 43);
    bool differs = false;
    double sumSquares = 0.0, sumL = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        Lab x = a.apply(lab), y = b.apply(lab), z = c.apply(lab);
        EXPECT_EQ(x, y);
        // One difference anywhere is enough; the two seeds are not required to disagree on every
        // draw.
        differs = differs || !(x == z);
        double d = deltaE76(x, lab);
        sumSquares += d * d;
        sumL += x.l - lab.l;
    }
    EXPECT_TRUE(differs);
    // The tolerance is 2 percent of the requested size over 20000 draws. With a fixed seed the
    // figure is the same on each run, so this does not fail at random.
    EXPECT_NEAR(std::sqrt(sumSquares / n), 1.5, 0.03);  // root-mean-square Delta E
    EXPECT_NEAR(sumL / n, 0.0, 0.03);                     // unbiased
    // Size zero must return the colour bit for bit, so that a run without noise is exact.
    MeasurementNoise none(0.0, 42);
    EXPECT_EQ(none.apply(lab), lab);
    // the first draws do not depend on the platform's library
    MeasurementNoise fixed(1.0, 7);
    Lab first = fixed.apply(lab), again = MeasurementNoise(1.0, 7).apply(lab);
    EXPECT_EQ(first, again);
    EXPECT_GT(deltaE76(first, lab), 0.0);
}

TEST(VirtualPrinter, DisplayColoursAreSrgb) {
    struct Case {
        Lab lab;
        uint32_t rgb;
    };
    // Neutral colours must give three equal channels. Lightness 50 reflects about 18.4 percent of
    // the light, which the sRGB curve turns into 0.466, or 119 of 255, hence 0x77.
    const Case cases[] = {{{100, 0, 0}, 0xFFFFFF}, {{0, 0, 0}, 0x000000}, {{50, 0, 0}, 0x777777}};
    for (const Case& c : cases) EXPECT_EQ(labToDisplayColour(c.lab), c.rgb) << c.lab.l;
    VirtualPrinter printer(VirtualInkSet::CmykOrGr);
    uint32_t cyan = labToDisplayColour(printer.measure(single(1, 255)));
    // The colour is packed with red in the top of the three bytes and blue in the lowest, so the
    // shift isolates red and the mask blue.
    EXPECT_LT(cyan >> 16, 0x30u);            // little red
    EXPECT_GT(cyan & 0xFF, 0xB0u);           // much blue
    uint32_t yellow = labToDisplayColour(printer.measure(single(3, 255)));
    EXPECT_LT(yellow & 0xFF, 0x40u);

    // The zeros in the line are only placeholders: measureSwatch has to fill in both the Lab
    // values and the display colour. The second ink field is cyan, so the result must match the
    // colour computed directly above.
    SwatchLine s = measureSwatch(printer, parseSwatchLine("00,FF,00,00,00,00, C,0,0,0,000000"));
    EXPECT_LT(deltaE76(s.measured, {55, -37, -50}), 0.1);
    EXPECT_EQ(s.display, cyan);
}

// A small CGATS reader: keywords, the data format and the rows.
struct Cgats {
    std::string kind;
    std::map<std::string, std::string> keywords;
    std::vector<std::string> fields;
    std::vector<std::vector<std::string>> rows;
};

// Reads line by line with a small state machine, splitting at blanks. That suits the numeric rows
// checked here; a quoted text containing blanks would fall apart into several cells.
Cgats readCgats(const std::string& text) {
    Cgats c;
    std::istringstream in(text);
    std::string line;
    // The first line is the file type on its own, without a value, so it is taken before the
    // keyword handling starts.
    std::getline(in, c.kind);
    enum { Header, Format, Data } state = Header;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        if (w.empty()) continue;
        if (w[0] == "BEGIN_DATA_FORMAT") {
            state = Format;
        } else if (w[0] == "END_DATA_FORMAT" || w[0] == "END_DATA") {
            // Falling back to the header state lets keywords that stand between the format and the
            // data, such as the number of sets, be read as keywords.
            state = Header;
        } else if (w[0] == "BEGIN_DATA") {
            state = Data;
        } else if (state == Format) {
            // Appends instead of assigning, so a list of columns spread over several lines is
            // still read whole.
            c.fields.insert(c.fields.end(), w.begin(), w.end());
        } else if (state == Data) {
            c.rows.push_back(w);
        } else {
            // Keeps all text after the first blank, quotes included, which is why the tests expect
            // quoted values. A repeated keyword overwrites the earlier value. For a line without a
            // blank, find returns npos, adding 1 wraps to 0, and the whole line becomes the value.
            c.keywords[w[0]] = line.substr(line.find(' ') + 1);
        }
    }
    return c;
}

TEST(VirtualPrinter, CgatsFileHasTheInkSetsColumnsAndEveryRow) {
    struct Case {
        VirtualInkSet set;
        const char* rep;
        std::vector<std::string> device;
    };
    const Case cases[] = {
        {VirtualInkSet::Cmyk, "CMYK", {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}},
        {VirtualInkSet::CmykOrGr, "CMYKOG", {"CMYKOG_C", "CMYKOG_M", "CMYKOG_Y", "CMYKOG_K", "CMYKOG_O", "CMYKOG_G"}},
        {VirtualInkSet::CmykLcLm, "CMYKcm", {"CMYKcm_C", "CMYKcm_M", "CMYKcm_Y", "CMYKcm_K", "CMYKcm_c", "CMYKcm_m"}},
    };
    // The first line uses multiples of 0x33, which is 51 or exactly 20 percent of 255, so the
    // percentages come out round. Each ink has a different amount, so swapped columns cannot go
    // unnoticed. The last two inks must vanish for the four-ink set.
    std::vector<SwatchLine> swatches = {
        parseSwatchLine("33,00,66,99,CC,FF, C,12.34,-5.67,8.90,000000"),
        parseSwatchLine("00,00,00,00,00,00, S,95.00,0.00,-2.00,FFFFFF"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rep);
        Cgats file = readCgats(formatCgatsTi3(c.set, swatches));
        EXPECT_EQ(file.kind, "CTI3");
        EXPECT_EQ(file.keywords["COLOR_REP"], std::string("\"") + c.rep + "_LAB\"");
        EXPECT_EQ(file.keywords["DEVICE_CLASS"], "\"OUTPUT\"");
        std::vector<std::string> fields = {"SAMPLE_ID"};
        fields.insert(fields.end(), c.device.begin(), c.device.end());
        fields.insert(fields.end(), {"LAB_L", "LAB_A", "LAB_B"});
        EXPECT_EQ(file.fields, fields);
        // One identifier, the inks and three Lab values: 8 columns for four inks and 10 for six.
        EXPECT_EQ(file.keywords["NUMBER_OF_FIELDS"], std::to_string(fields.size()));
        EXPECT_EQ(file.keywords["NUMBER_OF_SETS"], "2");
        // Stops the test here if the count is wrong, since the first row is indexed below.
        ASSERT_EQ(file.rows.size(), 2u);
        for (const auto& row : file.rows) EXPECT_EQ(row.size(), fields.size());
        // device values in percent, C M Y K first: black 0x33 is 20 %
        const auto& row = file.rows[0];
        EXPECT_EQ(row[0], "1");
        EXPECT_EQ(row[1], "0.0000");   // cyan
        EXPECT_EQ(row[2], "40.0000");  // magenta 0x66
        EXPECT_EQ(row[3], "60.0000");  // yellow 0x99
        EXPECT_EQ(row[4], "20.0000");  // black 0x33
        if (c.device.size() == 6) {
            EXPECT_EQ(row[5], "80.0000");
            EXPECT_EQ(row[6], "100.0000");
        }
        // Counted from the end because the Lab columns begin at index 5 with four inks and at
        // index 7 with six.
        EXPECT_EQ(std::vector<std::string>(row.end() - 3, row.end()),
                  (std::vector<std::string>{"12.3400", "-5.6700", "8.9000"}));
    }
}

// An unset variable gives an empty path, which the tool tests take as the signal to skip. They
// must check it before using toolPath, which would otherwise yield a path relative to the current
// directory.
std::filesystem::path buildDir() {
    const char* dir = std::getenv("VZ_BUILD_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

std::filesystem::path toolPath() { return buildDir() / "bin" / "vz-virtual-printer"; }

std::string readText(const std::filesystem::path& p) {
    std::vector<uint8_t> bytes = test::readFileBytes(p);
    return std::string(bytes.begin(), bytes.end());
}

// Goes through raw bytes so that the CRLF and LF ends in the test inputs reach the tool unchanged.
void writeText(const std::filesystem::path& p, const std::string& text) {
    test::writeFileBytes(p, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(VirtualPrinterTool, MeasuresLinesProfilesAndSingleCombinations) {
    if (buildDir().empty()) GTEST_SKIP() << "VZ_BUILD_DIR is not set (run the suite through ctest)";
    test::TempFolder scratch;

    // Amounts are listed from plane 0 and may stop early: "0,255" is no black and full cyan, with
    // the remaining planes at zero.
    test::CommandResult lab = test::runCommand(toolPath(), {"--ink-set", "CMYK", "--lab", "0,255"}, {}, scratch);
    EXPECT_EQ(lab.exitCode, 0) << lab.err;
    std::istringstream printed(lab.out);
    Lab cyan;
    printed >> cyan.l >> cyan.a >> cyan.b;
    EXPECT_LT(deltaE76(cyan, {55, -37, -50}), 0.1) << lab.out;
    // Two blanks in the whole output mean three numbers and no label or unit beside them, so a
    // script can read the result as it is.
    EXPECT_EQ(std::count(lab.out.begin(), lab.out.end(), ' '), 2) << lab.out;

    // a lines file: every line measured, noise seeded
    writeText(scratch / "in.txt", "00,FF,00,00,00,00, C,0,0,0,000000\r\n\n00,00,00,00,00,00, S,0,0,0,000000\n");
    std::vector<std::string> args = {"--ink-set", "CMYK_OrGr", "--noise", "0.5", "--seed", "9",
                                     (scratch / "in.txt").string(), (scratch / "out.txt").string(),
                                     "--cgats", (scratch / "out.ti3").string()};
    test::CommandResult run = test::runCommand(toolPath(), args, {}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Besides being read line by line, this stream keeps the first run's output: str() returns the
    // full text wherever reading has stopped, and the repeat run is compared with it below.
    std::istringstream lines(readText(scratch / "out.txt"));
    std::vector<SwatchLine> measured;
    for (std::string line; std::getline(lines, line);) measured.push_back(parseSwatchLine(line));
    // The input mixes a CRLF line, an empty line and an LF line. The empty one produces no output,
    // so two are left.
    ASSERT_EQ(measured.size(), 2u);
    // With noise of size 0.5, a distance of 3 leaves ample room, while the check for more than
    // zero proves that noise was added at all.
    EXPECT_LT(deltaE76(measured[0].measured, {55, -37, -50}), 3.0);
    EXPECT_GT(deltaE76(measured[0].measured, {55, -37, -50}), 0.0);
    EXPECT_EQ(measured[1].type, SwatchType::Reference);
    EXPECT_EQ(readCgats(readText(scratch / "out.ti3")).rows.size(), 2u);
    test::CommandResult again = test::runCommand(toolPath(), args, {}, scratch);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(readText(scratch / "out.txt"), lines.str()) << "same seed, same measurements";

    // a profile: only its swatches change
    writeText(scratch / "p.icc", "[Profile Info]\nProfile_Desc=Test\n\n[SWATCHES]\nCOUNT=2\n1=00,00,FF,00,00,00, C,0,0,0,000000\n\n");
    run = test::runCommand(toolPath(), {"--ink-set", "CMYK", (scratch / "p.icc").string(), (scratch / "q.icc").string()},
                           {}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    IniFile profile(scratch / "q.icc");
    EXPECT_EQ(profile.readString("Profile Info", "Profile_Desc", ""), "Test");
    std::vector<SwatchLine> swatches = readSwatches(profile);
    // COUNT is 2 but key 0 is missing, so just one swatch comes back and index 0 holds the one
    // stored under key 1.
    ASSERT_EQ(swatches.size(), 1u);
    EXPECT_LT(deltaE76(swatches[0].measured, {48, 74, -3}), 0.1);

    // the built-in list
    run = test::runCommand(toolPath(), {"--ink-set", "CMYK_LCLM", "--builtin"}, {}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without an output file the lines go to standard output, one for each swatch, so counting
    // line ends counts swatches.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), kBuiltinSwatchCount);
}

TEST(VirtualPrinterTool, RefusesBadInputWithAMessage) {
    if (buildDir().empty()) GTEST_SKIP() << "VZ_BUILD_DIR is not set (run the suite through ctest)";
    test::TempFolder scratch;
    writeText(scratch / "bad.txt", "00,FF,00,00,00,00, C,0,0,0,000000\nFF,FF\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* mentions;
    };
    // The exit code tells two kinds of failure apart: 2 for a command line that makes no sense, 1
    // for an input file that cannot be read or parsed. A bad line is reported with its file and
    // its number counted from 1, so "FF,FF" on the second line gives "bad.txt:2". Five amounts are
    // too many for CMYK's four planes.
    const Case cases[] = {
        {{"--ink-set", "CMYK", (scratch / "bad.txt").string()}, 1, "bad.txt:2"},
        {{"--ink-set", "RGB", "--builtin"}, 2, "unknown ink set"},
        {{"--builtin"}, 2, "--ink-set is required"},
        {{"--ink-set", "CMYK", "--lab", "0,300"}, 2, "above 255"},
        {{"--ink-set", "CMYK", "--lab", "0,1,2,3,4"}, 2, "more amounts"},
        {{"--ink-set", "CMYK", (scratch / "missing.txt").string()}, 1, "cannot read"},
    };
    for (const Case& c : cases) {
        test::CommandResult r = test::runCommand(toolPath(), c.args, {}, scratch);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

// ArgyllCMS builds a profile from the virtual printer's measurement file; its
// solids must come back where the virtual printer put them, which they only do
// when every column means what the file says.
TEST(VirtualPrinterTool, ArgyllProfilesFromTheMeasurementFile) {
    if (buildDir().empty()) GTEST_SKIP() << "VZ_BUILD_DIR is not set (run the suite through ctest)";
    if (!std::filesystem::exists("/usr/bin/colprof") || !std::filesystem::exists("/usr/bin/xicclu"))
        GTEST_SKIP() << "ArgyllCMS (colprof, xicclu) is not installed";
    test::TempFolder scratch;
    std::string grid;
    // Four evenly spaced levels for each of four inks make 256 patches, with paper and all solids
    // among them.
    const int levels[] = {0, 85, 170, 255};
    for (int y : levels)
        for (int m : levels)
            for (int c : levels)
                for (int k : levels) {
                    // Swatch lines start with black, so the loop variables are put in the order k,
                    // c, m, y. The measured values and the display colour stay at zero for the
                    // tool to fill in.
                    SwatchLine s{{uint8_t(k), uint8_t(c), uint8_t(m), uint8_t(y), 0, 0}, SwatchType::Measured, {}, 0};
                    grid += formatSwatchLine(s) + "\n";
                }
    writeText(scratch / "grid.txt", grid);
    test::CommandResult run = test::runCommand(
        toolPath(), {"--ink-set", "CMYK", (scratch / "grid.txt").string(), (scratch / "grid.out").string(), "--cgats",
                     (scratch / "grid.ti3").string()},
        {}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // colprof is given the name without an extension: it reads grid.ti3, written by the run above,
    // and leaves grid.icc beside it. The --cgats file must therefore keep this base name.
    run = test::runCommand("/usr/bin/colprof", {"-ql", "-ax", (scratch / "grid").string()}, {}, scratch);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    VirtualPrinter printer(VirtualInkSet::Cmyk);
    struct Probe {
        const char* cmyk;  // ArgyllCMS order, 0..1
        VirtualInkAmounts ours;
    };
    // The left column starts with cyan and ends with black, the right one starts with black: "1 0
    // 0 0" is {0, 255} and "0 0 0 1" is {255}. The last probe mixes cyan 170 and magenta 85, which
    // are 0.6667 and 0.3333 of 255, and is also a patch of the grid.
    const Probe probes[] = {{"1 0 0 0", {0, 255}},       {"0 1 0 0", {0, 0, 255}},
                            {"0 0 1 0", {0, 0, 0, 255}}, {"0 0 0 1", {255}},
                            {"0 0 0 0", {}},             {"0.6667 0.3333 0 0", {0, 170, 85}}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.cmyk);
        writeText(scratch / "probe.txt", std::string(p.cmyk) + "\n");
        // xicclu reads standard input, which runCommand ties to /dev/null: sh redirects it
        test::CommandResult lu = test::runCommand(
            "/bin/sh", {"-c", "exec /usr/bin/xicclu -ff -ir -pl \"$0\" < \"$1\"", (scratch / "grid.icc").string(),
                        (scratch / "probe.txt").string()},
            {}, scratch);
        ASSERT_EQ(lu.exitCode, 0) << lu.err;
        // Takes the result from behind this marker, which is 9 characters long, so that the echoed
        // input values are not read by mistake. Reading three numbers then ignores whatever
        // follows them on the line.
        std::size_t arrow = lu.out.find("-> Lut ->");
        ASSERT_NE(arrow, std::string::npos) << lu.out;
        std::istringstream values(lu.out.substr(arrow + 9));
        Lab argyll;
        values >> argyll.l >> argyll.a >> argyll.b;
        // The limit allows for the profile's own fitting error but not for exchanged columns: cyan
        // and magenta solids lie 111 units apart in a alone. The expected colour comes from the
        // model without noise, as the grid was measured without noise too.
        EXPECT_LT(deltaE2000(argyll, printer.measure(p.ours)), 6.0);
    }
}

}  // namespace
}  // namespace vz
