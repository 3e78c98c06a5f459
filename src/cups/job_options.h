// The job options of the DO-540's PPD: their keywords, labels and what each choice
// sets in the driver's settings. The PPD generator writes them; the filter reads a
// job's choices by the same tables, so the two cannot disagree.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vzcups {

// The value of a "Profile" choice: keep what the applied profile (or, without one,
// the settings) says.
inline constexpr int32_t kAsProfile = -1;

struct Choice {
    std::string_view keyword;
    std::string_view label;
    int32_t value;
};

struct JobOption {
    std::string_view keyword;        // "InkSet"
    std::string_view label;          // "Ink Set"
    std::string_view defaultChoice;  // "Profile"
    std::span<const Choice> choices;
};

extern const JobOption kInkSetOption;       // InkSet (0..4)
extern const JobOption kPassesOption;       // Passes
extern const JobOption kScreenOption;       // ScreenMode (0..3, the built-in screens)
extern const JobOption kDotStyleOption;     // DotStyle (0..5)
extern const JobOption kIntentOption;       // rendering intent (VZ_INTENT_...)
extern const JobOption kMediaSupplyOption;  // RollMedia (1 roll, 0 sheets)
extern const JobOption kMediaWidthOption;   // MediaWidth of sheets, mm; kAsProfile: the page's width
extern const JobOption kCarriageOption;     // NarrowCarriage (1 for the 42-inch model)

// The options above in the order the PPD lists them.
std::span<const JobOption* const> driverOptions();

// The name of the profile option; its choices are the installed profiles.
inline constexpr std::string_view kProfileOption = "ColorProfile";

// The value of `keyword` (compared without regard to case, as CUPS marks options),
// or nullopt when the option has no such choice.
std::optional<int32_t> choiceValue(const JobOption& option, std::string_view keyword);
// "Profile, CMYK, CMYK_OrGr, ..." for an error message.
std::string choiceList(const JobOption& option);

}  // namespace vzcups
