/*
 * Holds one length as a float in millimetres and turns it into editable text and back. The stored
 * value is the master: setValue, setUnit and commit write the text from it through format, while
 * setText only stores what was typed, and that changes nothing until commit reads it. commit first
 * looks for a unit word alone, then for a number with optional unit letters, and last applies the
 * range. The hint is rebuilt only when the value is set, as it does not depend on the display
 * unit.
 */
#include "gma/metric_number_box_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vz {

namespace {

// Rows must stay in the order of LengthUnit, because lengthUnit indexes this table with the enum's
// number.
constexpr std::array<LengthUnitInfo, 6> kUnits{{
    {LengthUnit::Millimetres, "mm", 1, 1.0},
    {LengthUnit::Inches, "in", 3, 25.4},
    {LengthUnit::Centimetres, "cm", 2, 10.0},
    {LengthUnit::Metres, "M", 3, 1000.0},
    {LengthUnit::Yards, "Y", 3, 914.4},
    {LengthUnit::Feet, "F", 3, 304.8},
}};

// A unit word typed alone. The apostrophe is the inch mark and the double
// quote the foot mark here, the other way round from common use.
struct UnitWord {
    std::string_view word;
    LengthUnit unit;
};
constexpr std::array<UnitWord, 10> kUnitWords{{
    {"mm", LengthUnit::Millimetres},
    {"in", LengthUnit::Inches},
    {"i", LengthUnit::Inches},
    {"'", LengthUnit::Inches},
    {"cm", LengthUnit::Centimetres},
    {"m", LengthUnit::Metres},
    {"y", LengthUnit::Yards},
    {"f", LengthUnit::Feet},
    {"ft", LengthUnit::Feet},
    {"\"", LengthUnit::Feet},
}};

// Letters found anywhere in a typed length, tested in this order: the last
// one found gives the factor ("5 cm" finds "m", then "cm").
struct UnitLetters {
    std::string_view letters;
    double factor;
};
constexpr std::array<UnitLetters, 8> kUnitLetters{{
    {"m", 1000.0},
    {"mm", 1.0},
    {"i", 25.4},
    {"'", 25.4},
    {"cm", 10.0},
    {"f", 304.8},
    {"\"", 304.8},
    {"y", 914.4},
}};

// The largest float has 39 digits before the point, so with the decimals used here the text always
// fits the 64 bytes.
std::string fixed(double number, int decimals, char decimal) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, number);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', decimal);
    return text;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

const std::array<LengthUnitInfo, 6>& lengthUnits() { return kUnits; }

const LengthUnitInfo& lengthUnit(LengthUnit unit) { return kUnits[static_cast<std::size_t>(unit)]; }

MetricNumberBoxModel::MetricNumberBoxModel(char decimalSeparator) : decimal_(decimalSeparator) {
    text_ = format(value_);
    rebuildHint();
}

// The division is done in double: 25.4 mm shown in inches is 25.4 / 25.4 with three decimals,
// "1.000 in".
std::string MetricNumberBoxModel::format(float millimetres) const {
    const LengthUnitInfo& u = lengthUnit(unit_);
    return fixed(double(millimetres) / u.factor, u.decimals, decimal_) + " " + std::string(u.letters);
}

// Takes the length as it is, without a look at the range; commit does that check before it calls
// here.
void MetricNumberBoxModel::setValue(float millimetres) {
    value_ = millimetres;
    rebuildHint();
    const std::string shown = format(value_);
    if (text_ != shown) text_ = shown;
}

void MetricNumberBoxModel::setUnit(LengthUnit unit) {
    unit_ = unit;
    text_ = format(value_);
}

// Both limits start at 0, so a range wholly below zero needs its minimum set first. The two
// setters keep min_ <= max_, which std::clamp in commit relies on. NaN fails the comparison and is
// ignored.
void MetricNumberBoxModel::setMaxValue(double x) {
    if (x != max_ && x >= min_) max_ = x;
}

