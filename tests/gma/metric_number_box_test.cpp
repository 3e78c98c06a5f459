/*
 * Drives the model behind a length entry box directly, as its control would: set limits, unit and
 * value, put in text, then commit. A commit reads the text, settles value and unit, rewrites the
 * text and returns flags that tell the caller what to announce. The value stays in millimetres
 * whatever unit is shown, so a change of unit alters only the text. The limits depend on the order
 * in which they are set, and text also changes through unit changes and deletions, without a
 * commit.
 */
#include "gma/metric_number_box_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vz {
namespace {

// One row of the commit table. The value and expectValue are millimetres even when the unit is
// not: 10 in an inch box shows as 0.394 in.
struct CommitCase {
    const char* what;
    LengthUnit unit;
    float value;
    // Both limits 0 mean no range at all, which is why 645.16 and -3 are accepted in rows with 0,
    // 0.
    double minValue, maxValue;
    const char* typed;  // nullptr: the box's own text, unchanged
    // With byEnter false the commit stands for leaving the box, which stays silent when the text
    // is unchanged.
    bool byEnter, invalidHandler;
    float expectValue;
    const char* expectText;
    LengthUnit expectUnit;
    // At most one of the three is set in a row; a row with none set may still change the value,
    // the unit or the text.
    bool validEntry, invalidEntry, beep;
};

constexpr LengthUnit mm = LengthUnit::Millimetres, in = LengthUnit::Inches, cm = LengthUnit::Centimetres,
                     ft = LengthUnit::Feet, yd = LengthUnit::Yards, m = LengthUnit::Metres;

// The typed unit decides how the number is read, not how it is shown: "2 ft" in an inch box
// becomes 609.6 mm and shows as 24.000 in. A unit typed without a number switches the box and
// keeps the value.
TEST(MetricNumberBox, CommitRules) {
    const CommitCase cases[] = {
        {"inches, a bare number is inches", in, 0, 0, 0, "25.4", false, false, 645.16f, "25.400 in", in, true, false, false},
        {"inches, millimetres typed", in, 0, 0, 0, "25.4 mm", false, false, 25.4f, "1.000 in", in, true, false, false},
        {"inches, feet typed", in, 0, 0, 0, "2 ft", false, false, 609.6f, "24.000 in", in, true, false, false},
        {"the double quote is feet", in, 0, 0, 0, "1\"", false, false, 304.8f, "12.000 in", in, true, false, false},
        {"the apostrophe is inches", mm, 0, 0, 0, "2'", false, false, 50.8f, "50.8 mm", mm, true, false, false},
        {"yards typed", mm, 0, 0, 0, "1 y", false, false, 914.4f, "914.4 mm", mm, true, false, false},
        {"cm wins over m", mm, 0, 0, 0, "5 cm", false, false, 50.0f, "50.0 mm", mm, true, false, false},
        {"m alone in a length", mm, 0, 0, 0, "1.5 m", false, false, 1500.0f, "1500.0 mm", mm, true, false, false},
        {"upper-case letters are no unit", cm, 0, 0, 0, "3 MM", false, false, 30.0f, "3.00 cm", cm, true, false, false},
        {"cm alone switches the unit only", mm, 25.4f, 0, 0, "cm", false, false, 25.4f, "2.54 cm", cm, false, false, false},
        {"FT alone in any case", mm, 304.8f, 0, 0, "FT", false, false, 304.8f, "1.000 F", ft, false, false, false},
        {"y alone", mm, 914.4f, 0, 0, " y ", false, false, 914.4f, "1.000 Y", yd, false, false, false},
        {"m alone", mm, 1500, 0, 0, "m", true, false, 1500, "1.500 M", m, false, false, false},
        {"leaving unchanged fires nothing", mm, 25.4f, 0, 0, nullptr, false, false, 25.4f, "25.4 mm", mm, false, false, false},
        {"Enter unchanged fires", mm, 25.4f, 0, 0, nullptr, true, false, 25.4f, "25.4 mm", mm, true, false, false},
        {"leaving stores what is shown", in, 10, 0, 0, nullptr, false, false, 10.0076f, "0.394 in", in, false, false, false},
        {"a change under 0.1 mm is silent", mm, 10, 0, 0, "10.05", false, false, 10.05f, "10.1 mm", mm, false, false, false},
        {"two separators in a row", in, 100, 0, 0, "1..5", false, false, 100, "3.937 in", in, false, false, false},
        {"a lone sign is no number", mm, 7, 0, 0, "-", false, false, 7, "7.0 mm", mm, false, false, false},
        {"no digits at all reads 0", mm, 7, 0, 0, "abc", false, false, 0, "0.0 mm", mm, true, false, false},
        {"other characters are dropped", mm, 0, 0, 0, "1x2", false, false, 12, "12.0 mm", mm, true, false, false},
        {"empty text only rewrites", mm, 12, 0, 0, "", true, false, 12, "12.0 mm", mm, false, false, false},
        {"negative length", mm, 0, 0, 0, "-3", false, false, -3, "-3.0 mm", mm, true, false, false},
        {"too large for a float", mm, 5, 0, 0, "1" "000000000000000000000000000000000000000000", false, false, 5,
         "5.0 mm", mm, false, false, false},
        {"inside the range", mm, 20, 10, 100, "50", false, false, 50, "50.0 mm", mm, true, false, false},
        {"outside, no handler: kept, beep", mm, 20, 10, 100, "500 mm", false, false, 20, "20.0 mm", mm, false, false, true},
        {"outside, no handler: brought in", mm, 5, 10, 100, "500", false, false, 10, "10.0 mm", mm, false, false, true},
        {"outside with a handler", mm, 20, 10, 100, "5", true, true, 20, "20.0 mm", mm, false, true, false},
    };
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new box for each row, so no unit, range or text carries over.
        MetricNumberBoxModel box;
        // The maximum goes first: a new box has maximum 0, and a minimum of 10 set before it would
        // be ignored.
        box.setMaxValue(c.maxValue);
        box.setMinValue(c.minValue);
        box.setUnit(c.unit);
        box.setValue(c.value);
        // Tests the pointer, not the length, so the row with "" really empties the box.
        if (c.typed) box.setText(c.typed);
        MetricCommit result = box.commit(c.byEnter, c.invalidHandler);
        // The absolute part keeps a tolerance for rows that expect 0, where the relative part
        // vanishes.
        EXPECT_NEAR(box.value(), c.expectValue, std::fabs(c.expectValue) * 1e-6 + 1e-6);
        EXPECT_EQ(box.text(), c.expectText);
        EXPECT_EQ(box.unit(), c.expectUnit);
        EXPECT_EQ(result.validEntry, c.validEntry);
        EXPECT_EQ(result.invalidEntry, c.invalidEntry);
        EXPECT_EQ(result.beep, c.beep);
        // Focus is held exactly when the box beeps, so the table needs no column for it.
        EXPECT_EQ(result.keepFocus, c.beep);
    }
}

