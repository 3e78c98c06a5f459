// The three screens built into the library ("FINEDITHER", "FINEDITHER1",
// "FINEDITHER2"), each in the screen file layout of a ".dmx" file: a 52-byte name,
// W and H as int32, then 256 x 256 threshold bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vz {

inline constexpr std::size_t kScreenFileSize = 65596;

// The 65596 bytes of the named built-in screen, or an empty span for another name.
std::span<const uint8_t> builtinScreen(std::string_view name);

}  // namespace vz
