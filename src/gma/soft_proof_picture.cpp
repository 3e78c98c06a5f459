/*
 * Shrinks a picture to the soft proof's size by averaging areas, and draws the built-in test
 * picture. fitForSoftProof picks the size with softProofFit and hands it to boxScale, which
 * filters the two axes one after the other with weights from spans. The weights of each output
 * cell add up to 1, so an even colour stays the same.
 */
#include "gma/soft_proof_picture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vz {

// 640 x 480 has the factors 0.5 and 0.667; the smaller one gives 320 x 240. Small pictures are
// never enlarged.
PictureSize softProofFit(int32_t width, int32_t height) {
    if (width <= kSoftProofSide && height <= kSoftProofSide) return {width, height};
    const double factor = std::min(double(kSoftProofSide) / width, double(kSoftProofSide) / height);
    // A picture far longer than wide keeps one pixel across, not none.
    auto side = [&](int32_t s) { return std::max<int32_t>(1, int32_t(std::nearbyint(s * factor))); };
    return {side(width), side(height)};
}

namespace {

// For each output cell along one axis, the source cells it covers and how much
// of each: cell x spans [x * in / out, (x + 1) * in / out) in source units.
struct Span {
    int32_t first = 0;
    // Weights of consecutive source cells, beginning at first.
    std::vector<double> weights;
};

// Five cells into two gives a scale of 2.5: the first output cell takes 0.4, 0.4, 0.2 of cells 0
// to 2, the second 0.2, 0.4, 0.4 of cells 2 to 4. With equal sizes each cell has the single weight
// 1, which makes boxScale a plain copy.
std::vector<Span> spans(int32_t in, int32_t out) {
    std::vector<Span> result(static_cast<std::size_t>(out));
    const double scale = double(in) / out;
    for (int32_t x = 0; x < out; ++x) {
        const double a = x * scale, b = (x + 1) * scale;
        Span& s = result[std::size_t(x)];
        s.first = int32_t(std::floor(a));
        // The bound on in matters when rounding puts b slightly past the last source cell.
        for (int32_t i = s.first; i < in && i < b; ++i) {
            const double w = std::min<double>(b, i + 1) - std::max<double>(a, i);
            s.weights.push_back(std::max(w, 0.0) / scale);
        }
    }
    return result;
}

}  // namespace

Bitmap boxScale(const VzBitmap& picture, int32_t width, int32_t height) {
    checkBitmap(picture);
    Bitmap out(width, height, 24);
    // Returns before spans would divide by a zero output size.
    if (width == 0 || height == 0 || picture.width == 0 || picture.height == 0) return out;
    const int step = picture.bitsPerPixel / 8;
    const std::vector<Span> across = spans(picture.width, width), down = spans(picture.height, height);
    // Rows filtered across first, then columns down.
    std::vector<double> rows(std::size_t(picture.height) * std::size_t(width) * 3);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* in = picture.pixels + std::ptrdiff_t(y) * picture.stride;
        double* row = rows.data() + std::size_t(y) * std::size_t(width) * 3;
        for (int32_t x = 0; x < width; ++x) {
            const Span& s = across[std::size_t(x)];
            for (std::size_t n = 0; n < s.weights.size(); ++n) {
                const uint8_t* p = in + std::ptrdiff_t(s.first + int32_t(n)) * step;
                for (int c = 0; c < 3; ++c) row[3 * x + c] += s.weights[n] * p[c];
            }
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        const Span& s = down[std::size_t(y)];
        uint8_t* o = out.row(y);
        for (int32_t x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (std::size_t n = 0; n < s.weights.size(); ++n)
                    v += s.weights[n] * rows[(std::size_t(s.first) + n) * std::size_t(width) * 3 + std::size_t(3 * x + c)];
                // Rounded before the cast, which would cut 254.9 down to 254; the clamp catches
                // sums that stray past the byte range.
                o[3 * x + c] = uint8_t(std::clamp<long>(std::lround(v), 0, 255));
            }
    }
    return out;
}

Bitmap fitForSoftProof(const VzBitmap& picture) {
    // Checked here too, before the sizes are used to work out the fit.
    checkBitmap(picture);
    const PictureSize size = softProofFit(picture.width, picture.height);
    return boxScale(picture, size.width, size.height);
}

Bitmap softProofTestPicture() {
    Bitmap picture(80, 320, 24);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                // The row is 4j + k, so j = 2, k = 3 lands at y = 220. The channel levels are 0,
                // 85, 170 and 255.
                const int32_t x = 20 * i, y = 20 * (4 * j + k);
                fillRectangle(picture.raw(), x, y, 20, 20,
                              {uint8_t(i * 255 / 3), uint8_t(j * 255 / 3), uint8_t(k * 255 / 3), 0});
                // Drawn after the fill, which would otherwise cover the outline.
                drawRectangle(picture.raw(), x, y, 20, 20, {0, 0, 0, 0});
            }
    return picture;
}

}  // namespace vz
