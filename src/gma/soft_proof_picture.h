// The pictures of the soft proof: a host's picture fitted into 320 x 320 pixels
// for the store, and the built-in test picture shown when the host gave none.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"

namespace vz {

inline constexpr int32_t kSoftProofSide = 320;

struct PictureSize {
    int32_t width = 0, height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The size the soft proof keeps a picture at: its own when it fits in
// 320 x 320, else both sides times the smaller of 320 / width and 320 / height,
// rounded to the nearest integer (halves to even), never below 1.
PictureSize softProofFit(int32_t width, int32_t height);

// The picture at width x height by an area-weighted box filter on its RGB
// (the fourth byte of a 32-bit pixel is not a colour); 24-bit.
Bitmap boxScale(const VzBitmap& picture, int32_t width, int32_t height);

// The picture as the soft proof keeps it: boxScale to softProofFit, or a
// 24-bit copy when it fits already. Throws BitmapError for a broken bitmap.
Bitmap fitForSoftProof(const VzBitmap& picture);

// 80 x 320, 64 patches of 20 x 20: column i (0..3) and row 4j + k (j, k 0..3)
// hold red i * 255 / 3, green j * 255 / 3, blue k * 255 / 3, each patch with a
// one-pixel black outline.
Bitmap softProofTestPicture();

}  // namespace vz
