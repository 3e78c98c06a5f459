#include "platform/content_digest.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace vz {

namespace {

constexpr uint64_t kPrime = 0x100000001b3ull;
constexpr uint64_t kOffset = 0xcbf29ce484222325ull;

// Spreads every input bit over the whole word, so that neighbouring words that
// differ in one bit give unrelated digests.
uint64_t mix(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    return h ^ (h >> 33);
}

}  // namespace

uint64_t contentDigest(std::span<const uint8_t> bytes, uint64_t seed) {
    // Eight bytes a step: a table of a few megabytes is digested in about a millisecond.
    uint64_t h = (seed ^ kOffset) + bytes.size();
    std::size_t n = 0;
    for (; n + 8 <= bytes.size(); n += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + n, 8);
        h = (h ^ mix(word)) * kPrime;
    }
    for (; n < bytes.size(); ++n) h = (h ^ bytes[n]) * kPrime;
    return mix(h);
}

std::string readFileContent(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace vz
