// The monitor record: its boxes and sliders, "Monitors.ini", the engine's
// monitor model, and the record a display's ICC profile gives.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "gma/display_profile.h"
#include "gma/monitor_settings.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Positions and values convert both ways, but a slider has whole steps only, so the way back from
// a position is compared with a tolerance.
TEST(MonitorSettings, SlidersBoxesAndPaletteLevel) {
    const MonitorRecord defaults;
    EXPECT_EQ(fieldBrightnessPosition(defaults.fieldBrightness), 44);
    EXPECT_EQ(gammaPosition(defaults.redGamma), 186);
    EXPECT_EQ(flareRatioPosition(defaults.flareRatio), 10);
    EXPECT_NEAR(gammaAt(186), 2.2, 0.01);
    EXPECT_NEAR(fieldBrightnessAt(44), 81.45, 0.01);
    EXPECT_DOUBLE_EQ(flareRatioAt(10), 0.01);
    // Values the boxes accept but no slider can show.
    EXPECT_EQ(fieldBrightnessPosition(0), 1);
    // Far too large a value stops one short of the maximum, not on it.
    EXPECT_EQ(fieldBrightnessPosition(1e9), kFieldBrightnessMax - 1);
    EXPECT_EQ(gammaPosition(0), 0);
    // Zero and negative gammas go to opposite ends of the slider.
    EXPECT_EQ(gammaPosition(-1), 255);
    EXPECT_EQ(flareRatioPosition(std::nan("")), 0);

    // Levels are held to 500 to 2000 and lose their fraction; NaN, which fails every ordered
    // comparison, has to come out as the lower limit.
    const std::pair<double, int32_t> levels[] = {{300, 500}, {2500, 2000}, {1200.4, 1200}, {std::nan(""), 500}};
    for (auto [typed, stored] : levels) EXPECT_EQ(clampPaletteLevel(typed), stored) << typed;

    EXPECT_EQ(monitorFieldText(0.4124), "0.41240");
    EXPECT_EQ(readMonitorField("1.5"), 1.5);
    EXPECT_EQ(readMonitorField(""), 0.0);
    EXPECT_EQ(readMonitorField("abc"), 0.0);
    // The default primaries at full drive add up to the D65 white with Y = 1.
    const Xyz white = primariesWhite(defaults);
    EXPECT_NEAR(white.x, 0.9505, 1e-9);
    EXPECT_NEAR(white.y, 1.0, 1e-9);
    EXPECT_NEAR(white.z, 1.089, 1e-9);

    // An arrow moves by 2, and a move too far is refused, not shortened: 97 would go to 99 and 1
    // to -1, so both give nullopt, while 2 may still reach 0.
    EXPECT_EQ(sliderArrow(44, 100, true), 46);
    EXPECT_EQ(sliderArrow(97, 100, true), std::nullopt);
    EXPECT_EQ(sliderArrow(2, 100, false), 0);
    EXPECT_EQ(sliderArrow(1, 100, false), std::nullopt);
}

