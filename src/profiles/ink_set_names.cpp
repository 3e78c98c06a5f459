#include "profiles/ink_set_names.h"

namespace vz {

std::string_view InkSetName(int32_t number) {
    if (number < 0 || number >= int32_t(InkSetNames.size())) return "?";
    return InkSetNames[std::size_t(number)];
}

int32_t InkSetNumber(std::string_view name) {
    // "?" marks a number nobody assigned; a profile that says "?" has not named
    // its ink set, so it is treated like any other unknown name.
    if (name == "?") return kUnknownInkSetNumber;
    for (int32_t n = 0; n <= 10; ++n)
        if (InkSetNames[std::size_t(n)] == name) return n;
    return kUnknownInkSetNumber;
}

}  // namespace vz
