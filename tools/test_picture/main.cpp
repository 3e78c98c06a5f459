// Draws the driver's test picture: hue and grey ramps, the primaries and their
// mixes, a smooth photo-like scene and a line of text, 1800 x 1200 pixels at
// 150 pixels per inch (a 12 x 8 inch print). Usage: vz-test-picture OUT.png
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The band limits and the caption position in main are fixed pixel rows, so raising kHeight alone
// only deepens the white band at the bottom.
constexpr int kWidth = 1800, kHeight = 1200;

// Components run from 0 to 1; put turns them into bytes.
struct Rgb {
    double r, g, b;
};

// Fully saturated colour for a non-negative hue, where 1.0 is a whole turn and wraps back to red.
// In each sixth one component is 1, one is 0 and the third ramps by f. For h = 0.25, h becomes
// 1.5, so i = 1, f = 0.5 and the result is {0.5, 1, 0}.
Rgb hue(double h) {
    h = std::fmod(h, 1.0) * 6;
    int i = int(h);
    double f = h - i;
    switch (i) {
        case 0: return {1, f, 0};
        case 1: return {1 - f, 1, 0};
        case 2: return {0, 1, f};
        case 3: return {0, 1 - f, 1};
        case 4: return {f, 0, 1};
        default: return {1, 0, 1 - f};
    }
}

