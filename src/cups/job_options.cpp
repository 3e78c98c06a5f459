/*
 * Holds the choice tables behind the printer's job options and looks values up in them. A table
 * row pairs a PPD keyword with its label and the number the driver's settings take; the JobOption
 * objects view these tables through spans, so the tables must live as long as the program. A job's
 * keyword becomes a number in choiceValue, and when that finds nothing, choiceList supplies the
 * accepted keywords for the error text.
 */
#include "cups/job_options.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "vezezu_do/vezezu_do.h"

namespace vzcups {

namespace {

// Row order is the order in which the PPD lists the choices. The third column alone decides what
// the driver receives, so a row may move but its number must stay with its keyword.
constexpr Choice kInkSets[] = {
    {"Profile", "As the profile", kAsProfile},
    {"CMYK", "CMYK", 0},
    {"CMYK_OrGr", "CMYK, orange, green", 1},
    {"CMYK_LCLM", "CMYK, light cyan, light magenta", 2},
    {"CMYK_OrGr_LCLM", "CMYK, orange, green, light cyan, light magenta", 3},
    {"CMYK_LCLM_MCMM", "CMYK, two lighter cyans and magentas", 4},
};
constexpr Choice kPasses[] = {
    {"Profile", "As the profile", kAsProfile}, {"1", "1 pass", 1},    {"2", "2 passes", 2},
    {"4", "4 passes", 4},                      {"6", "6 passes", 6},  {"8", "8 passes", 8},
    {"12", "12 passes", 12},                   {"16", "16 passes", 16},
};
constexpr Choice kScreens[] = {
    {"Diffusion", "Error diffusion", 0},
    {"Ordered", "Ordered 16 x 16 matrix", 1},
    {"FineDither", "Fine dither", 2},
    {"Clustered", "Clustered dither", 3},
};
constexpr Choice kDotStyles[] = {
    {"Profile", "As the profile", kAsProfile},
    {"N", "N", 0},
    {"K4", "K4", 1},
    {"K5", "K5", 2},
    {"V1", "V1 (variable dots)", 3},
    {"V2", "V2 (variable dots)", 4},
    {"V3", "V3 (variable dots)", 5},
};
constexpr Choice kIntents[] = {
    {"Profile", "The profile's own mapping", kAsProfile},
    {"Perceptual", "Perceptual", VZ_INTENT_PERCEPTUAL},
    {"Saturation", "Saturation", VZ_INTENT_SATURATION},
    {"Relative", "Relative colorimetric", VZ_INTENT_RELATIVE},
    {"Absolute", "Absolute colorimetric (proofing)", VZ_INTENT_ABSOLUTE},
};
constexpr Choice kMediaSupplies[] = {
    {"Roll", "Roll", 1},
    {"Sheet", "Sheets", 0},
};
// These numbers are widths in whole millimetres, not indexes. Page carries kAsProfile, which ends
// up as "no value", so the page's own width is used.
constexpr Choice kMediaWidths[] = {
    {"Page", "The page's width", kAsProfile},
    {"610mm", "610 mm (24 in)", 610},
    {"914mm", "914 mm (36 in)", 914},
    {"1066mm", "1066 mm (42 in)", 1066},
    {"1270mm", "1270 mm (50 in)", 1270},
    {"1320mm", "1320 mm (52 in)", 1320},
};
constexpr Choice kCarriages[] = {
    {"52in", "52 inch (1320 mm)", 0},
    {"42in", "42 inch (1066 mm)", 1},
};

// The size test comes first because std::equal takes its length from a alone and would run past
// the end of a shorter b. The casts keep bytes above 0x7f from reaching std::tolower as negative
// values, which it does not accept.
bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// The third field must be a keyword of the option's own table: the generator writes it as the PPD
// default, and the filter looks it up again.
const JobOption kInkSetOption{"InkSet", "Ink Set", "Profile", kInkSets};
const JobOption kPassesOption{"Passes", "Passes", "Profile", kPasses};
const JobOption kScreenOption{"Screen", "Screen", "Diffusion", kScreens};
const JobOption kDotStyleOption{"DotStyle", "Dot Style", "Profile", kDotStyles};
const JobOption kIntentOption{"Intent", "Rendering Intent", "Profile", kIntents};
const JobOption kMediaSupplyOption{"MediaSupply", "Media", "Roll", kMediaSupplies};
const JobOption kMediaWidthOption{"MediaWidth", "Sheet Width", "Page", kMediaWidths};
const JobOption kCarriageOption{"Carriage", "Carriage", "52in", kCarriages};

std::span<const JobOption* const> driverOptions() {
    // The carriage is left out because the generator writes it separately, among the installable
    // options.
    static constexpr std::array<const JobOption*, 7> all{&kInkSetOption,     &kPassesOption,      &kScreenOption,
                                                         &kDotStyleOption,   &kIntentOption,      &kMediaSupplyOption,
                                                         &kMediaWidthOption};
    return all;
}

std::optional<int32_t> choiceValue(const JobOption& option, std::string_view keyword) {
    for (const Choice& c : option.choices)
        if (sameWord(c.keyword, keyword)) return c.value;
    return std::nullopt;
}

std::string choiceList(const JobOption& option) {
    std::string list;
    for (const Choice& c : option.choices) {
        if (!list.empty()) list += ", ";
        list += c.keyword;
    }
    return list;
}

}  // namespace vzcups
