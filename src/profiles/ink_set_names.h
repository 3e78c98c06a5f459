// The ink-set names: the text form of the settings block's ink-set number, used by
// profiles ("INK_Set"), the closest-profile search and the profile check messages.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vz {

// Numbers 0..12; the unassigned numbers carry "?".
inline constexpr std::array<std::string_view, 13> InkSetNames{
    "CMYK", "CMYK_OrGr", "CMYK_LCLM", "CMYK_OrGr_LCLM", "CMYK_LCLM_MCMM", "CMYK_OrGrRB", "?",
    "?",    "?",         "?",         "MONO",           "RGB",           "?"};

// The ink set a profile asks for when its name is not one we know.
inline constexpr int32_t kUnknownInkSetNumber = 2;

// The name of an ink-set number; "?" for an unassigned or out-of-range number (a
// settings block from elsewhere may hold anything).
std::string_view InkSetName(int32_t number);

// The number of an ink-set name: an exact, case-sensitive match among numbers
// 0..10 ("RGB" is not a profile ink set). A name that is not found, and the "?"
// of the unassigned numbers, select kUnknownInkSetNumber.
int32_t InkSetNumber(std::string_view name);

}  // namespace vz
