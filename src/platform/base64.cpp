// Base64 encoding in lines and strict decoding.
#include "platform/base64.h"

#include <algorithm>
#include <array>

namespace vz {

namespace {

// A character's index is its 6-bit value. The array also holds the terminating zero, so loops over
// it stop at 64.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> makeDecodeTable() {
    std::array<int8_t, 256> table{};
    // -1 marks every byte outside the alphabet, '=' included, which leaves decodeBase64() to judge
    // padding by its position.
    table.fill(-1);
    for (int n = 0; n < 64; ++n) table[static_cast<uint8_t>(kAlphabet[n])] = static_cast<int8_t>(n);
    return table;
}
constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

// Keeps control and non-ASCII bytes out of the message as they are: a line feed becomes "byte
// 0x0A".
std::string describe(char c) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
    static constexpr char hex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[byte >> 4] + hex[byte & 15];
}

}  // namespace

std::string encodeBase64(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t n = 0;
    for (; n + 3 <= bytes.size(); n += 3) {
        // Three bytes form 24 bits, cut into four 6-bit indexes from the top: 1, 2, 3 give 0, 16,
        // 8, 3, hence "AQID".
        uint32_t v = uint32_t(bytes[n]) << 16 | uint32_t(bytes[n + 1]) << 8 | bytes[n + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    std::size_t rest = bytes.size() - n;
    if (rest > 0) {
        // The absent bytes count as zero bits. A single 0xFF gives "/w==", and two of them give
        // "//8=".
        uint32_t v = uint32_t(bytes[n]) << 16 | (rest == 2 ? uint32_t(bytes[n + 1]) << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[v >> 12 & 63];
        out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

// Each line is encoded by itself and can be decoded by itself; empty input gives no lines.
std::vector<std::string> encodeBase64Lines(std::span<const uint8_t> bytes) {
    std::vector<std::string> lines;
    lines.reserve((bytes.size() + kBase64LineBytes - 1) / kBase64LineBytes);
    for (std::size_t n = 0; n < bytes.size(); n += kBase64LineBytes)
        lines.push_back(encodeBase64(bytes.subspan(n, std::min(kBase64LineBytes, bytes.size() - n))));
    return lines;
}

std::vector<uint8_t> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0)
        throw Base64Error("base64 text of " + std::to_string(text.size()) +
                          " characters is not a whole number of 4-character groups");
    std::size_t padding = 0;
    // A text that is not empty has at least 4 characters here, so the index stays in range.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t n = 0; n < text.size(); n += 4) {
        uint32_t v = 0;
        bool last = n + 4 == text.size();
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[n + k];
            int8_t d = kDecode[static_cast<uint8_t>(c)];
            if (d < 0) {
                // Padding is accepted only as the counted run at the very end. "AB=C" fails
                // because no padding was counted, "A===" because at most two are.
                bool isPadding = c == '=' && last && k >= 4 - padding;
                if (!isPadding)
                    throw Base64Error("base64 text holds " + describe(c) + " at position " + std::to_string(n + k) +
                                      (c == '=' ? ", padding before the end" : ", not a base64 character"));
                d = 0;
            }
            v = v << 6 | uint32_t(d);
        }
        // Each padding character drops one byte of the last group: "/w==" yields only 0xFF.
        out.push_back(uint8_t(v >> 16));
        if (!last || padding < 2) out.push_back(uint8_t(v >> 8));
        if (!last || padding < 1) out.push_back(uint8_t(v));
    }
    return out;
}

}  // namespace vz
