// The built-in swatch list: its size, the order of its groups, the ink limit
// with its worked examples, and the entries at the group borders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profiles/builtin_swatch_list.h"
#include "profiles/virtual_printer.h"

namespace vz {
namespace {

// The fields after the inks are filler to make a line the parser accepts.
SwatchInks inks(const char* hex) { return parseSwatchLine(std::string(hex) + ", C,0,0,0,000000").inks; }

// Six two-digit inks with a comma after each take 18 characters, so a type letter can follow
// directly.
std::string inkText(const SwatchLine& s) { return formatSwatchLine(s).substr(0, 18); }

TEST(BuiltinSwatchList, InkLimitFollowsItsWorkedExamples) {
    struct Case {
        const char* in;
        const char* out;
    };
    // The first ink, black, is kept and the others share what is left of 765. In the first case
    // 510 is left for a sum of 606, so FF becomes 255 * 510 / 606 = 214, or D6, and 60 becomes 80,
    // or 50.
    const Case cases[] = {
        {"FF,FF,FF,60,00,00", "FF,D6,D6,50,00,00"},
        {"60,FF,FF,FF,00,00", "60,DF,DF,DF,00,00"},
        {"FF,FF,FF,FF,FF,FF", "FF,66,66,66,66,66"},
        {"00,FF,FF,FF,FF,00", "00,BF,BF,BF,BF,00"},
        {"FF,FF,FF,00,00,00", "FF,FF,FF,00,00,00"},  // exactly 765: unchanged
        {"00,FF,FF,FF,00,00", "00,FF,FF,FF,00,00"},
        {"01,FF,FF,FF,00,00", "01,FE,FE,FE,00,00"},  // one over: rounded down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(limitSwatchInks(inks(c.in)), inks(c.out));
    }
}

TEST(BuiltinSwatchList, HasItsGroupsInOrder) {
    std::vector<SwatchLine> list = builtinSwatchList();
    // Stops here on a wrong size, since the fixed indexes below are used without a bounds check.
    ASSERT_EQ(list.size(), 334u);
    std::vector<std::string> text;
    for (const SwatchLine& s : list) text.push_back(inkText(s) + (s.type == SwatchType::Reference ? "S" : "C"));

    const std::vector<std::string> expected = {
        // first single-ink ramp: black
        "00,00,00,00,00,00,C", "0F,00,00,00,00,00,C", "1F,00,00,00,00,00,C",
    };
    EXPECT_EQ(std::vector<std::string>(text.begin(), text.begin() + 3), expected);
    struct At {
        int index;
        const char* entry;
    };
    // In the four-ink grid the levels 00, 60 and FF count in base three from entry 180: entry 259
    // is 79 = 1 + 2*3 + 2*9 + 2*27, so black is 60 and the others FF, which the limit lowers to
    // DF.
    const At borders[] = {
        {16, "FF,00,00,00,00,00,C"},  {17, "00,00,00,00,00,00,S"},  {18, "00,00,00,00,00,00,C"},
        {19, "00,0F,00,00,00,00,C"},  {34, "00,FF,00,00,00,00,C"},  {35, "00,00,00,00,00,00,S"},
        {37, "00,00,0F,00,00,00,C"},  {55, "00,00,00,0F,00,00,C"},  {73, "00,00,00,00,0F,00,C"},
        {91, "00,00,00,00,00,0F,C"},  {106, "00,00,00,00,00,FF,C"}, {107, "00,00,00,00,00,00,S"},
        {108, "00,00,00,00,00,00,C"}, {109, "00,0F,0F,00,00,00,C"}, {124, "00,FF,FF,00,00,00,C"},
        {127, "00,0F,00,0F,00,00,C"}, {145, "00,00,0F,0F,00,00,C"}, {160, "00,00,FF,FF,00,00,C"},
        {161, "00,00,00,00,00,00,S"}, {179, "00,00,00,00,00,00,S"},
        // four-ink grid, black fastest, limited
        {180, "00,00,00,00,00,00,C"}, {181, "60,00,00,00,00,00,C"}, {182, "FF,00,00,00,00,00,C"},
        {183, "00,60,00,00,00,00,C"}, {189, "00,00,60,00,00,00,C"}, {207, "00,00,00,60,00,00,C"},
        {259, "60,DF,DF,DF,00,00,C"}, {260, "FF,AA,AA,AA,00,00,C"},
        {261, "00,00,00,00,00,00,S"}, {269, "00,00,00,00,00,00,S"},
        // six-ink corners, black fastest, limited
        {270, "00,00,00,00,00,00,C"}, {271, "FF,00,00,00,00,00,C"}, {272, "00,FF,00,00,00,00,C"},
        {300, "00,BF,BF,BF,BF,00,C"}, {302, "00,00,00,00,00,FF,C"}, {333, "FF,66,66,66,66,66,C"},
    };
    for (const At& at : borders) EXPECT_EQ(text[at.index], at.entry) << "entry " << at.index;

    int references = 0;
    for (const SwatchLine& s : list) {
        if (s.type != SwatchType::Reference) continue;
        ++references;
        EXPECT_EQ(s.inks, SwatchInks{}) << "a reference prints no ink";
    }
    // One after each of the six single-ink and three two-ink ramps, then a run of 18 before the
    // four-ink grid and 9 after it.
    EXPECT_EQ(references, 6 + 3 + 18 + 9);
}

TEST(BuiltinSwatchList, NoEntryExceedsThreeFullInks) {
    for (const SwatchLine& s : builtinSwatchList()) {
        int total = 0;
        // Summed as int, so six inks of 255 cannot wrap.
        for (uint8_t v : s.inks) total += v;
        EXPECT_LE(total, 765) << formatSwatchLine(s);
    }
}

TEST(BuiltinSwatchList, CarriesTheVirtualPrinterMeasurements) {
    VirtualPrinter printer(VirtualInkSet::CmykOrGr);
    std::vector<SwatchLine> list = builtinSwatchList();
    // An inkless patch, a reference, a full single ink and a limited six-ink corner.
    for (int index : {0, 17, 34, 333}) {
        const SwatchLine& s = list[index];
        // Measured from the inks after limiting, which are the ones in the list.
        Lab expected = printer.measure(s.inks);
        EXPECT_NEAR(s.measured.l, expected.l, 1e-9);
        EXPECT_EQ(s.display, labToDisplayColour(expected));
        // and the text reads back as the same swatch
        EXPECT_EQ(parseSwatchLine(formatSwatchLine(s)).inks, s.inks);
    }
}

}  // namespace
}  // namespace vz
