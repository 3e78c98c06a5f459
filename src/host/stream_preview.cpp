/*
 * Turns the raster rows of a print stream into a PNG, one picture row at a time. The constructor
 * checks the options, startRaster() fixes the picture's size and opens the writer, and row() adds
 * its dots to coverage_. Once dotsPerPixel_ rows are gathered, flushRow() mixes the inks, lays the
 * cut lines over them, writes the picture row and clears the sums. finish() has to come last,
 * since it writes the rows still owed. Whether png_ is set tells the methods if the raster has
 * started.
 */
#include "host/stream_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace riphost {

namespace {

using Rgb = std::array<uint8_t, 3>;
constexpr Rgb kBlack{35, 31, 32}, kCyan{0, 158, 224}, kMagenta{226, 0, 122}, kYellow{255, 236, 0},
    kOrange{247, 126, 0}, kGreen{0, 155, 80}, kLightCyan{130, 205, 240}, kLightMagenta{240, 150, 195},
    kMiddleCyan{70, 180, 232}, kMiddleMagenta{233, 80, 160}, kRed{220, 30, 40}, kBlue{40, 50, 150};

}  // namespace

std::vector<Rgb> inkColours(const std::string& inkSet, int planes) {
    std::string name = inkSet;
    // Without a name the plane count picks the set, and any count other than 4 or 6 gets the
    // eight-ink one. Five planes with no name therefore end at the size check below.
    if (name.empty()) name = planes == 4 ? "CMYK" : planes == 6 ? "CMYK_OrGr" : "CMYK_OrGr_LCLM";
    // The planes begin with black, although the set names begin with C; the further inks follow in
    // plane order.
    std::vector<Rgb> colours{kBlack, kCyan, kMagenta, kYellow};
    if (name == "CMYK_OrGr") colours.insert(colours.end(), {kOrange, kGreen});
    else if (name == "CMYK_LCLM") colours.insert(colours.end(), {kLightCyan, kLightMagenta});
    else if (name == "CMYK_OrGr_LCLM") colours.insert(colours.end(), {kOrange, kGreen, kLightCyan, kLightMagenta});
    else if (name == "CMYK_LCLM_MCMM") colours.insert(colours.end(), {kMiddleCyan, kMiddleMagenta, kLightCyan, kLightMagenta});
    else if (name == "CMYK_OrGrRB") colours.insert(colours.end(), {kOrange, kGreen, kRed, kBlue});
    else if (name != "CMYK") throw std::invalid_argument("unknown ink set \"" + inkSet + "\"");
    if (int(colours.size()) != planes)
        throw std::invalid_argument("the stream has " + std::to_string(planes) + " planes, ink set " + name + " has " +
                                    std::to_string(colours.size()));
    return colours;
}

StreamPreview::StreamPreview(std::string pngFile, PreviewOptions options, std::vector<CutMove> cuts)
    : file_(std::move(pngFile)), options_(std::move(options)), cuts_(std::move(cuts)) {
    // row() derives its shifts and masks from the bit count and startRaster() divides by the
    // width, so both are checked before use.
    if (options_.bitsPerDot != 1 && options_.bitsPerDot != 2) throw std::invalid_argument("bits per dot must be 1 or 2");
    if (options_.width < 1) throw std::invalid_argument("the preview needs a width of at least one pixel");
}

void StreamPreview::startRaster(const StreamGeometry& g) {
    if (png_) throw std::runtime_error("the stream starts raster graphics twice");
    colours_ = inkColours(options_.inkSet, g.planes);
    // The header's sizes carry two extra dots and rows that the rows never hold.
    dotWidth_ = int(std::max<int64_t>(1, int64_t(g.rasterWidth) - 2));
    const int64_t rows = std::max<int64_t>(1, int64_t(g.rasterHeight) - 2);
    // Every row takes at least "ESC * b" and a length and letter per plane; a
    // header declaring more rows than the rest of the stream can hold is damaged,
    // and drawing it would only paint blank rows.
    const int64_t leastRowBytes = 3 + 2 * int64_t(g.planes);
    // Four planes need at least 3 + 2 * 4 = 11 bytes a row, so 1100 remaining bytes allow 100
    // rows. A negative bytesLeft skips the test, and so does a height of 2 or less, where the one
    // row comes from the clamp above.
    if (g.bytesLeft >= 0 && g.rasterHeight > 2 && rows > g.bytesLeft / leastRowBytes)
        throw std::runtime_error("the stream declares " + std::to_string(rows) + " rows, but its remaining " +
                                 std::to_string(g.bytesLeft) + " bytes hold at most " +
                                 std::to_string(g.bytesLeft / leastRowBytes));
    // Rounded up, so the picture is never wider than asked: 5000 dots at width 1200 give 5 dots a
    // pixel and 1000 pixels. With fewer dots than pixels it stays 1, as the picture is not
    // enlarged.
    dotsPerPixel_ = int(std::max<int64_t>(1, (int64_t(dotWidth_) + options_.width - 1) / options_.width));
    outWidth_ = int((int64_t(dotWidth_) + dotsPerPixel_ - 1) / dotsPerPixel_);
    outHeight_ = int((rows + dotsPerPixel_ - 1) / dotsPerPixel_);
    coverage_.assign(std::size_t(outWidth_) * colours_.size(), 0.0f);
    rgb_.assign(std::size_t(outWidth_) * 3, 255);
    // Plotter units of 0.025 mm to picture pixels.
    double scale = g.resolution > 0 ? g.resolution / 25.4 * 0.025 / dotsPerPixel_ : 0;
    std::optional<std::array<int, 2>> pen;
    // Far outside the picture a point only has to stay outside it: clamping keeps
    // the line arithmetic within int.
    const double far = double(1 << 24);
    auto pixel = [&](int32_t units) { return int(std::lround(std::clamp(units * scale, -far, far))); };
    // A line needs a known start, so a first move with the pen down only sets the position. Moves
    // with the pen up still set where the next line begins.
    for (const CutMove& m : cuts_) {
        std::array<int, 2> at{pixel(m.x), pixel(m.y)};
        if (m.penDown && pen) cutLines_.push_back({(*pen)[0], (*pen)[1], at[0], at[1]});
        pen = at;
    }
    // The writer is made last, so a header refused above leaves png_ empty.
    png_ = std::make_unique<PngWriter>(file_, outWidth_, outHeight_);
}

