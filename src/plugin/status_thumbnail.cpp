/*
 * Shrinks printed ink rows into a small picture per plane. size() lays out the buffer and
 * takeInkCurves() prepares the inverse tables; addRow() then uses both as rows are printed.
 */
#include "plugin/status_thumbnail.h"

#include <algorithm>

#include "colour/colour_engine.h"
#include "plugin/row_separation.h"

namespace vz {

void StatusThumbnail::size(int32_t sourceWidth, int32_t sourceHeight, int32_t planes) {
    const int64_t d = int64_t(sourceWidth) * 200 / sourceHeight;  // a wide picture's exceeds 32 bits
    width_ = int32_t(std::min<int64_t>(d, 210));
    // A 1000 x 500 picture gives d = 400, so the width is held at 210 and the height becomes 105.
    // At 500 x 1000, d is 100 and the height stays 200.
    area_ = width_ * (d <= 210 ? 200 : int32_t(int64_t(sourceHeight) * 210 / sourceWidth));
    const std::size_t planeBytes = std::size_t(std::max(area_, 0)) + 8;
    bytes_.assign(std::size_t(planes) * planeBytes, 255);
    spans_.clear();
    // The spans point into bytes_, so they are rebuilt after assign, which may move the buffer.
    for (int32_t p = 0; p < planes; ++p) spans_.emplace_back(&bytes_[std::size_t(p) * planeBytes], planeBytes);
    lastRow_ = -1;
}

void StatusThumbnail::takeInkCurves(const ColourEngine& engine) {
    for (std::size_t p = 0; p < kInkCount; ++p)
        for (int v = 0; v < 256; ++v) inverseCurves_[p][std::size_t(v)] = uint8_t(v);
    for (int v = 0; v < 256; ++v) {
        InkLevels inks;
        inks.level.fill(v);
        engine.ApplyInkCurves(inks);
        // v ascends, so if inputs 10 and 11 both give 20, entry 20 ends as 11.
        for (std::size_t p = 0; p < kInkCount; ++p) inverseCurves_[p][std::size_t(inks.level[p] & 255)] = uint8_t(v);
    }
}

std::optional<int32_t> StatusThumbnail::addRow(const RowSeparator& separator, int32_t row, int32_t printHeight) {
    if (width_ < 1 || printHeight <= 0) return std::nullopt;
    // With 200 thumbnail rows and 1000 printed ones, rows 0 to 3 fall on 0 and row 4 on 1. Row 999
    // gives 200, past the end, and is refused below.
    const int32_t r = int32_t(int64_t(area_ / width_) * (row + 1) / printHeight);
    if (r == lastRow_ || int64_t(r) * width_ + width_ > area_) return std::nullopt;
    const int32_t planes = std::min(separator.planeCount(), int32_t(spans_.size()));
    const int32_t sourceWidth = separator.width();
    for (int32_t p = 0; p < planes; ++p) {
        uint8_t* thumb = &bytes_[std::size_t(p) * (std::size_t(area_) + 8) + std::size_t(r) * std::size_t(width_)];
        const uint8_t* ink = separator.inkRow(p);
        const auto& inverse = inverseCurves_[std::size_t(p)];
        for (int32_t d = 0; d < width_; ++d) {
            // Maps the first and last thumbnail columns exactly onto the first and last source
            // pixels.
            int32_t x = width_ > 1 ? int32_t(int64_t(d) * (sourceWidth - 1) / (width_ - 1)) : 0;
            thumb[d] = inverse[ink[x]];
        }
    }
    lastRow_ = r;
    return r;
}

void StatusThumbnail::clear() {
    spans_.clear();
    bytes_.clear();
}

}  // namespace vz
