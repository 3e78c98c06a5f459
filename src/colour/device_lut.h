// The device lookup table of a profile (".LUT"): 65 x 65 x 65 nodes of six ink amounts
// over the engine's working space, its file, and the trilinear lookup.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/error.h"

namespace vz {

class DeviceLutError : public vz::Error {
public:
    explicit DeviceLutError(const std::string& message) : vz::Error(vz::ErrorKind::Damaged, message) {}
};

// Six ink amounts in grid order K, C, M, Y, ink5, ink6; 0 = no ink, 255 = full ink.
using InkAmounts = std::array<uint8_t, 6>;

// The file layout, kept whole in memory: a 104-byte header whose first int32 is the
// format mark, then the nodes. Node (iu, iv, iw) starts at
// kHeaderSize + ((iu * 65 + iv) * 65 + iw) * 8; iu runs along ac, iv along bc, iw
// along J. Bytes 0..5 of a node are the ink amounts, bytes 6 and 7 are unused.
class DeviceLut {
public:
    static constexpr int kGridSize = 65;
    static constexpr int kLast = kGridSize - 1;
    static constexpr int kNodeSize = 8;
    static constexpr int kHeaderSize = 104;
    static constexpr int32_t kFormatMark = 567;
    static constexpr std::size_t kFileSize =
        kHeaderSize + std::size_t(kGridSize) * kGridSize * kGridSize * kNodeSize;
    static_assert(kFileSize == 2197104);

    // A valid table with every node zero and a zero header after the mark.
    DeviceLut();

    // Reads a table from the first kFileSize bytes of a file's content. A shorter
    // content or another format mark throws DeviceLutError; bytes after the table
    // are ignored.
    static DeviceLut decode(std::span<const uint8_t> file);
    // Reads the file whole. Throws DeviceLutError for a folder or other non-regular
    // file, a file that cannot be read, or a content decode() refuses; nothing
    // half-read survives a failure.
    static DeviceLut read(const std::filesystem::path& path);
    // read(), with every failure turned into "no table".
    static std::optional<DeviceLut> load(const std::filesystem::path& path) noexcept;

    // The file bytes (the header as held: the mark and bytes 4..103).
    std::span<const uint8_t> bytes() const { return data_; }
    void write(const std::filesystem::path& path) const;  // atomically; FileError on failure

    uint8_t* node(int iu, int iv, int iw) { return data_.data() + nodeOffset(iu, iv, iw); }
    const uint8_t* node(int iu, int iv, int iw) const { return data_.data() + nodeOffset(iu, iv, iw); }
    void setNode(int iu, int iv, int iw, const InkAmounts& inks);
    InkAmounts nodeInks(int iu, int iv, int iw) const;

    // The six amounts at u = ac/180, v = bc/180, w = (J - 50)/50, each clipped to -1..1
    // (a NaN counts as -1), interpolated trilinearly from the eight surrounding nodes
    // and rounded to the nearest integer. (1, 1, 1) gives node (64, 64, 64) exactly,
    // (-1, -1, -1) node (0, 0, 0).
    InkAmounts lookup(double u, double v, double w) const noexcept;
    // The amounts of the nearest node, for comparison with lookup().
    InkAmounts lookupNearest(double u, double v, double w) const noexcept;

private:
    static std::size_t nodeOffset(int iu, int iv, int iw) {
        return kHeaderSize + ((std::size_t(iu) * kGridSize + std::size_t(iv)) * kGridSize + std::size_t(iw)) * kNodeSize;
    }
    std::vector<uint8_t> data_;  // exactly kFileSize bytes
};

}  // namespace vz
