// Length-prefixed short strings: a length byte followed by up to 255 single-byte
// characters. They travel across the plug-in boundary and sit inside stored blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vz {

// Reads the string stored in a field of `fieldSize` bytes (length byte included).
// A length byte larger than the field allows is clamped to the field, so a broken
// block never reads past its field.
std::string readShortString(const uint8_t* field, std::size_t fieldSize);

// Stores `text` in a field of `fieldSize` bytes, cut to fieldSize - 1 characters.
// The bytes after the string's end are cleared, so equal strings give equal fields.
void writeShortString(uint8_t* field, std::size_t fieldSize, std::string_view text);

// A whole 256-byte short string as the exports pass it; reads at most `length + 1`
// bytes of `address`.
std::string fromShortString(const uint8_t* address);

}  // namespace vz