void MetricNumberBoxModel::setMinValue(double x) {
    if (x != min_ && x <= max_) min_ = x;
}

void MetricNumberBoxModel::rebuildHint() {
    const double v = value_;
    hint_ = fixed(v, 1, decimal_) + " mm\n" + fixed(v / 25.4, 3, decimal_) + " inches\n" +
            fixed(v / 304.8, 3, decimal_) + " feet\n" + fixed(v / 914.4, 3, decimal_) + " Yards";
}

MetricCommit MetricNumberBoxModel::commit(bool byEnter, bool hasInvalidHandler) {
    MetricCommit result;
    if (text_.empty()) {
        text_ = format(value_);
        return result;
    }
    // Only the copy is trimmed and lowered, so " CM " switches the unit; text_ itself stays as
    // typed for the number reading below.
    std::string word = trimmed(text_);
    std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const UnitWord& w : kUnitWords) {
        if (word == w.word) {
            setUnit(w.unit);
            return result;
        }
    }

    // Signs, digits and the decimal separator are kept and the separator becomes the point strtod
    // reads. Thousands separators and blanks drop out: with a decimal comma, "1.234,5 mm" gives
    // "1234.5".
    std::string number;
    for (char c : text_)
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == decimal_) number += c == decimal_ ? '.' : c;
    // Without a match the display unit decides. The search is case-sensitive, so the capital M, Y
    // and F that format writes find nothing here and keep the factor of the unit shown.
    double factor = lengthUnit(unit_).factor;
    for (const UnitLetters& l : kUnitLetters)
        if (text_.find(l.letters) != std::string::npos) factor = l.factor;

    float length = value_;
    if (number.empty()) {
        // Text without a digit, sign or separator, such as "abc", counts as zero.
        length = 0.0f;
    } else {
        char* end = nullptr;
        const double read = std::strtod(number.c_str(), &end);
        const float scaled = static_cast<float>(read * factor);
        // Kept characters that are no number (1..5, a lone sign) leave the value.
        if (end == number.c_str() + number.size() && std::isfinite(scaled)) length = scaled;
    }

    const bool ranged = !(min_ == 0.0 && max_ == 0.0);
    if (!ranged || (length >= min_ && length <= max_)) {
        // Taken before setValue overwrites it, since the valid entry depends on the size of the
        // change: leaving the box reports only a change of 0.1 mm or more, Enter reports in either
        // case.
        const float before = value_;
        setValue(length);
        text_ = format(value_);
        result.validEntry = byEnter || std::fabs(double(length) - double(before)) >= 0.1;
        return result;
    }
    if (hasInvalidHandler) {
        text_ = format(value_);
        result.invalidEntry = true;
        return result;
    }
    // The stored value is clamped, not the typed length: with a range of 5 to 20 and a value of
    // 10, typing 50 brings back 10.
    setValue(static_cast<float>(std::clamp(double(value_), min_, max_)));
    text_ = format(value_);
    result.beep = true;
    result.keepFocus = true;
    return result;
}

// "1,234.5 mm" with a decimal point becomes "1234.5".
std::string MetricNumberBoxModel::clipboardText(std::string_view selected) const {
    const char thousands = decimal_ == ',' ? '.' : ',';
    std::string kept;
    for (char c : selected)
        if (c != thousands && c != ' ' && c != 'm') kept += c;
    if (kept.empty()) return "0";
    if (kept == "-") return "-0";
    return kept;
}

// Start and length are first cut to the text: in "12.0 mm", start 3 and length 99 delete four
// characters and leave "12.". Only the text changes; the value follows at the next commit.
int MetricNumberBoxModel::deleteSelection(int start, int length) {
    const int size = int(text_.size());
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    if (length == 0) return start;
    if (start == 0 && length == size) {
        text_ = format(0.0f);
        return 0;
    }
    text_.erase(std::size_t(start), std::size_t(length));
    return start;
}

}  // namespace vz
