// Swatch lines: strict parsing with clear errors, the canonical text, the lenient
// ink reading of the swatch sheet, and the "SWATCHES" section of a profile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "profiles/swatch_line.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Feeds literal lines to the strict parser, the formatter and the lenient ink reader, and compares
// whole values or parts of the error text. The section tests then run the same lines through an
// IniFile, built from text or written to a temporary file. There the work is in two layers:
// readSwatchLines hands out the stored strings unjudged, while readSwatches also parses them and
// so is the one that can fail on a broken line. Each case table runs under SCOPED_TRACE, so a
// failure shows the input that caused it.
TEST(SwatchLine, ParsesEveryField) {
    struct Case {
        const char* text;
        SwatchLine expected;
    };
    const Case cases[] = {
        {"FF,00,0F,00,00,00, C,52.31,-35.02,-48.77,0093C8",
         {{255, 0, 15, 0, 0, 0}, SwatchType::Measured, {52.31, -35.02, -48.77}, 0x0093C8}},
        {"0,0,0,0,0,0, S,100.00,0.00,0.00,FFFFFF",
         {{0, 0, 0, 0, 0, 0}, SwatchType::Reference, {100.0, 0.0, 0.0}, 0xFFFFFF}},
        // single digits, lower case, blanks around the measured values
        {"a,b,c,d,e,f, C, 1.5 ,-2,3e1,abcdef", {{10, 11, 12, 13, 14, 15}, SwatchType::Measured, {1.5, -2.0, 30.0}, 0xABCDEF}},
        {"01,23,45,67,89,Ab, C,0,0,0,000000", {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}, SwatchType::Measured, {}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseSwatchLine(c.text), c.expected);
    }
}

TEST(SwatchLine, FormatsCanonicallyAndReadsBack) {
    // The third decimals exercise the rounding: 52.314 becomes 52.31, -35.016 becomes -35.02, and
    // -0.001 becomes 0.00 with no minus sign left on the zero.
    SwatchLine s{{255, 0, 15, 0, 0x6A, 1}, SwatchType::Measured, {52.314, -35.016, -0.001}, 0x0093C8};
    EXPECT_EQ(formatSwatchLine(s), "FF,00,0F,00,6A,01, C,52.31,-35.02,0.00,0093C8");
    SwatchLine white{{}, SwatchType::Reference, {100.0, 0.0, 0.0}, 0xFFFFFF};
    EXPECT_EQ(formatSwatchLine(white), "00,00,00,00,00,00, S,100.00,0.00,0.00,FFFFFF");
    EXPECT_EQ(parseSwatchLine(formatSwatchLine(white)), white);
    // Formatting has dropped the third decimal, so back cannot equal s as a whole. The inks and
    // the display colour are compared exactly, the measured value against its rounded form.
    SwatchLine back = parseSwatchLine(formatSwatchLine(s));
    EXPECT_EQ(back.inks, s.inks);
    EXPECT_NEAR(back.measured.l, 52.31, 1e-9);
    EXPECT_EQ(back.display, s.display);
}

