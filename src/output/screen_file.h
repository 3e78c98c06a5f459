// The screen file layout shared by ".dmx" files and the built-in screens:
// a 52-byte name, W and H as little-endian int32, then 256 x 256 thresholds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "output/builtin_screens.h"

namespace vz {

inline constexpr std::size_t kScreenNameBytes = 52;
inline constexpr std::size_t kScreenWidthOffset = 52;
inline constexpr std::size_t kScreenHeightOffset = 56;
inline constexpr std::size_t kScreenThresholdOffset = 60;
static_assert(kScreenThresholdOffset + 256 * 256 == kScreenFileSize);

struct ScreenFile {
    int32_t width = 0;   // matrix rows used, 1..256
    int32_t height = 0;  // matrix columns used, 1..256
    std::vector<uint8_t> thresholds;  // 256 x 256, row stride 256
};

// nullopt unless `bytes` is exactly one screen file with W and H in 1..256.
std::optional<ScreenFile> parseScreenFile(std::span<const uint8_t> bytes);

// nullopt when the file is missing, not a regular file, unreadable or not a
// screen file by parseScreenFile's rules.
std::optional<ScreenFile> readScreenFile(const std::filesystem::path& file);

}  // namespace vz
