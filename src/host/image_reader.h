// Pictures to print, read one row at a time so that memory stays flat however
// long the print: PNG, TIFF (RGB, grey, CMYK, CIE L*a*b*; 8 or 16 bits; strips or
// tiles) and JPEG (RGB, grey, CMYK).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace riphost {

class ImageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ImageColours {
    Rgb,   // 3 bytes per pixel: red, green, blue
    Lab,   // 3 bytes: L* x 2.55, a* + 128, b* + 128
    Cmyk,  // 4 bytes: cyan, magenta, yellow, black ink amounts, 0 none .. 255 full
};

struct ImageInfo {
    int width = 0;
    int height = 0;
    ImageColours colours = ImageColours::Rgb;
    int bitsPerSample = 8;  // as stored; rows are always delivered at 8 bits
    double dpiX = 0;        // 0 when the file does not say
    double dpiY = 0;
    int channels() const { return colours == ImageColours::Cmyk ? 4 : 3; }
};

class ImageReader {
public:
    virtual ~ImageReader() = default;
    const ImageInfo& info() const { return info_; }
    // The next row, info().width * info().channels() bytes. Throws ImageError for a
    // damaged file, or when called after the last row.
    virtual void readRow(std::span<uint8_t> row) = 0;

protected:
    ImageInfo info_;
};

// Opens a picture by its content (not its name). Throws ImageError with a message
// for the user when the file is missing, unreadable or of a kind not printed.
std::unique_ptr<ImageReader> openImage(const std::filesystem::path& file);

std::unique_ptr<ImageReader> openPng(const std::filesystem::path& file);
std::unique_ptr<ImageReader> openTiff(const std::filesystem::path& file);
std::unique_ptr<ImageReader> openJpeg(const std::filesystem::path& file);

}  // namespace riphost
