// Profile colour tables: 256-entry keys with their fallbacks, ink curves read and
// applied, and black folded into cyan, magenta and yellow.
#include "colour/profile_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "platform/ini_file.h"

namespace vz {
namespace {

// Joins item(0) to item(count - 1) with commas and adds none at the end, so count is exactly the
// number of fields a reader will split out. The wrong-count cases depend on that.
std::string list(int count, const std::function<std::string(int)>& item) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += item(i);
    }
    return text;
}

// No entry equals its own index, since i = 255 - i has no whole solution. A table filled with this
// beforehand therefore shows whether a reader left it alone, reset it to the identity or stored
// new values.
ByteTable reversedTable() {
    ByteTable t;
    for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(255 - i);
    return t;
}

TEST(ProfileTablesTest, TableValuesAreAcceptedOnlyWhole) {
    const std::string reversed = list(256, [](int i) { return std::to_string(255 - i); });
    // Only the last item of the reversed list begins with 0, so the search from the end hits entry
    // 255. The count stays 256, which makes the failure one of content, not of length.
    std::string withX = reversed;
    withX.replace(withX.rfind(",0"), 2, ",x");
    // The two failures end differently: a wrong count leaves the caller's table as it was, while a
    // bad item resets the whole table to the identity, even when 255 good items come before it.
    // Whole numbers outside a byte are cut to their low 8 bits: item 10 is written as 10 + 256 -
    // 512 = -246, which reads back as 10. 4294967296 is refused all the same, although its low 8
    // bits are 0.
    struct Case {
        const char* name;
        std::string value;
        TableValue result;
        ByteTable expected;  // starting from reversedTable()
    } cases[] = {
        {"256 numbers", list(256, [](int i) { return std::to_string(i); }), TableValue::accepted, identityTable()},
        {"spaces and signs", list(256, [](int i) { return (i % 2 ? " +" : "  ") + std::to_string(i) + " "; }),
         TableValue::accepted, identityTable()},
        {"low 8 bits kept", list(256, [](int i) { return std::to_string(i + 256 * (i % 3) - 512 * (i % 5 == 0)); }),
         TableValue::accepted, identityTable()},
        {"255 items", list(255, [](int i) { return std::to_string(i); }), TableValue::wrongCount, reversedTable()},
        {"257 items", list(257, [](int i) { return std::to_string(i); }), TableValue::wrongCount, reversedTable()},
        {"empty", "", TableValue::wrongCount, reversedTable()},
        {"one item x", withX, TableValue::notNumeric, identityTable()},
        {"empty item", list(256, [](int i) { return i == 7 ? std::string() : std::to_string(i); }),
         TableValue::notNumeric, identityTable()},
        {"decimal", list(256, [](int i) { return i == 0 ? std::string("1.5") : std::to_string(i); }),
         TableValue::notNumeric, identityTable()},
        {"too large", list(256, [](int i) { return i == 9 ? std::string("4294967296") : std::to_string(i); }),
         TableValue::notNumeric, identityTable()},
        {"two signs", list(256, [](int i) { return i == 9 ? std::string("+-9") : std::to_string(i); }),
         TableValue::notNumeric, identityTable()},
        {"hexadecimal", list(256, [](int i) { return i == 255 ? std::string("0xFF") : std::to_string(i); }),
         TableValue::accepted, identityTable()},
        {"inner space", list(256, [](int i) { return i == 9 ? std::string("1 2") : std::to_string(i); }),
         TableValue::notNumeric, identityTable()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled anew for each case, because a result of wrongCount is checked by finding these
        // old values still in place.
        ByteTable table = reversedTable();
        EXPECT_EQ(readTableValue(c.value, table), c.result);
        EXPECT_EQ(table, c.expected);
    }
}

TEST(ProfileTablesTest, InkCurvesComeFromTheCurvesSectionUnlessAGammaIsGiven) {
    const std::string reversed = list(256, [](int i) { return std::to_string(255 - i); });
    // Keys are section and name joined by a slash, as the lookup below builds them. One good
    // curve, one an item short and one with a bad first item stand beside inks with no key at all.
    const std::map<std::string, std::string> profile = {
        {"Curves/Cyan", reversed},
        {"Curves/Black", list(255, [](int i) { return std::to_string(255 - i); })},
        {"Curves/Magenta", "x," + reversed.substr(reversed.find(',') + 1)},
        {"Black Generation/L_TO_KR", list(256, [](int) { return std::string("200"); })},
    };
    int asked = 0;
    // Counts each lookup and answers nullopt for a missing key, so absent and malformed values are
    // told apart at the source. It holds profile and asked by reference, so both must outlive it.
    const ProfileValues values = [&](std::string_view section, std::string_view key) -> std::optional<std::string> {
        ++asked;
        const auto found = profile.find(std::string(section) + "/" + std::string(key));
        if (found == profile.end()) return std::nullopt;
        return found->second;
    };

    // A gamma of 0 selects the curves stored in the profile. Each ink falls back separately: cyan
    // keeps its reversed curve although black and magenta are unusable.
    const InkCurves curves = InkCurves::read(values, 0);
    EXPECT_EQ(curves.curves[InkCurves::cyan], reversedTable());
    EXPECT_EQ(curves.curves[InkCurves::black], identityTable());    // 255 items
    EXPECT_EQ(curves.curves[InkCurves::magenta], identityTable());  // "x"
    EXPECT_EQ(curves.curves[InkCurves::blue], identityTable());     // absent

    // The read above has raised the counter; from zero it can show that a given gamma bypasses the
    // profile altogether, even for cyan, which has a valid curve there.
    asked = 0;
    const InkCurves power = InkCurves::read(values, 2.0);
    EXPECT_EQ(asked, 0);
    for (const ByteTable& curve : power.curves) {
        EXPECT_EQ(curve[0], 0);
        EXPECT_EQ(curve[128], 64);  // 255 * (128/255)^2 = 64.25
        EXPECT_EQ(curve[255], 255);
    }
    EXPECT_EQ(powerCurve(-1.0)[0], 255);  // infinity limited
    // NaN has no usable power curve and gives the identity, unlike the infinity above, which is
    // limited to the top of the byte range.
    EXPECT_EQ(powerCurve(std::nan("")), identityTable());

    const BlackBlendTables blend = BlackBlendTables::read(values);
    EXPECT_EQ(blend.tables[BlackBlendTables::L_TO_KR][17], 200);
    EXPECT_EQ(blend.tables[BlackBlendTables::KR_TO_L], identityTable());
}

TEST(ProfileTablesTest, TablesAreReadFromAProfileFileWhateverTheCaseOfItsNames) {
    const std::string reversed = list(256, [](int i) { return std::to_string(255 - i); });
    // Section and key names differ in case from those used in the test above, and the lookup
    // through valuesOf must still find them. Green has three items, so it takes the identity
    // without disturbing yellow.
    const IniFile profile = IniFile::fromText("[Profile Info]\nName=test\n[curves]\nYELLOW=" + reversed +
                                              "\nGreen=1,2,3\n[BLACK GENERATION]\nl_to_cr=" + reversed + "\n");
    const InkCurves curves = InkCurves::read(valuesOf(profile), 0);
    EXPECT_EQ(curves.curves[InkCurves::yellow], reversedTable());
    EXPECT_EQ(curves.curves[InkCurves::green], identityTable());
    const BlackBlendTables blend = BlackBlendTables::read(valuesOf(profile));
    EXPECT_EQ(blend.tables[BlackBlendTables::L_TO_CR], reversedTable());
    EXPECT_EQ(blend.tables[BlackBlendTables::CR_TO_L], identityTable());
}

TEST(ProfileTablesTest, EachInkUsesItsOwnCurve) {
    InkCurves curves;
    // Each curve is constant, so the output names the curve that was used whatever the input was,
    // including 300 and -4. Black comes first in the table order but fourth in the arguments of
    // apply: K = 8 must become 1 and C = 5 must become 11.
    for (int ink = 0; ink < 8; ++ink) curves.curves[size_t(ink)].fill(uint8_t(10 * ink + 1));
    int32_t C = 5, M = 6, Y = 7, K = 8, orange = 300, green = -4, red = 0, blue = 255;
    curves.apply(C, M, Y, K, orange, green, red, blue);
    EXPECT_EQ((std::array<int32_t, 8>{K, C, M, Y, orange, green, red, blue}),
              (std::array<int32_t, 8>{1, 11, 21, 31, 41, 51, 61, 71}));

    const InkCurves identity;
    for (int32_t v : {0, 1, 128, 254, 255}) {
        // apply writes its results back through its arguments, so each ink needs a variable of its
        // own.
        int32_t a = v, b = v, c = v, d = v, e = v, f = v, g = v, h = v;
        identity.apply(a, b, c, d, e, f, g, h);
        EXPECT_EQ((std::array<int32_t, 8>{a, b, c, d, e, f, g, h}), (std::array<int32_t, 8>{v, v, v, v, v, v, v, v}));
    }
}

TEST(ProfileTablesTest, BlackFoldsIntoCmyAsTheUnionOfCoverages) {
    const BlackBlendTables identity;
    BlackBlendTables halfCyan;  // cyan ink v covers v/2 linearly
    // The table is entered and read from the light end: ink 200 looks up entry 255 - 200 = 55,
    // which holds 255 - 100 = 155, and the coverage is 255 - 155 = 100.
    for (int j = 0; j < 256; ++j) halfCyan.tables[BlackBlendTables::CR_TO_L][size_t(j)] = uint8_t(255 - (255 - j) / 2);
    BlackBlendTables keepsBlack;
    // With no ink at all the lookup is at entry 255, and 200 there leaves 255 - 200 = 55 of black
    // in the result.
    keepsBlack.tables[BlackBlendTables::L_TO_KR][255] = 200;

    struct Case {
        const char* name;
        const BlackBlendTables* tables;
        std::array<int32_t, 4> in, out;  // C, M, Y, K
    } cases[] = {
        {"no black", &identity, {10, 128, 255, 0}, {10, 128, 255, 0}},
        {"black only", &identity, {0, 0, 0, 255}, {255, 255, 255, 0}},
        {"union", &identity, {100, 0, 255, 51}, {131, 51, 255, 0}},  // round(100 * 204/255) + 51
        {"rounding", &identity, {1, 2, 3, 128}, {128, 129, 129, 0}},  // 0.498, 0.996, 1.494 + 128
        {"coverage table read inverted", &halfCyan, {200, 0, 0, 0}, {100, 0, 0, 0}},
        {"black the tables keep", &keepsBlack, {0, 0, 0, 0}, {0, 0, 0, 55}},
        {"no tables", nullptr, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"out of range", &identity, {256, 0, 0, 0}, {0, 0, 0, 0}},
        {"negative", &identity, {0, 0, 0, -1}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Blending overwrites its four arguments, so it works on a copy of the input. Without
        // tables the values stay as they were.
        std::array<int32_t, 4> v = c.in;
        BlendBlackIntoCmy(c.tables, v[0], v[1], v[2], v[3]);
        EXPECT_EQ(v, c.out);
    }
}

}  // namespace
}  // namespace vz
