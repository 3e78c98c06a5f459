// Packing of a halftoned plane row into 1 or 2 bits per dot, cut after its last
// inked dot, and the run-length coder of the device's raster compression method 2
// (the PackBits form). Both run in one pass without allocation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "output/kernel_path.h"

namespace vz {

// Packs dot codes (0..1, or 0..3 at two bits per dot, as the halftoner leaves
// them) in place over the start of `buffer` (width + 8 bytes whose last 8
// stay 0), first dot in the most significant bits. `lastDot` is the index of the
// row's last dot; trailing blank dots are dropped, but dots 0..8 always remain.
// Returns L, the index of the last packed byte. The native path packs with SSE2
// where the machine has it.
int32_t PackRow(uint8_t* buffer, int32_t lastDot, int32_t bitsPerDot, KernelPath path = KernelPath::Native);

// Compresses packed bytes s[0..L] into `out`, which must hold
// compressedBufferSize() bytes. Returns the index of the last byte written
// (the transfer is that + 1 bytes).
int32_t CompressRow(const uint8_t* packed, uint8_t* out, int32_t lastIndex);

// The size of the engine's compressed-row buffer for `width` dots: the packed
// size x 128 div 127 + 1, which covers the coder's worst case.
inline std::size_t compressedBufferSize(int32_t width, int32_t bitsPerDot) {
    const std::size_t packed = bitsPerDot == 2 ? (std::size_t(width) + 3) / 4 : (std::size_t(width) + 7) / 8;
    return packed * 128 / 127 + 1;
}

}  // namespace vz
