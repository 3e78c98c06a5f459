// The data-type codes a user may name on riphost's command line, by number or
// by a readable name ("media-width" for 19).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace riphost {

// nullopt for a name that is neither a known name nor a whole number.
std::optional<int32_t> dataTypeCode(const std::string& nameOrNumber);
// "19 media-width" style lines for the help text.
std::string dataTypeHelp();

}  // namespace riphost
