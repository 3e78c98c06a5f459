/*
 * Rearranges each interleaved row into planes of one reused buffer, so a split overwrites what
 * earlier channel() pointers show.
 */
#include "host/channel_splitter.h"

#include "vezezu_do/vezezu_do.h"

namespace riphost {

ChannelSplitter::ChannelSplitter(int32_t inputMode, int32_t width)
    : mode_(inputMode), width_(std::size_t(width)),
      stride_(inputMode == VZ_INPUT_DIRECT_INKS ? 3 * std::size_t(width) : std::size_t(width)) {
    // Planes that split never writes, the fourth and, for exact inks, the third, keep these zeros.
    channels_.assign(4 * stride_, 0);
}

void ChannelSplitter::split(std::span<const uint8_t> row) {
    uint8_t* __restrict c1 = &channels_[0];
    uint8_t* __restrict c2 = &channels_[stride_];
    uint8_t* __restrict c3 = &channels_[2 * stride_];
    const uint8_t* __restrict p = row.data();
    const std::size_t n = width_;
    // One loop per mode, so each is a plain strided copy the compiler vectorises.
    if (mode_ == VZ_INPUT_DIRECT_INKS) {
        for (std::size_t x = 0; x < n; ++x, p += 4) {
            // C 10, M 20, Y 30, K 40 becomes 40, 10, 20 here and 30, 0, 0 below.
            c1[3 * x] = p[3], c1[3 * x + 1] = p[0], c1[3 * x + 2] = p[1];
            c2[3 * x] = p[2], c2[3 * x + 1] = 0, c2[3 * x + 2] = 0;
        }
    } else if (mode_ == VZ_INPUT_LAB) {
        for (std::size_t x = 0; x < n; ++x) c1[x] = p[3 * x], c2[x] = p[3 * x + 1], c3[x] = p[3 * x + 2];
    } else {
        // Every remaining mode value is taken as RGB.
        for (std::size_t x = 0; x < n; ++x) c1[x] = p[3 * x + 2], c2[x] = p[3 * x + 1], c3[x] = p[3 * x];
    }
}

}  // namespace riphost