// Each setter compares with the limit already held and drops a value that would cross it, leaving
// both limits as they were.
TEST(MetricNumberBox, RangeIsSetMaximumFirst) {
    MetricNumberBoxModel box;
    box.setMinValue(10);  // above the maximum 0: ignored
    EXPECT_EQ(box.minValue(), 0);
    box.setMaxValue(100);
    box.setMinValue(10);
    box.setMaxValue(5);  // below the minimum: ignored
    EXPECT_EQ(box.minValue(), 10);
    EXPECT_EQ(box.maxValue(), 100);
}

TEST(MetricNumberBox, TextHintAndDecimalSeparator) {
    MetricNumberBoxModel box(',');
    box.setValue(1000);
    EXPECT_EQ(box.text(), "1000,0 mm");
    // The hint gives the same length in four units: 1000 / 25.4 = 39.370, 1000 / 304.8 = 3.281 and
    // 1000 / 914.4 = 1.094.
    EXPECT_EQ(box.hint(), "1000,0 mm\n39,370 inches\n3,281 feet\n1,094 Yards");
    box.setText("2,5 cm");
    box.commit(false, false);
    EXPECT_FLOAT_EQ(box.value(), 25.0f);
    box.setUnit(LengthUnit::Yards);
    // Changing the unit rewrites the text at once: 25 / 914.4 = 0.027.
    EXPECT_EQ(box.text(), "0,027 Y");
}

// Clipboard text keeps only the number: grouping commas and the unit go, and a missing number
// becomes 0, even after a lone sign.
TEST(MetricNumberBox, ClipboardAndDeletingTheSelection) {
    MetricNumberBoxModel box;
    EXPECT_EQ(box.clipboardText("1,234.5 mm"), "1234.5");
    EXPECT_EQ(box.clipboardText(" mm"), "0");
    EXPECT_EQ(box.clipboardText("-"), "-0");
    box.setUnit(LengthUnit::Inches);
    box.setValue(25.4f);  // "1.000 in"
    // Start and length: the two characters from index 2 go, and the start comes back as the
    // result.
    EXPECT_EQ(box.deleteSelection(2, 2), 2);
    EXPECT_EQ(box.text(), "1.0 in");
    // Deleting everything leaves a formatted zero in the current unit, not an empty box.
    EXPECT_EQ(box.deleteSelection(0, int(box.text().size())), 0);
    EXPECT_EQ(box.text(), "0.000 in");
}

}  // namespace
}  // namespace vz
