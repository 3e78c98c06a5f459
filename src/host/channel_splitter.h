// The host's row in the driver's channels for an input mode: blue, green, red for
// RGB; L*, a*, b* for L*a*b*; for exact inks (K, C, M) triples in the first
// channel and (Y, extra 1, extra 2) triples in the second.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace riphost {

class ChannelSplitter {
public:
    // `inputMode` VZ_INPUT_RGB or VZ_INPUT_LAB (rows of 3 bytes a pixel) or
    // VZ_INPUT_DIRECT_INKS (rows of C, M, Y, K amounts).
    ChannelSplitter(int32_t inputMode, int32_t width);
    const uint8_t* channel(int i) const { return &channels_[std::size_t(i) * stride_]; }
    void split(std::span<const uint8_t> row);

private:
    int32_t mode_;
    std::size_t width_, stride_;
    std::vector<uint8_t> channels_;
};

}  // namespace riphost