TEST(SwatchLine, RejectsMalformedLinesNamingTheField) {
    struct Case {
        const char* text;
        const char* mentions;
    };
    // Field numbers in the messages start at 1. The count is judged before the contents: the line
    // with 10 fields also has " C" in the sixth place, yet must be reported by its count. An empty
    // text counts as one empty field, and a decimal comma, as in "0,00", makes twelve. Blanks are
    // tolerated around measured values but not in ink or display fields, and the type needs its
    // leading blank: " C" is read, "C" is refused.
    const Case cases[] = {
        {"", "1 fields"},
        {"FF,00,00,00,00, C,50.00,0.00,0.00,FFFFFF", "10 fields"},
        {"FF,00,00,00,00,00, C,50.00,0.00,0.00,FFFFFF,00", "more than 11"},
        {"100,00,00,00,00,00, C,50.00,0.00,0.00,FFFFFF", "field 1 (black)"},
        {"FF,,00,00,00,00, C,50.00,0.00,0.00,FFFFFF", "field 2 (cyan)"},
        {"FF,00,00,00,00,G0, C,50.00,0.00,0.00,FFFFFF", "field 6 (green)"},
        {"FF,00,00,00,00, 0, C,50.00,0.00,0.00,FFFFFF", "field 6 (green)"},
        {"FF,00,00,00,00,00,C,50.00,0.00,0.00,FFFFFF", "field 7"},
        {"FF,00,00,00,00,00, X,50.00,0.00,0.00,FFFFFF", "field 7"},
        {"FF,00,00,00,00,00, c,50.00,0.00,0.00,FFFFFF", "field 7"},
        {"FF,00,00,00,00,00, C,fifty,0.00,0.00,FFFFFF", "field 8 (L*)"},
        {"FF,00,00,00,00,00, C,50.00,0,00,0.00,FFFFFF", "more than 11"},
        {"FF,00,00,00,00,00, C,50.00,0.00,nan,FFFFFF", "field 10 (b*)"},
        {"FF,00,00,00,00,00, C,50.00,0.00,0.00,FFFFF", "field 11"},
        {"FF,00,00,00,00,00, C,50.00,0.00,0.00,FFFFFG", "field 11"},
        {"FF,00,00,00,00,00, C,50.00,0.00,0.00, FFFFF", "field 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(tryParseSwatchLine(c.text, &error));
        // Looks for a fragment, so the rest of the message can be reworded freely as long as the
        // field or the count stays named.
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_THROW(parseSwatchLine(c.text), SwatchLineError);
    }
}

TEST(SwatchLine, InkFieldsAreReadUpToTheFirstUnreadableOne) {
    struct Case {
        const char* text;
        int count;
        SwatchInks inks;
    };
    // Reading stops at the first bad field even when later ones are good: "10,20,XY,40,50,60"
    // gives a count of 2 and leaves the other four inks at zero. "1FF" is not cut down to two
    // digits, so it ends the reading at once.
    const Case cases[] = {
        {"FF,00,0F,00,00,00, C,52.31,-35.02,-48.77,0093C8", 6, {255, 0, 15, 0, 0, 0}},
        {"10,20,30", 3, {16, 32, 48, 0, 0, 0}},
        {"10,20,XY,40,50,60", 2, {16, 32, 0, 0, 0, 0}},
        {"", 0, {}},
        {"1FF,20", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SwatchInkFields f = readSwatchInkFields(c.text);
        EXPECT_EQ(f.count, c.count);
        EXPECT_EQ(f.inks, c.inks);
    }
}

// This and kCyan are written exactly as formatSwatchLine would write them. The section tests rely
// on that when they compare stored strings after a parse and a format.
const char* const kWhite = "00,00,00,00,00,00, S,100.00,0.00,0.00,FFFFFF";
const char* const kCyan = "00,FF,00,00,00,00, C,55.00,-37.00,-50.00,0093C8";

TEST(SwatchSection, ReadsKeysInOrderSkippingMissingEmptyAndOutOfRangeOnes) {
    std::string text = std::string("[Profile Info]\nProfile_Desc=x\n[swatches]\ncount=5\n") +  // names fold case
                       "3=" + kCyan + "\n" +                                            // file order is not key order
                       "0=" + kWhite + "\n" +                                           //
                       "1=\n" +                                                         // empty: skipped
                       "2=   \n" +                                                      // blank: skipped
                       "03=" + kCyan + "\n" +                                           // not a key number
                       "5=" + kCyan + "\n" +                                            // beyond COUNT
                       "0=" + kCyan + "\n" +                                            // a second 0: the first wins
                       "4=broken\n";                                                    // carried as written
    IniFile ini = IniFile::fromText(text);
    // COUNT=5 admits keys 0 to 4. Key 0 gives white, 1 and 2 drop out, 3 gives cyan and 4 gives
    // "broken", so three lines remain, in the order of their keys.
    EXPECT_EQ(readSwatchLines(ini), (std::vector<std::string>{kWhite, kCyan, "broken"}));
    // Caught by hand because the message matters: it has to name key 4, the key in the file, and
    // not the line's place in the list, which is third.
    try {
        readSwatches(ini);
        FAIL() << "a broken line must not parse";
    } catch (const SwatchLineError& e) {
        EXPECT_NE(std::string(e.what()).find("key 4"), std::string::npos) << e.what();
    }
}

TEST(SwatchSection, CountThatIsAbsentBadOrAbsurdCostsNothing) {
    struct Case {
        const char* count;
        std::size_t lines;
    };
    // The two huge counts, one of them in hexadecimal, admit both key 0 and key 1000000000. Trying
    // every number below COUNT would take about two billion lookups, so the reader has to keep its
    // work tied to the keys present. A null count leaves the COUNT line out, and then the existing
    // keys yield nothing.
    const Case cases[] = {{nullptr, 0}, {"x", 0}, {"-3", 0}, {"0", 0}, {"2147483647", 2}, {"0x7FFFFFFF", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "(none)");
        std::string text = "[SWATCHES]\n";
        if (c.count) text += std::string("COUNT=") + c.count + "\n";
        text += std::string("0=") + kWhite + "\n1000000000=" + kCyan + "\n";
        EXPECT_EQ(readSwatchLines(IniFile::fromText(text)).size(), c.lines);
    }
}

TEST(SwatchSection, WritingReplacesTheSectionAndSurvivesTheFile) {
    test::TempFolder folder;
    std::filesystem::path file = folder / "sample.icc";
    {
        // This scope ends before the file is opened again, so the checks below see what reached
        // the disk and not this object's memory.
        IniFile ini(file);
        ini.writeString("Profile Info", "Profile_Desc", "Sample");
        // Five lines occupy keys 0 to 4. The two written next reuse 0 and 1, so 2, 3 and 4 would
        // survive if the section were merely overwritten.
        std::vector<std::string> old(5, kCyan);
        writeSwatchLines(ini, old);
        std::vector<SwatchLine> swatches = {parseSwatchLine(kWhite), parseSwatchLine(kCyan)};
        writeSwatches(ini, swatches);  // shorter list: no key of the old one may remain
        ini.flush();
    }
    IniFile ini(file);
    EXPECT_EQ(ini.keys("SWATCHES"), (std::vector<std::string>{"COUNT", "0", "1"}));
    EXPECT_EQ(readSwatchLines(ini), (std::vector<std::string>{kWhite, kCyan}));
    EXPECT_EQ(ini.readString("Profile Info", "Profile_Desc", ""), "Sample");

    // An empty list removes the section altogether instead of leaving one with a count of zero.
    writeSwatchLines(ini, {});
    EXPECT_FALSE(ini.sectionExists("SWATCHES"));
}

}  // namespace
}  // namespace vz
