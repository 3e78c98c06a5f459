// A 64-bit digest of bytes, to tell whether a file's contents changed under the
// same name and to check that stored data reads back as it was written. It finds
// accidental changes (an edited copy, a file cut or damaged in place), not forgeries.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vz {

// Digest of `bytes`, continuing from `seed` (a previous digest) when given, so
// that several pieces can be digested as one.
uint64_t contentDigest(std::span<const uint8_t> bytes, uint64_t seed = 0);
inline uint64_t contentDigest(std::string_view text, uint64_t seed = 0) {
    return contentDigest(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), seed);
}

// A regular file's whole content; empty for a missing, unreadable or non-regular file.
std::string readFileContent(const std::filesystem::path& path);

}  // namespace vz