TEST(MonitorSettings, MonitorsIniRoundTripListAndNewSections) {
    test::TempFolder dir;
    // The test never makes the subfolder, so the first write has to.
    MonitorFile file(dir / "Kestrawyn" / "Monitors.ini");
    MonitorRecord held;
    file.read(0, held);  // no file: the record stays
    EXPECT_EQ(held, MonitorRecord());
    EXPECT_TRUE(file.list().empty());

    MonitorRecord current;
    current.desc = "Current";
    current.red = {0.45, 0.23, 0.02};
    current.blueGamma = 1.8;
    current.fieldBrightness = 120;
    current.paletteLevel = 2000;
    file.write(0, current);
    MonitorRecord office;
    office.desc = "A name longer than twenty characters";
    file.write(2, office);

    MonitorRecord read;
    file.read(0, read);
    EXPECT_EQ(read, current);
    // Reads over the record that still holds the current monitor, so a matching red shows that
    // stored keys replace held values.
    file.read(2, read);
    EXPECT_EQ(read.desc, "A name longer than t");
    EXPECT_EQ(read.red, office.red);

    const std::vector<MonitorFile::Entry> list = file.list();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].section, 2);  // a gap keeps each item on its own section
    // One past the highest section in use; the gap at 1 is not filled.
    EXPECT_EQ(file.newSection(), 3);

    // Keys missing from a section keep the values held.
    std::ofstream(file.path(), std::ios::app) << "[MON_5]\nDESC=Partial\nRG=2.4\n";
    // Starts from values unlike the defaults, so a key that was kept can be told from one that was
    // reset.
    MonitorRecord partial = current;
    file.read(5, partial);
    EXPECT_EQ(partial.desc, "Partial");
    EXPECT_EQ(partial.redGamma, 2.4);
    EXPECT_EQ(partial.red, current.red);
    EXPECT_EQ(file.newSection(), 6);

    // The second argument is a position in the list, not a section: position 2 is section 5,
    // "Partial". Position 0 gets a fresh name, here number 4 with three entries listed.
    EXPECT_EQ(proposedMonitorName(file.list(), 0), "Untitled4");
    EXPECT_EQ(proposedMonitorName(file.list(), 2), "Partial");
    // Overwriting needs both an unchanged name and a selection other than position 0.
    EXPECT_TRUE(answerOverwritesSelection(file.list(), 2, "Partial"));
    EXPECT_FALSE(answerOverwritesSelection(file.list(), 2, "Other"));
    EXPECT_FALSE(answerOverwritesSelection(file.list(), 0, "Current"));  // the current monitor is never overwritten
}

TEST(MonitorSettings, EngineTakesTheMonitorOrKeepsItsOwn) {
    ColourEngine engine{std::filesystem::path()};
    // Converted once, before any monitor is applied, so the later results differ only through the
    // monitor.
    const Jab grey = engine.models().RgbToJab(128, 128, 128);
    const Rgb before = engine.models().JabToMonitorRgb(grey);
    MonitorRecord dark;
    dark.redGamma = dark.greenGamma = dark.blueGamma = 1.0;
    ASSERT_TRUE(applyMonitorRecord(engine, dark));
    const Rgb linear = engine.models().JabToMonitorRgb(grey);
    // At gamma 2.2 a drive of 128 gives about 0.22 of full light, which gamma 1 reaches near 56.
    EXPECT_LT(linear.g, before.g - 20);  // a linear monitor needs less drive for the same grey

    // Three records that cannot be inverted: two equal primaries make the matrix singular, and
    // zero brightness or zero gamma leaves nothing to divide by.
    MonitorRecord singular, unlit, flat;
    singular.green = singular.red;
    unlit.fieldBrightness = 0;
    flat.greenGamma = 0;
    for (const MonitorRecord& bad : {singular, unlit, flat}) {
        EXPECT_FALSE(applyMonitorRecord(engine, bad));
        // Compared with the last accepted monitor, not the first: a refused record must leave no
        // part of itself behind.
        EXPECT_EQ(engine.models().JabToMonitorRgb(grey), linear);
    }
}

