/*
 * Moves the custom page form between its control values and the settings block, and turns list
 * items into media sizes. showCustomPage fills a CustomPageFields, the click functions change only
 * that struct, and takeCustomPage writes it back, so the block stays untouched until the take
 * step. Standard sizes pass through text: standardSizeItem joins a table row with tabs and
 * standardSizeOf parses that back into millimetres, so the two must agree on separators and field
 * order.
 */
#include "plugin/custom_page_model.h"

#include <charconv>
#include <vector>

namespace vz {

namespace {

// A row's position is its list index. Width and height must each parse whole as a decimal with a
// point, or standardSizeOf gives nothing for that row. Fewer than 40 rows would still compile and
// leave empty entries at the end.
constexpr std::array<StandardSize, 40> kSizes{{
    {"ANSI A", "8.5", "11", 'i'},    {"ANSI B", "11", "17", 'i'},     {"ANSI C", "17", "22", 'i'},
    {"ANSI D", "22", "34", 'i'},     {"ANSI E", "34", "44", 'i'},     {"ISO A4", "210", "297", 'm'},
    {"ISO A3", "297", "420", 'm'},   {"ISO A2", "420", "594", 'm'},   {"ISO A1", "594", "840", 'm'},
    {"ISO A0", "841", "1189", 'm'},  {"Arch A", "9", "12", 'i'},      {"Arch B", "12", "18", 'i'},
    {"Arch C", "18", "24", 'i'},     {"Arch D", "24", "36", 'i'},     {"Arch E", "36", "48", 'i'},
    {"DIN A0", "881", "1229", 'm'},  {"DIN A1", "634", "881", 'm'},   {"DIN A2", "460", "634", 'm'},
    {"DIN A3", "337", "460", 'm'},   {"DIN A4", "250", "337", 'm'},   {"ISO B3", "353", "500", 'm'},
    {"ISO B2", "500", "707", 'm'},   {"ISO B1", "707", "1000", 'm'},  {"ISO B0", "1000", "1414", 'm'},
    {"E1", "30", "42", 'i'},         {"E2", "27", "39", 'i'},         {"E3", "26", "38", 'i'},
    {"GA 1", "19", "25", 'i'},       {"GA 2", "23", "35", 'i'},       {"GA 3", "24", "29", 'i'},
    {"GA 4", "25", "38", 'i'},       {"GA 5", "35", "45", 'i'},       {"GA 6", "20", "28", 'i'},
    {"GA 7", "22", "26", 'i'},       {"GA 8", "32", "44", 'i'},       {"GA 9", "36", "45", 'i'},
    {"GA 10", "40", "50", 'i'},      {"RA0", "860", "1220", 'm'},     {"RA1", "610", "860", 'm'},
    {"2A", "1189", "1682", 'm'},
}};

// The position in this array is the ink set number that showCustomPage matches against, so
// reordering would select the wrong item.
constexpr std::array<std::string_view, 5> kInkSets{
    "0.   4 Color CMYK", "1.   6 Color CMYK+Or+Gr", "2.   6 Color CMYK+Lc+Lm", "3.   8 Color CMYK+Or+Gr+Lc+Lm",
    "4.   8 Color CMYK+Lc+Lm+Mc+mM"};

constexpr std::array<std::string_view, 6> kDotStyles{"0.  N", "1.  K4", "2.  K5", "3.  V1", "4.  V2", "5.  V3"};

// The whole text has to be consumed: "720" gives 720, while "720 ", "+4", an empty text or a value
// beyond 32 bits gives nothing.
std::optional<int32_t> wholeNumber(const std::string& text) {
    int32_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::optional<double> decimalNumber(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

}  // namespace

const std::array<StandardSize, 40>& standardSizes() { return kSizes; }

int standardSizeCount() { return int(kSizes.size()) + 1; }

// Any index outside the table, negative ones included, gives "Custom", which has no tab and is
// therefore turned down by standardSizeOf.
std::string standardSizeItem(int index) {
    if (index < 0 || index >= int(kSizes.size())) return "Custom";
    const StandardSize& s = kSizes[std::size_t(index)];
    return std::string(s.name) + "\t" + std::string(s.width) + "\t" + std::string(s.height) + "\t" + s.unit;
}

// Parsing starts at the first tab because names such as "ISO A4" contain blanks themselves. "ANSI
// A\t8.5\t11\ti" splits into 8.5, 11 and i, giving 215.9 x 279.4 mm, or 279.4 x 215.9 in
// landscape.
std::optional<std::pair<float, float>> standardSizeOf(std::string_view item, bool landscape) {
    const std::size_t tab = item.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> parts;
    std::string_view rest = item.substr(tab);
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(" \t,");
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = rest.find_first_of(" \t,");
        parts.push_back(rest.substr(0, end));
        // The last part has no separator after it, so end is npos; passing that to remove_prefix
        // would be undefined, hence the remaining size.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    if (parts.size() < 3) return std::nullopt;
    const std::optional<double> w = decimalNumber(parts[0]), h = decimalNumber(parts[1]);
    if (!w || !h) return std::nullopt;
    // Only the exact part "i" converts from inches; any other unit text is taken as millimetres.
    const double factor = parts[2] == "i" ? 25.4 : 1.0;
    const float width = float(*w * factor), length = float(*h * factor);
    if (landscape) return std::pair{length, width};
    return std::pair{width, length};
}

const std::array<std::string_view, 5>& customInkSetItems() { return kInkSets; }

const std::array<std::string_view, 6>& dotStyleItems() { return kDotStyles; }

CustomPageFields showCustomPage(const DriverState& state) {
    CustomPageFields f;
    f.narrowCarriage = state.narrowCarriage();
    f.roll = state.rollMedia();
    const int32_t inkSet = state.inkSet();
    // An ink set outside the list selects no item, but inkSetNumber still carries it, so showing
    // and taking the form keeps the number.
    f.inkSetItem = inkSet >= 0 && inkSet < int32_t(kInkSets.size()) ? inkSet : -1;
    f.inkSetNumber = inkSet;
    const int32_t dotStyle = state.dotStyle();
    // Unlike the ink set, an out-of-range dot style falls back to item 0, and the take step then
    // stores that 0.
    f.dotStyleItem = dotStyle >= 0 && dotStyle < int32_t(kDotStyles.size()) ? dotStyle : 0;
    f.passes = std::to_string(state.passes());
    f.dpiX = std::to_string(state.resolutionX());
    f.dpiY = std::to_string(state.resolutionY());
    f.widthMm = state.mediaWidth();
    f.lengthMm = state.mediaLength();
    return f;
}

void takeCustomPage(const CustomPageFields& f, DriverState& state) {
    const std::optional<int32_t> passes = wholeNumber(f.passes), x = wholeNumber(f.dpiX), y = wholeNumber(f.dpiY);
    // All three texts are parsed before the first write, so one bad number never leaves the block
    // half updated. The defaults also reset the output file and printer index, which this form
    // does not show.
    if (!passes || !x || !y) {
        state.setDeviceDefaults();
        return;
    }
    state.setNarrowCarriage(f.narrowCarriage);
    state.setRollMedia(f.roll);
    state.setDotStyle(f.dotStyleItem >= 0 ? f.dotStyleItem : 0);
    // The number is stored, not the selected item, so a change of inkSetItem alone does not reach
    // the block.
    state.setInkSet(f.inkSetNumber);
    state.setPasses(*passes);
    state.setResolutionX(*x);
    state.setResolutionY(*y);
    state.setMediaWidth(f.widthMm);
    state.setMediaLength(f.lengthMm);
}

void chooseCarriage(CustomPageFields& f, bool narrow) {
    f.narrowCarriage = narrow;
    f.roll = true;
    f.widthMm = narrow ? 1066.0f : 1350.0f;
    f.lengthMm = 0.0f;
}

// No orientation is remembered, so a second call undoes the first.
void exchangeOrientation(CustomPageFields& f) { std::swap(f.widthMm, f.lengthMm); }

bool chooseStandardSize(CustomPageFields& f, int index, bool landscape) {
    const std::optional<std::pair<float, float>> size = standardSizeOf(standardSizeItem(index), landscape);
    if (!size) return false;
    f.widthMm = size->first;
    f.lengthMm = size->second;
    return true;
}

}  // namespace vz
