// Ink-set names: the number-to-name table and the look-up by name with its fallback.
#include "profiles/ink_set_names.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace vz {
namespace {

TEST(InkSetNames, NamesByNumberWithUnassignedAndOutOfRangeAsQuestionMark) {
    const struct { int32_t number; std::string_view name; } cases[] = {
        {0, "CMYK"},  {1, "CMYK_OrGr"}, {2, "CMYK_LCLM"}, {3, "CMYK_OrGr_LCLM"}, {4, "CMYK_LCLM_MCMM"},
        {5, "CMYK_OrGrRB"}, {6, "?"}, {9, "?"}, {10, "MONO"}, {11, "RGB"}, {12, "?"},
        {13, "?"}, {-1, "?"}, {INT_MAX, "?"}, {INT_MIN, "?"},
    };
    for (const auto& c : cases) EXPECT_EQ(InkSetName(c.number), c.name) << c.number;
}

TEST(InkSetNames, LookUpByNameIsExactAndFallsBackToTwo) {
    const struct { std::string_view name; int32_t number; } cases[] = {
        {"CMYK", 0}, {"CMYK_OrGr", 1}, {"CMYK_LCLM", 2}, {"CMYK_OrGr_LCLM", 3}, {"CMYK_LCLM_MCMM", 4},
        {"CMYK_OrGrRB", 5}, {"MONO", 10},
        {"RGB", 2},          // only 0..10 are searched
        {"cmyk_orgr", 2},    // case matters
        {"CMYK_OrGr ", 2},   // so does a trailing blank
        {"", 2}, {"?", 2},   // the unassigned marker is not a name
    };
    for (const auto& c : cases) EXPECT_EQ(InkSetNumber(c.name), c.number) << '"' << c.name << '"';
}

}  // namespace
}  // namespace vz
