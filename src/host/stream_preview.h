// Draws what a print stream will put on the media: every ink in its colour,
// dots averaged down to a picture of a chosen width, cut moves in red.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "host/device_stream_reader.h"
#include "host/png_writer.h"

namespace riphost {

struct PreviewOptions {
    int width = 1200;          // picture width in pixels (at most the dot width)
    int bitsPerDot = 1;        // 1, or 2 for variable-size dots
    std::string inkSet;        // empty: the usual set for the stream's plane count
};

// The printed colour of each plane of an ink set, in plane order; throws
// std::invalid_argument for an unknown ink set or a plane count it does not have.
std::vector<std::array<uint8_t, 3>> inkColours(const std::string& inkSet, int planes);

struct CutMove {
    bool penDown;
    int32_t x, y;  // plotter units
};

// Collects the cut moves of a stream; the preview reads a stream twice, because
// cuts may come after the rows they cross.
class CutCollector final : public StreamHandler {
public:
    std::vector<CutMove> moves;
    void startRaster(const StreamGeometry&) override {}
    void row(std::span<const std::vector<uint8_t>>) override {}
    void cut(bool penDown, int32_t x, int32_t y) override { moves.push_back({penDown, x, y}); }
};

class StreamPreview final : public StreamHandler {
public:
    StreamPreview(std::string pngFile, PreviewOptions options, std::vector<CutMove> cuts = {});

    void startRaster(const StreamGeometry& geometry) override;
    void row(std::span<const std::vector<uint8_t>> planes) override;
    void cut(bool, int32_t, int32_t) override {}

    // Writes the rows still pending and closes the picture.
    void finish();
    int pictureWidth() const { return outWidth_; }
    int pictureHeight() const { return outHeight_; }

private:
    void flushRow();

    std::string file_;
    PreviewOptions options_;
    std::unique_ptr<PngWriter> png_;
    std::vector<std::array<uint8_t, 3>> colours_;
    int dotsPerPixel_ = 1, outWidth_ = 0, outHeight_ = 0, dotWidth_ = 0;
    int rowsInPixel_ = 0, outRow_ = 0;
    std::vector<float> coverage_;  // per plane per pixel, ink summed over the pixel's dots
    std::vector<uint8_t> rgb_;
    // Cut moves in picture pixels, drawn over the rows as they are written.
    std::vector<CutMove> cuts_;
    std::vector<std::array<int, 4>> cutLines_;
};

}  // namespace riphost
