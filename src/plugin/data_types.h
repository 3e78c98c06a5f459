// The numbered data types a host reads and writes one at a time as text:
// profile name, output file, queue, resolutions, media size, rendering intent
// and the owner window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vz {

// Decimal integer text as the host sends it (surrounding blanks allowed);
// nullopt for anything else, including values outside 32 bits.
std::optional<int32_t> parseInteger(std::string_view text);
std::optional<int64_t> parseInteger64(std::string_view text);
// A decimal number such as "1219.6" or "1.2e3"; nullopt for text that is not one,
// and for NaN and infinities.
std::optional<double> parseDecimal(std::string_view text);
// The shortest text that reads back as the same single-precision value ("1220").
std::string shortestDecimal(float value);

}  // namespace vz
