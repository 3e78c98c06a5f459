/*
 * Converts between std::string and fields that start with a length byte, bounding each copy by the
 * field size or by that byte.
 */
#include "platform/short_string.h"

#include <algorithm>
#include <cstring>

namespace vz {

std::string readShortString(const uint8_t* field, std::size_t fieldSize) {
    if (fieldSize == 0) return {};
    // In a field of 8 bytes a length byte of 200 is cut to 7.
    std::size_t length = std::min<std::size_t>(field[0], fieldSize - 1);
    return std::string(reinterpret_cast<const char*>(field + 1), length);
}

void writeShortString(uint8_t* field, std::size_t fieldSize, std::string_view text) {
    if (fieldSize == 0) return;
    std::size_t length = std::min(text.size(), fieldSize - 1);
    field[0] = static_cast<uint8_t>(length);
    std::memcpy(field + 1, text.data(), length);
    // Clears what an earlier, longer text left behind.
    std::memset(field + 1 + length, 0, fieldSize - 1 - length);
}

std::string fromShortString(const uint8_t* address) {
    if (address == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(address + 1), address[0]);
}

}  // namespace vz