// A 5 x 7 font of the characters the caption uses.
const std::array<const char*, 7>* glyph(char c) {
    // Indexed by c - 'A', so the letters must stay in order without gaps. Each string is one row
    // from the top, with '1' for ink.
    static const std::array<const char*, 7> font[] = {
        {"01110", "10001", "10001", "11111", "10001", "10001", "10001"},  // A
        {"11110", "10001", "10001", "11110", "10001", "10001", "11110"},  // B
        {"01110", "10001", "10000", "10000", "10000", "10001", "01110"},  // C
        {"11110", "10001", "10001", "10001", "10001", "10001", "11110"},  // D
        {"11111", "10000", "10000", "11110", "10000", "10000", "11111"},  // E
        {"11111", "10000", "10000", "11110", "10000", "10000", "10000"},  // F
        {"01110", "10001", "10000", "10111", "10001", "10001", "01111"},  // G
        {"10001", "10001", "10001", "11111", "10001", "10001", "10001"},  // H
        {"01110", "00100", "00100", "00100", "00100", "00100", "01110"},  // I
        {"00111", "00010", "00010", "00010", "00010", "10010", "01100"},  // J
        {"10001", "10010", "10100", "11000", "10100", "10010", "10001"},  // K
        {"10000", "10000", "10000", "10000", "10000", "10000", "11111"},  // L
        {"10001", "11011", "10101", "10101", "10001", "10001", "10001"},  // M
        {"10001", "11001", "10101", "10011", "10001", "10001", "10001"},  // N
        {"01110", "10001", "10001", "10001", "10001", "10001", "01110"},  // O
        {"11110", "10001", "10001", "11110", "10000", "10000", "10000"},  // P
        {"01110", "10001", "10001", "10001", "10101", "10010", "01101"},  // Q
        {"11110", "10001", "10001", "11110", "10100", "10010", "10001"},  // R
        {"01111", "10000", "10000", "01110", "00001", "00001", "11110"},  // S
        {"11111", "00100", "00100", "00100", "00100", "00100", "00100"},  // T
        {"10001", "10001", "10001", "10001", "10001", "10001", "01110"},  // U
        {"10001", "10001", "10001", "10001", "10001", "01010", "00100"},  // V
        {"10001", "10001", "10001", "10101", "10101", "10101", "01010"},  // W
        {"10001", "10001", "01010", "00100", "01010", "10001", "10001"},  // X
        {"10001", "10001", "01010", "00100", "00100", "00100", "00100"},  // Y
        {"11111", "00001", "00010", "00100", "01000", "10000", "11111"},  // Z
    };
    // Indexed by c - '0', two digits to a source line.
    static const std::array<const char*, 7> digits[] = {
        {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}, {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
        {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}, {"11111", "00010", "00100", "00010", "00001", "10001", "01110"},
        {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}, {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
        {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}, {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
        {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}, {"01110", "10001", "10001", "01111", "00001", "00010", "01100"},
    };
    static const std::array<const char*, 7> dash = {"00000", "00000", "00000", "11111", "00000", "00000", "00000"};
    if (c >= 'A' && c <= 'Z') return &font[c - 'A'];
    if (c >= '0' && c <= '9') return &digits[c - '0'];
    if (c == '-') return &dash;
    // Other characters, the space included, have no glyph, and the caller must check for null.
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vz-test-picture OUT.png\n");
        return 2;
    }
    // Starting at 255 makes the page white; the loop below paints nothing from row 1080 down,
    // which leaves the band for the caption.
    std::vector<uint8_t> pixels(std::size_t(kWidth) * kHeight * 3, 255);
    // Clamps and rounds the colour, so 0.5 is stored as 128. The position is not checked: callers
    // must keep x and y inside the page.
    auto put = [&](int x, int y, Rgb c) {
        uint8_t* p = &pixels[(std::size_t(y) * kWidth + std::size_t(x)) * 3];
        p[0] = uint8_t(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
        p[1] = uint8_t(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
        p[2] = uint8_t(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Dividing by kWidth - 1 makes u exactly 1 in the last column, so the ramps reach
            // their end value.
            double u = double(x) / (kWidth - 1);
            if (y < 200) {
                // Hue ramp, from full colour at the top to white at the bottom.
                Rgb c = hue(u);
                // Share of white mixed in: 0 in row 0, 0.995 in row 199.
                double w = double(y) / 200;
                put(x, y, {c.r + (1 - c.r) * w, c.g + (1 - c.g) * w, c.b + (1 - c.b) * w});
            } else if (y < 300) {
                put(x, y, hue(u));  // full hues, darkening towards the right edge of each sixth
            } else if (y < 380) {
                // Rounding centres each step on a multiple of 0.05, so the first and last steps
                // are half as wide as the others. u = 0.52 gives 10.4, then 10, then grey 0.5.
                double g = std::round(u * 20) / 20;  // 21 grey steps
                put(x, y, {g, g, g});
            } else if (y < 440) {
                put(x, y, {u, u, u});  // smooth grey ramp
            } else if (y < 560) {
                // Primaries, secondaries, black and white patches.
                static const Rgb patch[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0.5, 0.5, 0.5}};
                // Nine patches of 200 pixels each; x = 1799 gives index 8.
                put(x, y, patch[std::min(8, x * 9 / kWidth)]);
            } else if (y < 1080) {
                // A photo-like scene: sky, sun, hills, and a skin-tone face-like blob.
                double v = double(y - 560) / 520;
                Rgb sky{0.35 + 0.4 * v, 0.55 + 0.3 * v, 0.95 - 0.2 * v};
                // Height of the skyline at this column, between 0.37 and 0.73. v grows downwards,
                // so larger values lie in the hills.
                double hill = 0.55 + 0.12 * std::sin(u * 9) + 0.06 * std::sin(u * 23 + 1);
                Rgb c = sky;
                if (v > hill) {
                    double shade = 0.6 + 0.4 * std::sin(u * 40 + v * 12);
                    c = {0.15 + 0.1 * shade, 0.45 + 0.25 * shade, 0.12 + 0.08 * shade};
                }
                // A Gaussian glow, 1 at its centre and about 0.3 at a distance of 0.1. It is
                // blended in after the hills, so it tints them too where it reaches.
                double sx = u - 0.8, sy = v - 0.25, sun = std::exp(-(sx * sx + sy * sy) * 120);
                c = {c.r + (1 - c.r) * sun, c.g + (0.95 - c.g) * sun, c.b + (0.6 - c.b) * sun};
                // An ellipse with half-axes of 0.09 of the width and 0.3 of the scene's height,
                // about 162 by 156 pixels, so it looks nearly round. Drawn last, it covers sky,
                // hills and sun.
                double fx = (u - 0.3) / 0.09, fy = (v - 0.55) / 0.3, face = fx * fx + fy * fy;
                if (face < 1) {
                    // Brightness is 1 at the centre, 0.95 at the left edge and 0.75 at the right,
                    // as if lit from the left.
                    double light = 0.85 + 0.15 * (1 - face) - 0.1 * fx;
                    c = {0.93 * light, 0.72 * light, 0.6 * light};
                }
                put(x, y, c);
            }
        }
    // The caption, in black on the white band at the bottom.
    const std::string caption = "VEZEZU DO-540 TEST PRINT";
    // Each character takes 6 cells of 10 pixels, 5 for the glyph and 1 blank. The 24 characters
    // end at x = 1489; more than 29 would run past the right edge, which put does not catch.
    const int scale = 10, left = 60, top = 1100;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        const auto* g = glyph(caption[i]);
        // A skipped character still uses up its place, which makes the gap between words.
        if (g == nullptr) continue;
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if ((*g)[std::size_t(gy)][gx] == '1')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            put(left + int(i) * 6 * scale + gx * scale + dx, top + gy * scale + dy, {0, 0, 0});
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::fprintf(stderr, "vz-test-picture: cannot create %s\n", argv[1]);
        return 1;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a failure in the calls below by jumping back here with a non-zero result, so
    // this must come before them.
    if (setjmp(png_jmpbuf(png))) {
        std::fprintf(stderr, "vz-test-picture: cannot write %s\n", argv[1]);
        return 1;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // 150 / 0.0254 is about 5905.5 pixels per metre, rounded up.
    png_set_pHYs(png, info, 5906, 5906, PNG_RESOLUTION_METER);  // 150 pixels per inch
    png_write_info(png, info);
    // Without interlacing one pass is enough: every row once, from the top, after the header and
    // before png_write_end.
    for (int y = 0; y < kHeight; ++y) png_write_row(png, &pixels[std::size_t(y) * kWidth * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a full disk may only show here; the exit code therefore
    // depends on it.
    return std::fclose(out) == 0 ? 0 : 1;
}