// A matrix display profile as a calibration program writes it.
struct IccBuilder {
    // Kept in insertion order, which sets the order of the tag table and lets a test remove a tag
    // by index.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tags;
    // ICC files store numbers with the highest byte first.
    static void be32(std::vector<uint8_t>& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    }
    // Signed fixed point with 16 fraction bits: 1.0 becomes 65536. The step through int32_t keeps
    // negative values in two's complement.
    static void s15(std::vector<uint8_t>& b, double v) { be32(b, uint32_t(int32_t(std::lround(v * 65536)))); }
    void xyz(const std::string& sig, Xyz v) {
        std::vector<uint8_t> b{'X', 'Y', 'Z', ' ', 0, 0, 0, 0};
        s15(b, v.x), s15(b, v.y), s15(b, v.z);
        tags.emplace_back(sig, b);
    }
    // A curve with a count of 1 holds a single gamma in 8.8 fixed point: 2.2 * 256 is cut to 563,
    // bytes 2 and 51, which reads back as 2.199. Two zero bytes then fill the body to 16.
    void gamma(const std::string& sig, double g) {
        std::vector<uint8_t> b{'c', 'u', 'r', 'v', 0, 0, 0, 0};
        be32(b, 1);
        b.push_back(uint8_t(int(g * 256) >> 8)), b.push_back(uint8_t(int(g * 256) & 0xFF));
        b.push_back(0), b.push_back(0);
        tags.emplace_back(sig, b);
    }
    // Parametric curve type 3: a power segment from 0.04045 upwards and a straight line below it,
    // with the parameters in the order g, a, b, c, d.
    void srgbCurve(const std::string& sig) {
        std::vector<uint8_t> b{'p', 'a', 'r', 'a', 0, 0, 0, 0, 0, 3, 0, 0};
        for (double v : {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}) s15(b, v);
        tags.emplace_back(sig, b);
    }
    void desc(const std::string& text) {
        std::vector<uint8_t> b{'d', 'e', 's', 'c', 0, 0, 0, 0};
        // The count includes the closing zero byte.
        be32(b, uint32_t(text.size() + 1));
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
        // Zeros leave the Unicode and ScriptCode parts after the ASCII text empty.
        b.resize(b.size() + 80, 0);
        tags.emplace_back("desc", b);
    }
    // Lays out a 128-byte header, the tag count, the tag table and then the bodies. Only the
    // header fields set here are filled; the colour space must be four characters, hence the blank
    // in "RGB ".
    std::vector<uint8_t> bytes(const char* space = "RGB ") const {
        std::vector<uint8_t> out(128, 0);
        std::copy(space, space + 4, out.begin() + 16);
        const char* acsp = "acsp";
        std::copy(acsp, acsp + 4, out.begin() + 36);
        be32(out, uint32_t(tags.size()));
        std::vector<uint8_t> data;
        // Offsets count from the start of the file, so the table size must be known first: with 8
        // tags the bodies begin at 132 + 96 = 228.
        const std::size_t start = 132 + 12 * tags.size();
        for (const auto& [sig, body] : tags) {
            for (char c : sig) out.push_back(uint8_t(c));
            be32(out, uint32_t(start + data.size()));
            be32(out, uint32_t(body.size()));
            data.insert(data.end(), body.begin(), body.end());
            // Pads after the true size is recorded, so the next body starts on a multiple of four:
            // a 118-byte description takes up 120.
            data.resize((data.size() + 3) / 4 * 4, 0);
        }
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
};

// Each channel has its own curve, so swapped channels would show. The white point tag holds D50
// and there is no adaptation tag, so the display's own white is not stored in the profile.
IccBuilder srgbLikeProfile() {
    IccBuilder icc;
    icc.xyz("rXYZ", {0.4361, 0.2225, 0.0139});  // sRGB's primaries adapted to D50
    icc.xyz("gXYZ", {0.3851, 0.7169, 0.0971});
    icc.xyz("bXYZ", {0.1431, 0.0606, 0.7141});
    icc.xyz("wtpt", {0.9642, 1.0, 0.8249});
    icc.gamma("rTRC", 2.2);
    icc.gamma("gTRC", 1.8);
    icc.srgbCurve("bTRC");
    icc.desc("Office display calibrated");
    return icc;
}

TEST(DisplayProfile, MatrixProfileGivesPrimariesWhiteAndGammas) {
    MonitorRecord base;
    base.fieldBrightness = 120;
    base.paletteLevel = 2000;
    const std::optional<MonitorRecord> m = monitorFromIccProfile(srgbLikeProfile().bytes(), base);
    ASSERT_TRUE(m);
    // Back from D50 to the display's white: sRGB's own primaries and D65.
    EXPECT_NEAR(m->red.x, 0.4124, 0.002);
    EXPECT_NEAR(m->red.y, 0.2126, 0.002);
    EXPECT_NEAR(m->green.y, 0.7152, 0.002);
    EXPECT_NEAR(m->blue.z, 0.9505, 0.003);
    EXPECT_NEAR(m->white.x, 0.9505, 0.002);
    EXPECT_NEAR(m->white.z, 1.089, 0.003);
    EXPECT_EQ(m->flare, m->white);
    EXPECT_NEAR(m->redGamma, 2.2, 0.01);
    EXPECT_NEAR(m->greenGamma, 1.8, 0.01);
    // The matching gamma is log 0.5 / log 0.7354, about 2.255.
    EXPECT_NEAR(m->blueGamma, 2.26, 0.01);  // the sRGB curve gives half its light at 0.735
    EXPECT_EQ(m->desc, "Office display calib");
    // The profile has no tag for these two, so they come from the base record.
    EXPECT_EQ(m->fieldBrightness, 120);
    EXPECT_EQ(m->paletteLevel, 2000);

    EXPECT_FALSE(monitorFromIccProfile(srgbLikeProfile().bytes("CMYK"), base));
    IccBuilder noCurves = srgbLikeProfile();
    // Index 4 relies on the order in which srgbLikeProfile adds its tags.
    noCurves.tags.erase(noCurves.tags.begin() + 4);  // rTRC
    EXPECT_FALSE(monitorFromIccProfile(noCurves.bytes(), base));
    std::vector<uint8_t> cut = srgbLikeProfile().bytes();
    // 200 bytes end inside the tag table, which runs from 132 to 228, so the bodies it points to
    // are gone.
    cut.resize(200);
    EXPECT_FALSE(monitorFromIccProfile(cut, base));
}

TEST(DisplayProfile, ColordIsAskedOverTheSystemBus) {
    // Only quoted strings are collected, with the type word skipped and an escaped quote restored.
    EXPECT_EQ(gvariantStrings("([objectpath '/a/b', '/c\\'d'],)"), (std::vector<std::string>{"/a/b", "/c'd"}));

    // A stand-in for gdbus answering as colord does for one display with a profile.
    test::TempFolder dir;
    const std::filesystem::path icc = dir / "display.icc";
    test::writeFileBytes(icc, srgbLikeProfile().bytes());
    const std::filesystem::path gdbus = dir / "gdbus";
    // The script picks its reply from the joined arguments and fails on any other call. The
    // temporary stream closes at the end of the statement, so the script is complete before it is
    // run.
    std::ofstream(gdbus) << "#!/bin/sh\n"
                            "case \"$*\" in\n"
                            "*GetDevicesByKind*) echo \"([objectpath '/org/freedesktop/ColorManager/devices/xrandr_1'],)\";;\n"
                            "*Device\\ Profiles*) echo \"(<[objectpath '/org/freedesktop/ColorManager/profiles/icc_1']>,)\";;\n"
                            "*Profile\\ Filename*) echo \"(<'"
                         << icc.string()
                         << "'>,)\";;\n"
                            "*) exit 1;;\n"
                            "esac\n";
    ::chmod(gdbus.c_str(), 0755);
    // Copied into a string, since the pointer from getenv may not survive the setenv calls below.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir.path().string() + ":" + path).c_str(), 1);
    // The folder comes first in PATH, so the script is found before an installed gdbus.
    std::optional<std::vector<uint8_t>> found = ColordDisplayProfile().displayProfile();
    ::setenv("PATH", (dir.path().string() + "/none").c_str(), 1);
    std::optional<std::vector<uint8_t>> none = ColordDisplayProfile().displayProfile();
    ::setenv("PATH", path.c_str(), 1);
    // Checked only after PATH is restored: a failing ASSERT returns at once and would leave later
    // tests with the changed PATH.
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, srgbLikeProfile().bytes());
    EXPECT_FALSE(none);  // no gdbus: no profile, no failure
}

}  // namespace
}  // namespace vz
