// Reading and writing the "GBD" section of a profile.
#include "colour/gamut_boundary_storage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "platform/base64.h"
#include "platform/byte_io.h"

namespace vz {

namespace {

constexpr int32_t kSectorsMinusOne = 20;
constexpr std::size_t kHeaderSize = 20;
// Base64 characters that carry the whole block; later lines cannot matter.
constexpr std::size_t kBlockTextSize = (kBoundaryBlockSize + 2) / 3 * 4;

// A key as the writer names it: decimal digits without sign or leading zeros.
std::optional<int64_t> lineNumber(std::string_view key) {
    // Ten characters are enough for each number below a 32-bit COUNT. Refusing leading zeros gives
    // a number one spelling, so "07" cannot compete with "7".
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
    // A key such as "12x" parses its front part without an error, so the end position must be
    // checked too.
    if (ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
    return n;
}

GamutBoundaryError damaged(const std::string& what) {
    return GamutBoundaryError(GamutBoundaryError::Kind::Damaged, "The gamut boundary of the profile is damaged: " + what);
}

}  // namespace

std::vector<uint8_t> encodeBoundary(const GamutBoundary& gbd, double blackJ) {
    // Bytes 16 to 19 are not written below and keep this zero fill.
    std::vector<uint8_t> block(kBoundaryBlockSize, 0);
    writeI32(block.data(), kSectorsMinusOne);
    writeI32(block.data() + 4, kSectorsMinusOne);
    writeF32(block.data() + 8, float(blackJ));
    writeI32(block.data() + 12, 0);
    // decodeBoundary walks the records in the same order, so both loops must change together. Cell
    // (2, 3) is record 2 * 21 + 3 = 45 and starts at byte 20 + 45 * 12 = 560.
    uint8_t* record = block.data() + kHeaderSize;
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) {
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j, record += 12) {
            GamutPolar p = polarOf(gbd.cell(i, j).point());
            writeF32(record, float(p.alpha));
            writeF32(record + 4, float(p.theta));
            writeF32(record + 8, float(p.r));
        }
    }
    return block;
}

double decodeBoundary(GamutBoundary& gbd, const std::vector<uint8_t>& block) {
    // This test comes before the length test, so a short block with another first integer reports
    // WrongSize. A block under 4 bytes has no such integer and reports Damaged.
    if (block.size() >= 4 && readI32(block.data()) != kSectorsMinusOne)
        throw GamutBoundaryError(GamutBoundaryError::Kind::WrongSize,
                                 "first integer " + std::to_string(readI32(block.data())) + ", expected 20");
    if (block.size() < kBoundaryBlockSize)
        throw damaged("the block holds " + std::to_string(block.size()) + " of " +
                      std::to_string(kBoundaryBlockSize) + " bytes");
    float blackJ = readF32(block.data() + 8);
    if (!std::isfinite(blackJ)) throw damaged("its black lightness is not a number");
    // Check everything before changing a cell, so a bad block changes nothing.
    for (std::size_t n = kHeaderSize; n < kBoundaryBlockSize; n += 4)
        if (!std::isfinite(readF32(block.data() + n)))
            throw damaged("cell " + std::to_string((n - kHeaderSize) / 12) + " is not a number");
    const uint8_t* record = block.data() + kHeaderSize;
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) {
        for (int j = 0; j < GamutBoundary::kElevationSectors; ++j, record += 12) {
            GamutCell& cell = gbd.cell(i, j);
            cell.alpha = readF32(record);
            cell.theta = readF32(record + 4);
            cell.r = readF32(record + 8);
            // The point is built from the polar values just read, so they must be set first;
            // ConstrainCell then works on the finished cell.
            cell.setPoint(pointOf(cell.alpha, cell.theta, cell.r));
            cell.count = 1;
            ConstrainCell(gbd, i, j);
        }
    }
    return blackJ;
}

double ReadBoundary(GamutBoundary& gbd, const IniFile& profile) {
    // Resetting first matters when a later step throws: decodeBoundary changes nothing on a bad
    // block, so the reset boundary remains and not the cells of an earlier profile.
    ResetBoundary(gbd, 5.0);
    if (!profile.sectionExists(kBoundarySection)) return 50.0;
    int32_t count = profile.readInteger(kBoundarySection, "COUNT", 0);

    // The keys "0" .. COUNT - 1 that exist, in number order; missing and empty
    // lines are skipped. Going by the keys present keeps an absurd COUNT cheap.
    std::vector<std::pair<int64_t, std::string>> lines;
    for (const std::string& key : profile.keys(kBoundarySection)) {
        auto n = lineNumber(key);
        if (n && *n < count) lines.emplace_back(*n, key);
    }
    // Sorting by number puts "2" before "10", which text order would reverse, and brings repeated
    // keys together for the unique step.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first == b.first; }),
                lines.end());
    std::string text;
    for (const auto& [n, key] : lines) {
        if (text.size() >= kBlockTextSize) break;
        text.append(*profile.value(kBoundarySection, key));
    }
    // The last line appended may run past the block; its surplus characters are cut so that they
    // are not decoded.
    if (text.size() > kBlockTextSize) text.resize(kBlockTextSize);

    std::vector<uint8_t> block;
    try {
        // Bad base64 is turned into the same Damaged error as a short block, so a caller can
        // handle both alike.
        block = decodeBase64(text);
    } catch (const Base64Error& e) {
        throw damaged(e.what());
    }
    return decodeBoundary(gbd, block);
}

double ReadBoundary(GamutBoundary& gbd, const std::filesystem::path& profile) {
    return ReadBoundary(gbd, IniFile(profile));
}

void WriteBoundary(const GamutBoundary& gbd, double blackJ, IniFile& profile) {
    std::vector<uint8_t> block = encodeBoundary(gbd, blackJ);
    std::vector<std::string> lines = encodeBase64Lines(block);
    // Numbered lines left over from a longer section stay unread, because ReadBoundary takes keys
    // below COUNT.
    profile.writeInteger(kBoundarySection, "COUNT", int64_t(lines.size()));
    for (std::size_t n = 0; n < lines.size(); ++n) profile.writeString(kBoundarySection, std::to_string(n), lines[n]);
}

void WriteBoundary(const GamutBoundary& gbd, double blackJ, const std::filesystem::path& profile) {
    IniFile file(profile);
    WriteBoundary(gbd, blackJ, file);
    file.flush();
}

}  // namespace vz