void StreamPreview::row(std::span<const std::vector<uint8_t>> planes) {
    if (!png_ || outRow_ >= outHeight_) return;  // rows beyond the declared height are not drawn
    const int bits = options_.bitsPerDot;
    const int dotsPerByte = 8 / bits;
    const float codeScale = bits == 1 ? 1.0f : 1.0f / 3.0f;
    for (std::size_t p = 0; p < planes.size(); ++p) {
        float* cov = &coverage_[p * std::size_t(outWidth_)];
        const std::vector<uint8_t>& bytes = planes[p];
        std::size_t usable = std::min(bytes.size(), (std::size_t(dotWidth_) + dotsPerByte - 1) / dotsPerByte);
        for (std::size_t i = 0; i < usable; ++i) {
            uint8_t b = bytes[i];
            if (b == 0) continue;
            for (int k = 0; k < dotsPerByte; ++k) {
                // The leftmost dot sits in the highest bits. With 2 bits a dot, 0xC0 holds code 3
                // at k = 0 and adds one full dot. Padding dots in the last byte fail the test
                // against dotWidth_.
                int code = (b >> (8 - bits * (k + 1))) & ((1 << bits) - 1);
                int64_t dot = int64_t(i) * dotsPerByte + k;
                if (code != 0 && dot < dotWidth_) cov[dot / dotsPerPixel_] += code * codeScale;
            }
        }
    }
    if (++rowsInPixel_ == dotsPerPixel_) flushRow();
}

void StreamPreview::flushRow() {
    // The full square of dots is the divisor even for a last column or row that holds fewer; the
    // missing dots count as bare media.
    const float area = float(dotsPerPixel_) * float(dotsPerPixel_);
    for (int x = 0; x < outWidth_; ++x) {
        float r = 1, g = 1, b = 1;
        for (std::size_t p = 0; p < colours_.size(); ++p) {
            float c = std::min(1.0f, coverage_[p * std::size_t(outWidth_) + std::size_t(x)] / area);
            // Inks filter the light the media reflects.
            r *= 1 - c * (1 - colours_[p][0] / 255.0f);
            g *= 1 - c * (1 - colours_[p][1] / 255.0f);
            b *= 1 - c * (1 - colours_[p][2] / 255.0f);
        }
        rgb_[3 * std::size_t(x)] = uint8_t(std::lround(r * 255));
        rgb_[3 * std::size_t(x) + 1] = uint8_t(std::lround(g * 255));
        rgb_[3 * std::size_t(x) + 2] = uint8_t(std::lround(b * 255));
    }
    // Cut lines crossing this picture row, in red.
    for (const auto& l : cutLines_) {
        int x0 = l[0], y0 = l[1], x1 = l[2], y1 = l[3];
        if (outRow_ < std::min(y0, y1) || outRow_ > std::max(y0, y1)) continue;
        int from, to;
        if (y0 == y1) {
            from = std::min(x0, x1), to = std::max(x0, x1);
        } else {
            // The part of the line within half a pixel of this row. From (0, 0) to (10, 2), row 1
            // gives t from 0.25 to 0.75 and fills x 3 to 8, so flat lines show no gaps.
            double t0 = (outRow_ - 0.5 - y0) / double(y1 - y0), t1 = (outRow_ + 0.5 - y0) / double(y1 - y0);
            t0 = std::clamp(t0, 0.0, 1.0), t1 = std::clamp(t1, 0.0, 1.0);
            int a = int(std::lround(x0 + (x1 - x0) * t0)), b = int(std::lround(x0 + (x1 - x0) * t1));
            from = std::min(a, b), to = std::max(a, b);
        }
        for (int x = std::max(0, from); x <= std::min(outWidth_ - 1, to); ++x) {
            rgb_[3 * std::size_t(x)] = 230;
            rgb_[3 * std::size_t(x) + 1] = 0;
            rgb_[3 * std::size_t(x) + 2] = 0;
        }
    }
    png_->writeRow(rgb_);
    ++outRow_;
    rowsInPixel_ = 0;
    std::fill(coverage_.begin(), coverage_.end(), 0.0f);
}

void StreamPreview::finish() {
    if (!png_) throw std::runtime_error("the stream holds no raster graphics");
    // A picture row with only some of its dot rows is written before the blank ones, because
    // flushRow() clears the sums.
    if (rowsInPixel_ > 0) flushRow();
    while (outRow_ < outHeight_) flushRow();  // rows the stream did not send print nothing
    png_->finish();
}

}  // namespace riphost
