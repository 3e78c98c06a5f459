// What the custom profile sheets write and read beside their pictures: the
// customer's request record, the part-1 data file named by its checksum, the
// profile information file (".BIN") that goes to the maker, and the label lines
// the sheets print from the record.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/error.h"
#include "profiles/profile_request.h"

namespace vz {

// A record with empty fields but those the sheets fill in: this printer's model
// and type, the resolution "CUSTOM" and the ink set's name.
ProfileRequestRecord defaultProfileRequest(const std::string& inkSetName);

// The label lines of the sheets, ten of them, each a left and a right column
// ("PM:" printer model | "IT:" ink type, ...).
struct LabelLine {
    std::string left, right;
};
std::array<LabelLine, 10> profileLabelLines(const ProfileRequestRecord& record);
// As a text list: each column cut to 43 characters and padded to 43.
std::string labelListLine(const LabelLine& line);

// The part-1 data file: the record (861 bytes) and the settings block (2240).
inline constexpr std::size_t kSettingsBlockBytes = 2240;
// h = 0; for every byte b: h = b + h * 131 (32 bits).
uint32_t partOneChecksum(std::span<const uint8_t> bytes);
// "VEZEZU_SOL" + 8 upper-case hexadecimal digits of the checksum + ".tmp".
std::string partOneDataFileName(const ProfileRequestRecord& record, std::span<const uint8_t, kSettingsBlockBytes> block);
// Writes the file into `folder` and returns its path; throws FileError.
std::filesystem::path writePartOneDataFile(const std::filesystem::path& folder, const ProfileRequestRecord& record,
                                           std::span<const uint8_t, kSettingsBlockBytes> block);
struct PartOneData {
    ProfileRequestRecord record;
    std::array<uint8_t, kSettingsBlockBytes> block{};
};
// Throws FileError for a file that cannot be read or is shorter than 3101 bytes.
PartOneData readPartOneDataFile(const std::filesystem::path& file);

// The profile information file: record, settings block, then the lines of the
// part-1 file's text, each ended by CR LF.
std::vector<uint8_t> profileInfoFileBytes(const PartOneData& data, const std::string& partOneText);

}  // namespace vz
