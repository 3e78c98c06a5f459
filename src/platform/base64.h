// Base64 (RFC 2045 alphabet, '=' padding) as the system stores binary blocks in
// text: 45 input bytes, that is 60 characters, per line.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace vz {

class Base64Error : public Error {
public:
    explicit Base64Error(const std::string& message) : Error(ErrorKind::Damaged, message) {}
};

constexpr std::size_t kBase64LineBytes = 45;  // input bytes per 60-character line

std::string encodeBase64(std::span<const uint8_t> bytes);
// One string per line, the last one shorter and padded; no lines for no bytes.
std::vector<std::string> encodeBase64Lines(std::span<const uint8_t> bytes);

// Strict: the length must be a multiple of 4, every character from the alphabet,
// '=' only as the last one or two characters. Throws Base64Error saying what and where.
std::vector<uint8_t> decodeBase64(std::string_view text);

}  // namespace vz
