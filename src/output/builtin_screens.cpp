#include "output/builtin_screens.h"

#include <array>

namespace vz {

// Defined in the source that the screen generator writes at build time.
namespace builtin_screen_data {
extern const uint8_t kFINEDITHER[kScreenFileSize];
extern const uint8_t kFINEDITHER1[kScreenFileSize];
extern const uint8_t kFINEDITHER2[kScreenFileSize];
}  // namespace builtin_screen_data

namespace {

struct BuiltinScreen {
    std::string_view name;
    const uint8_t* bytes;
};

constexpr std::array<BuiltinScreen, 3> kScreens{{
    {"FINEDITHER", builtin_screen_data::kFINEDITHER},
    {"FINEDITHER1", builtin_screen_data::kFINEDITHER1},
    {"FINEDITHER2", builtin_screen_data::kFINEDITHER2},
}};

// Resource names are matched without regard to case, as resource lookups are.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

}  // namespace

std::span<const uint8_t> builtinScreen(std::string_view name) {
    for (const BuiltinScreen& s : kScreens)
        if (sameName(s.name, name)) return {s.bytes, kScreenFileSize};
    return {};
}

}  // namespace vz
