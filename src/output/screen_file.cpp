// Reading and checking screen files.
#include "output/screen_file.h"

#include <fstream>

#include "platform/byte_io.h"

namespace vz {

std::optional<ScreenFile> parseScreenFile(std::span<const uint8_t> bytes) {
    if (bytes.size() != kScreenFileSize) return std::nullopt;
    ScreenFile screen;
    screen.width = readI32(bytes.data() + kScreenWidthOffset);
    screen.height = readI32(bytes.data() + kScreenHeightOffset);
    if (screen.width < 1 || screen.width > 256 || screen.height < 1 || screen.height > 256) return std::nullopt;
    screen.thresholds.assign(bytes.begin() + kScreenThresholdOffset, bytes.end());
    return screen;
}

std::optional<ScreenFile> readScreenFile(const std::filesystem::path& file) {
    std::error_code ec;
    // a pipe or device under a screen's name must not block the job
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // one byte more than a screen, so an oversized file is told from a screen file
    std::vector<uint8_t> bytes(kScreenFileSize + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.resize(std::size_t(in.gcount()));
    return parseScreenFile(bytes);
}

}  // namespace vz
