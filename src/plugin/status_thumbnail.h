// The status window's thumbnail of a job: per lookup-table plane, the ink rows
// shrunk to at most 210 x 200 and taken back through the inverse of each ink's
// curve, so it shows what a row means before its curve.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vz {

class ColourEngine;
class RowSeparator;

class StatusThumbnail {
public:
    // Sizes the thumbnail for a picture and `planes` planes, all without ink.
    void size(int32_t sourceWidth, int32_t sourceHeight, int32_t planes);
    // Takes the inverse of the engine's ink curves (later inputs win, outputs no
    // input gives stand for themselves).
    void takeInkCurves(const ColourEngine& engine);
    // Fills the thumbnail row that printed row `row` of `printHeight` falls on from
    // the separator's ink rows; that row, or nothing when it is filled already or
    // lies outside.
    std::optional<int32_t> addRow(const RowSeparator& separator, int32_t row, int32_t printHeight);
    void clear();

    int32_t width() const { return width_; }
    int32_t area() const { return area_; }
    // Per plane area() + 8 bytes.
    const std::vector<std::span<const uint8_t>>& planes() const { return spans_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::span<const uint8_t>> spans_;
    std::array<std::array<uint8_t, 256>, 8> inverseCurves_{};
    int32_t width_ = 0, area_ = 0, lastRow_ = -1;
};

}  // namespace vz
