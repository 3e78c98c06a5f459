// The request record and the files of the custom profile sheets.
#include "profiles/profile_sheet_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/short_string.h"

namespace vz {

ProfileRequestRecord defaultProfileRequest(const std::string& inkSetName) {
    ProfileRequestRecord record;
    record[RequestField::PrinterModel] = "Zidiru DI540 Zezozi Vuvaru D2.1";
    record[RequestField::PrinterType] = "VEZEZU_SOL";
    record[RequestField::Resolution] = "CUSTOM";
    record[RequestField::InkSet] = inkSetName;
    return record;
}

// Nineteen of the 21 fields appear; the resolution and the ink set are left out. The empty right
// column beside "A2:" keeps the media maker on the row of "CY:".
std::array<LabelLine, 10> profileLabelLines(const ProfileRequestRecord& r) {
    using F = RequestField;
    return {{{"PM:" + r[F::PrinterModel], "IT:" + r[F::InkType]},
             {"PT:" + r[F::PrinterType], "MT:" + r[F::MediaType]},
             {"BN:" + r[F::BusinessName], "IM:" + r[F::InkMaker]},
             {"CN:" + r[F::Contact], "IB:" + r[F::InkBrand]},
             {"A1:" + r[F::StreetAddress], "IC:" + r[F::InkCode]},
             {"A2:" + r[F::CityState], ""},
             {"CY:" + r[F::CountryZip], "MM:" + r[F::MediaMaker]},
             {"PH:" + r[F::Phone], "MD:" + r[F::MediaDescription]},
             {"FX:" + r[F::Fax], "MB:" + r[F::MediaBrand]},
             {"EM:" + r[F::Email], "MC:" + r[F::MediaCode]}}};
}

std::string labelListLine(const LabelLine& line) {
    auto column = [](std::string text) {
        // One resize both cuts and pads. The width is the three-character tag plus a field's 40
        // characters, so a full field just fits and the joined line is always 86 characters long.
        text.resize(43, ' ');
        return text;
    };
    return column(line.left) + column(line.right);
}

// The unsigned arithmetic wraps at 32 bits by definition, and the order of the bytes counts: 1, 2
// gives 2 + 1 * 131 = 133, while 2, 1 gives 263.
uint32_t partOneChecksum(std::span<const uint8_t> bytes) {
    uint32_t h = 0;
    for (uint8_t b : bytes) h = b + h * 131u;
    return h;
}

namespace {

// The one place that lays out record and block, 861 + 2240 = 3101 bytes. The checksum in the name,
// the data file and the information file all use it, so they agree on the layout.
std::vector<uint8_t> partOneBytes(const ProfileRequestRecord& record, std::span<const uint8_t, kSettingsBlockBytes> block) {
    const std::array<uint8_t, ProfileRequestRecord::kSize> head = record.toBytes();
    std::vector<uint8_t> bytes(head.size() + block.size());
    std::copy(head.begin(), head.end(), bytes.begin());
    std::copy(block.begin(), block.end(), bytes.begin() + std::ptrdiff_t(head.size()));
    return bytes;
}

}  // namespace

std::string partOneDataFileName(const ProfileRequestRecord& record, std::span<const uint8_t, kSettingsBlockBytes> block) {
    // Eight digits and the terminating zero. Small checksums are padded on the left: 133 becomes
    // "00000085".
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08X", unsigned(partOneChecksum(partOneBytes(record, block))));
    return std::string("VEZEZU_SOL") + digits + ".tmp";
}

std::filesystem::path writePartOneDataFile(const std::filesystem::path& folder, const ProfileRequestRecord& record,
                                           std::span<const uint8_t, kSettingsBlockBytes> block) {
    // The name is derived from the same bytes that are written, so an unchanged record and block
    // lead to the same path again.
    std::filesystem::path file = folder / partOneDataFileName(record, block);
    writeFileAtomically(file, partOneBytes(record, block));
    return file;
}

PartOneData readPartOneDataFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError("cannot read " + file.string());
    // The extra parentheses keep this from being parsed as a function declaration. Stream buffer
    // iterators take every byte, white space included.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kWhole = ProfileRequestRecord::kSize + kSettingsBlockBytes;
    // Must come before the fixed-size reads below, which do not check the length themselves.
    // Longer files are accepted and the rest ignored, so a profile information file, which starts
    // with the same 3101 bytes, can be read too.
    if (bytes.size() < kWhole)
        throw FileError(file.string() + " holds " + std::to_string(bytes.size()) + " bytes, not a part-1 data file of " +
                        std::to_string(kWhole));
    PartOneData data;
    data.record = ProfileRequestRecord::fromBytes(std::span<const uint8_t, ProfileRequestRecord::kSize>(bytes.data(),
                                                                                                         ProfileRequestRecord::kSize));
    std::copy_n(bytes.begin() + ProfileRequestRecord::kSize, kSettingsBlockBytes, data.block.begin());
    return data;
}

std::vector<uint8_t> profileInfoFileBytes(const PartOneData& data, const std::string& partOneText) {
    std::vector<uint8_t> out = partOneBytes(data.record, data.block);
    std::size_t start = 0;
    // Text ending in a newline gets no extra empty line, but blank lines inside it are kept:
    // "a\n\nb" becomes three lines. Empty text adds nothing.
    while (start < partOneText.size()) {
        std::size_t end = partOneText.find('\n', start);
        std::string line = partOneText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Drops the CR of a CR LF ending, which would otherwise be doubled by the one added below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.insert(out.end(), line.begin(), line.end());
        out.push_back('\r');
        out.push_back('\n');
        // The last line had no newline. Without this exit, npos + 1 would wrap to 0 and the loop
        // would start over from the beginning without end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

}  // namespace vz
