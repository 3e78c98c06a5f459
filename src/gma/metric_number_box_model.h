// The metric number box: an edit for a length that always holds millimetres,
// shows them in one of six units, reads a typed length with or without a unit
// and switches its unit when a unit word is typed alone.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vz {

enum class LengthUnit { Millimetres, Inches, Centimetres, Metres, Yards, Feet };

struct LengthUnitInfo {
    LengthUnit unit;
    std::string_view letters;  // after the blank in the shown text: "mm", "in", "M"
    int decimals;
    double factor;  // millimetres per unit
};

// The six units in their order.
const std::array<LengthUnitInfo, 6>& lengthUnits();
const LengthUnitInfo& lengthUnit(LengthUnit unit);

// What one commit asks of the window.
struct MetricCommit {
    bool validEntry = false;    // fire OnValidEntry
    bool invalidEntry = false;  // fire OnInvalidEntry
    bool beep = false;
    bool keepFocus = false;     // give the box the focus again
};

class MetricNumberBoxModel {
public:
    explicit MetricNumberBoxModel(char decimalSeparator = '.');

    float value() const { return value_; }
    // Stores the length and rewrites the text when it differs from the value's.
    void setValue(float millimetres);
    LengthUnit unit() const { return unit_; }
    // Stores the unit and rewrites the text from the value.
    void setUnit(LengthUnit unit);

    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    // A maximum below the minimum (or a minimum above the maximum) is ignored,
    // so a range is set maximum first. Both 0: no range.
    void setMaxValue(double x);
    void setMinValue(double x);

    // The edit's text as the user leaves it.
    const std::string& text() const { return text_; }
    void setText(std::string_view typed) { text_ = typed; }
    // The value in four units, one per line.
    const std::string& hint() const { return hint_; }

    // `millimetres` as the display unit shows it: "25.400 in".
    std::string format(float millimetres) const;

    // Reads the typed text (on leaving the box, or on Enter with `byEnter`).
    // `hasInvalidHandler`: an OnInvalidEntry handler takes a length outside
    // the range; without one the value is brought into the range.
    MetricCommit commit(bool byEnter, bool hasInvalidHandler);
    // Esc: back to the value's text.
    void revert() { text_ = format(value_); }

    // What Copy puts on the clipboard for `selected`: without thousand
    // separators, blanks and the letter m; "0" when nothing is left, "-0" for a
    // lone minus sign.
    std::string clipboardText(std::string_view selected) const;
    // Deletes `length` characters from `start`; the whole text becomes the zero
    // length in the display unit. Returns the caret position afterwards.
    int deleteSelection(int start, int length);

private:
    void rebuildHint();

    char decimal_;
    float value_ = 0.0f;
    LengthUnit unit_ = LengthUnit::Millimetres;
    double min_ = 0.0, max_ = 0.0;
    std::string text_;
    std::string hint_;
};

}  // namespace vz
