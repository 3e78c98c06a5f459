// The job's row buffers as the engine allocates them: per plane the dot row, the
// error sums of error diffusion and the screen walker, plus one compressed row.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vz {

inline constexpr int kMaxPlanes = 8;

// Plane flags: bits 0-1 the bits per dot, then how the plane is halftoned.
inline constexpr int32_t kPlaneLevelSetA = 8;
inline constexpr int32_t kPlaneLevelSetB = 16;  // and split into its light inks
inline constexpr int32_t kPlaneSplitOnly = 32;  // filled by splitting only

// Origins and direction of one plane's screen in 16.16 fixed point.
struct ScreenWalker {
    int32_t OriginU = 0;
    int32_t OriginV = 0;
    int32_t Cos = 0;
    int32_t Sin = 0;
};

struct RowRecord {
    int32_t Width = 0;
    int32_t Direction = 1;  // scan direction of error diffusion for the current row
    int32_t RowIndex = 0;   // set by the job control
    int32_t PlaneCount = 0;
    std::array<int32_t, kMaxPlanes> PlaneOrder{};
    std::array<int32_t, kMaxPlanes> PlaneFlags{};
    // Width + 8 bytes each: values in, dot codes out, packed bytes after packing.
    // The 8 bytes after Width stay 0.
    std::array<std::vector<uint8_t>, kMaxPlanes> PlaneData;
    // Width + 8 sums each, only when error diffusion is chosen.
    std::array<std::vector<int32_t>, kMaxPlanes> ErrorRow;
    std::vector<uint8_t> Packed;
    std::array<ScreenWalker, kMaxPlanes> Screen{};

    uint8_t* plane(int i) { return PlaneData[std::size_t(i)].empty() ? nullptr : PlaneData[std::size_t(i)].data(); }
    int32_t* errorRow(int i) { return ErrorRow[std::size_t(i)].empty() ? nullptr : ErrorRow[std::size_t(i)].data(); }
};

}  // namespace vz
