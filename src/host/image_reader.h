// Pictures to print, read one row at a time so that memory stays flat however
// long the print: PNG, TIFF (RGB, grey, CMYK, CIE L*a*b*; 8 or 16 bits; strips or
// tiles) and JPEG (RGB, grey, CMYK). Transparency is laid on white media, rows
// arrive in display orientation, and a picture's own ICC profile comes with it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"

namespace riphost {

class ImageError : public vz::Error {
public:
    explicit ImageError(const std::string& message) : vz::Error(vz::ErrorKind::Damaged, message) {}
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
    bool grey = false;      // stored as grey; rows still carry three equal values
    std::vector<uint8_t> iccProfile;  // the picture's own colour space, empty when untagged
    std::string iccProblem;           // why an embedded profile could not be taken, if so
    std::vector<std::string> notes;   // what the user should know, one line each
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

// One opening of a picture, a file or standard input ("-"): read once, never
// opened a second time, so a pipe works too.
class PictureInput {
public:
    explicit PictureInput(const std::filesystem::path& file);
    ~PictureInput();
    PictureInput(const PictureInput&) = delete;
    PictureInput& operator=(const PictureInput&) = delete;

    const std::string& name() const { return name_; }
    // The first bytes of the picture (up to 8).
    std::span<const uint8_t> magic() const { return {magic_, magicSize_}; }
    // A stream from the picture's first byte; it stays the input's.
    std::FILE* stream();
    // A descriptor of a seekable copy positioned at the first byte, for readers that
    // seek (a pipe is first copied to an unnamed temporary file). The caller owns it.
    int seekableDescriptor();

private:
    std::string name_;
    std::FILE* file_ = nullptr;   // the opened file or standard input
    std::FILE* stream_ = nullptr; // what stream() handed out, when not file_ itself
    bool ownsFile_ = false, seekable_ = false;
    uint8_t magic_[8] = {};
    std::size_t magicSize_ = 0;
};

// What reading one picture may hold in memory at once, in bytes: the decoders'
// own buffers (libpng's chunks, libtiff's strips and tiles, libjpeg's scan
// buffers), a band of tiles, and a picture read whole (an interlaced PNG, a turned
// orientation). A picture that needs more is refused before its rows are read,
// with the reason; however small its file, it never makes riphost grow beyond it.
inline constexpr std::size_t kDefaultMemoryBudget = std::size_t(64) << 20;

// Opens a picture by its content (not its name); "-" reads standard input. Throws
// ImageError with a message for the user when the file is missing, unreadable,
// of a kind not printed, or needs more memory than `memoryBudget`.
std::unique_ptr<ImageReader> openImage(const std::filesystem::path& file,
                                       std::size_t memoryBudget = kDefaultMemoryBudget);

std::unique_ptr<ImageReader> openPng(std::unique_ptr<PictureInput> input, std::size_t memoryBudget);
std::unique_ptr<ImageReader> openTiff(std::unique_ptr<PictureInput> input, std::size_t memoryBudget);
std::unique_ptr<ImageReader> openJpeg(std::unique_ptr<PictureInput> input, std::size_t memoryBudget);

// The message for a picture refused because reading it needs `needed` bytes at
// once, more than `budget`; `what` says what takes them.
std::string overBudget(const std::string& name, const std::string& what, std::size_t needed, std::size_t budget);

// Rows of `reader` turned into display orientation (the EXIF/TIFF values 1..8);
// 1 and 2 stream, the others read the picture whole within `memoryBudget`.
// `name` is the picture's, for the message when it is too large.
std::unique_ptr<ImageReader> orient(std::unique_ptr<ImageReader> reader, int orientation, const std::string& name,
                                    std::size_t memoryBudget);

// The orientation in an EXIF block (the APP1 payload after "Exif\0\0"); 1 when it
// names none or cannot be read.
int exifOrientation(std::span<const uint8_t> tiffBlock);

}  // namespace riphost
