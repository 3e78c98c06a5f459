// Reads a Vezezu DO print stream back: the PJL job header, the HP RTL raster
// rows (one run-length compressed transfer per plane), the footer, and the
// HP-GL/2 cut moves, so a user can see what a print file holds before printing it.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"

namespace riphost {

class StreamError : public vz::Error {
public:
    StreamError(const std::string& what, uint64_t offset)
        : vz::Error(vz::ErrorKind::Damaged, what + " at byte offset " + std::to_string(offset)), offset_(offset) {}
    uint64_t offset() const { return offset_; }

private:
    uint64_t offset_;
};

struct StreamGeometry {
    int rasterWidth = 0;   // dots per row as the header declares them (print width + 2)
    int rasterHeight = 0;  // rows (print height + 2)
    int resolution = 0;    // dots per inch
    int planes = 0;
    int passes = 0;
    // Bytes after the raster start, when the stream can tell (-1 when it cannot):
    // what the rows the header declares must fit into.
    int64_t bytesLeft = -1;
};

class StreamHandler {
public:
    virtual ~StreamHandler() = default;
    // Once, when raster graphics start.
    virtual void startRaster(const StreamGeometry& geometry) = 0;
    // One printed row: per plane its decompressed packed bytes (trailing blank
    // bytes are not sent, so a plane may be shorter than the row).
    virtual void row(std::span<const std::vector<uint8_t>> planes) = 0;
    // One cut move in plotter units of 0.025 mm: x across the media, y along it.
    virtual void cut(bool penDown, int32_t x, int32_t y) = 0;
};

struct StreamSummary {
    StreamGeometry geometry;
    int64_t rows = 0;
    int64_t cutMoves = 0;
    bool footer = false;
};

// Reads the whole stream, calling `handler` as it goes; throws StreamError naming
// the byte offset of the first thing it cannot parse.
StreamSummary readDeviceStream(std::istream& in, StreamHandler& handler);

// Expands the run-length coding of one transfer (TIFF PackBits) into `out`;
// throws std::length_error for a damaged transfer or one longer than `limit`.
void unpackBits(std::span<const uint8_t> in, std::vector<uint8_t>& out, std::size_t limit = SIZE_MAX);

}  // namespace riphost
