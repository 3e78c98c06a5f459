/*
 * Opens a picture from a file or standard input, recognises its format by its first bytes and
 * turns its rows upright. PictureInput reads up to eight bytes on opening; openImage compares them
 * with known signatures and moves the input into the matching decoder. Because a pipe cannot give
 * those bytes back, stream() replays them ahead of the rest and seekableDescriptor() writes them
 * first into a temporary copy. exifOrientation finds the orientation value in an EXIF block, and
 * orient wraps a reader so that its rows come out in display order.
 */
#include "host/image_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace riphost {

namespace {

// A pipe's first bytes are gone once read; this stream hands them out again
// before the rest.
struct PrefixedStream {
    std::vector<uint8_t> prefix;
    std::size_t at = 0;
    // Borrowed from PictureInput, which must outlive the stream built on this struct.
    std::FILE* rest = nullptr;
};

// One call may take the end of the prefix and the start of the rest. A result of 0 means the end,
// and -1 is returned only when no byte was delivered, so bytes already copied are not lost to a
// later read error.
ssize_t readPrefixed(void* cookie, char* buffer, std::size_t size) {
    auto* s = static_cast<PrefixedStream*>(cookie);
    std::size_t n = 0;
    if (s->at < s->prefix.size()) {
        n = std::min(size, s->prefix.size() - s->at);
        std::memcpy(buffer, &s->prefix[s->at], n);
        s->at += n;
    }
    if (n < size) {
        std::size_t more = std::fread(buffer + n, 1, size - n, s->rest);
        if (more == 0 && n == 0 && std::ferror(s->rest)) return -1;
        n += more;
    }
    return ssize_t(n);
}

// Frees only the cookie. The underlying file stays open, since PictureInput closes it itself when
// it owns it.
int closePrefixed(void* cookie) {
    delete static_cast<PrefixedStream*>(cookie);
    return 0;
}

}  // namespace

PictureInput::PictureInput(const std::filesystem::path& file) {
    if (file == "-") {
        name_ = "standard input";
        file_ = stdin;
    } else {
        name_ = file.string();
        file_ = std::fopen(name_.c_str(), "rb");
        if (file_ == nullptr) throw ImageError("cannot open picture " + name_ + ": " + std::strerror(errno));
        ownsFile_ = true;
    }
    // The destructor does not run for a constructor that throws.
    auto refuse = [this](const std::string& message) {
        if (ownsFile_) std::fclose(file_);
        throw ImageError(message);
    };
    struct stat st {};
    // The position must be 0 as well: standard input may be a regular file that was already partly
    // read, and rewinding it would start before the picture. Such an input takes the pipe route.
    seekable_ = ::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode) && ::ftello(file_) == 0;
    if (::fstat(::fileno(file_), &st) == 0 && S_ISDIR(st.st_mode)) refuse(name_ + " is a folder, not a picture");
    magicSize_ = std::fread(magic_, 1, sizeof magic_, file_);
    if (std::ferror(file_)) refuse("cannot read picture " + name_ + ": " + std::strerror(errno));
}

PictureInput::~PictureInput() {
    // The stream goes first, because its cookie still points to file_.
    if (stream_ != nullptr) std::fclose(stream_);
    if (ownsFile_) std::fclose(file_);
}

std::FILE* PictureInput::stream() {
    // Only the pipe route sets stream_. A second wrapper would replay the first bytes and then
    // continue wherever the first one stopped.
    if (stream_ != nullptr) throw ImageError(name_ + ": the picture is read twice");
    if (seekable_) {
        if (std::fseek(file_, 0, SEEK_SET) != 0) throw ImageError("cannot read picture " + name_);
        return file_;
    }
    // The cookie belongs to the stream once fopencookie succeeds and is freed by closePrefixed;
    // until then it must be deleted by hand.
    auto* cookie = new PrefixedStream{std::vector<uint8_t>(magic_, magic_ + magicSize_), 0, file_};
    stream_ = ::fopencookie(cookie, "rb", cookie_io_functions_t{readPrefixed, nullptr, nullptr, closePrefixed});
    if (stream_ == nullptr) {
        delete cookie;
        throw ImageError("cannot read picture " + name_);
    }
    return stream_;
}

int PictureInput::seekableDescriptor() {
    if (seekable_) {
        // The duplicate shares its offset with file_, which reading the first bytes has moved,
        // hence the lseek back to 0.
        int fd = ::dup(::fileno(file_));
        if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
            if (fd >= 0) ::close(fd);
            throw ImageError("cannot read picture " + name_);
        }
        return fd;
    }
    // A TIFF is read by seeking: the pipe goes to an unnamed temporary file first,
    // so memory stays flat.
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr) throw ImageError("cannot keep " + name_ + " in a temporary file: " + std::strerror(errno));
    bool ok = std::fwrite(magic_, 1, magicSize_, copy) == magicSize_;
    std::vector<char> buffer(1 << 16);
    while (ok) {
        std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
        if (n == 0) break;
        ok = std::fwrite(buffer.data(), 1, n, copy) == n;
    }
    // fread returns 0 both at the end and on an error, so ferror tells them apart. The flush must
    // come before the descriptor is used, which bypasses the stdio buffer.
    ok = ok && !std::ferror(file_) && std::fflush(copy) == 0;
    // The duplicate keeps the temporary file's data alive after fclose drops the stream.
    int fd = ok ? ::dup(::fileno(copy)) : -1;
    std::fclose(copy);
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
        if (fd >= 0) ::close(fd);
        throw ImageError("cannot keep " + name_ + " in a temporary file (disk full?)");
    }
    return fd;
}

std::string overBudget(const std::string& name, const std::string& what, std::size_t needed, std::size_t budget) {
    // Rounds up, so one byte over 64 MiB is reported as 65 and not as the budget itself.
    auto mib = [](std::size_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20); };
    return name + ": " + what + " needs " + mib(needed) + " MiB of memory at once, more than the " + mib(budget) +
           " MiB allowed for reading a picture (--memory)";
}

std::unique_ptr<ImageReader> openImage(const std::filesystem::path& file, std::size_t memoryBudget) {
    auto input = std::make_unique<PictureInput>(file);
    std::span<const uint8_t> m = input->magic();
    // The length is passed explicitly because some signatures contain zero bytes; a picture
    // shorter than the signature simply does not match.
    auto starts = [&](const char* bytes, std::size_t n) { return m.size() >= n && std::memcmp(m.data(), bytes, n) == 0; };
    if (starts("\x89PNG\r\n\x1a\n", 8)) return openPng(std::move(input), memoryBudget);
    // Both byte orders, with 42 ('*') for classic TIFF and 43 ('+') for BigTIFF.
    if (starts("II*\0", 4) || starts("MM\0*", 4) || starts("II+\0", 4) || starts("MM\0+", 4))
        return openTiff(std::move(input), memoryBudget);
    if (starts("\xFF\xD8\xFF", 3)) return openJpeg(std::move(input), memoryBudget);
    throw ImageError(input->name() + " is not a PNG, TIFF or JPEG picture");
}

// Walks the 12-byte entries of the first directory only, in the byte order named by the first two
// bytes.
int exifOrientation(std::span<const uint8_t> t) {
    if (t.size() < 8) return 1;
    bool little = t[0] == 'I' && t[1] == 'I';
    if (!little && !(t[0] == 'M' && t[1] == 'M')) return 1;
    // Does no bounds check, so callers must check first. The bytes 12 01 give 0x0112 in
    // little-endian order, as 01 12 do in big-endian.
    auto u16 = [&](std::size_t at) -> uint32_t {
        return little ? uint32_t(t[at] | t[at + 1] << 8) : uint32_t(t[at] << 8 | t[at + 1]);
    };
    auto u32 = [&](std::size_t at) { return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2); };
    if (u16(2) != 42) return 1;
    std::size_t ifd = u32(4);
    if (ifd + 2 > t.size()) return 1;
    std::size_t count = u16(ifd);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t e = ifd + 2 + 12 * i;
        // Stops an overstated entry count at the end of the block.
        if (e + 12 > t.size()) return 1;
        if (u16(e) == 0x0112 && u16(e + 2) == 3 && u32(e + 4) == 1) {  // Orientation, one SHORT
            // A SHORT fills the first two bytes of the four-byte value field in either byte order;
            // read as 32 bits, a big-endian 6 would become 0x00060000.
            uint32_t v = u16(e + 8);
            return v >= 1 && v <= 8 ? int(v) : 1;
        }
    }
    return 1;
}

namespace {

// Rows in display orientation. Mirrored rows stream; the rest need the picture whole.
class OrientedReader final : public ImageReader {
public:
    OrientedReader(std::unique_ptr<ImageReader> inner, int orientation, const std::string& name, std::size_t budget)
        : inner_(std::move(inner)), orientation_(orientation) {
        const ImageInfo& in = inner_->info();
        info_ = in;
        pixel_ = std::size_t(in.channels());
        // Orientations 5 to 8 exchange the axes: 4000 x 3000 stored is shown as 3000 x 4000, and
        // the resolutions follow.
        if (orientation_ >= 5) {
            std::swap(info_.width, info_.height);
            std::swap(info_.dpiX, info_.dpiY);
        }
        if (orientation_ >= 3) {
            // A 6000 x 4000 RGB picture takes 72,000,000 bytes, over the default 67,108,864, and
            // is refused before the buffer is allocated.
            const std::size_t bytes = std::size_t(in.width) * std::size_t(in.height) * pixel_;
            if (bytes > budget)
                throw ImageError(overBudget(name, "a picture stored turned (orientation " + std::to_string(orientation) +
                                                      "), read whole,",
                                            bytes, budget) +
                                 "; save it upright");
            whole_.resize(bytes);
            const std::size_t line = std::size_t(in.width) * pixel_;
            for (int y = 0; y < in.height; ++y)
                inner_->readRow(std::span<uint8_t>(&whole_[std::size_t(y) * line], line));
        }
    }

    void readRow(std::span<uint8_t> row) override {
        const std::size_t w = std::size_t(info_.width);
        if (row.size() != w * pixel_) throw ImageError("row buffer of the wrong size");
        if (next_ >= info_.height) throw ImageError("read past the last row");
        const ImageInfo& in = inner_->info();
        const std::size_t W = std::size_t(in.width), H = std::size_t(in.height), y = std::size_t(next_);
        // Copies stored pixel (sx, sy) to output column `to`; W and H are the stored size, while w
        // is the display width.
        auto copy = [&](std::size_t to, std::size_t sx, std::size_t sy) {
            std::memcpy(&row[to * pixel_], &whole_[(sy * W + sx) * pixel_], pixel_);
        };
        switch (orientation_) {
            case 2:
                inner_->readRow(row);
                // Swaps pixels pairwise in place; with width 5, columns 0-4 and 1-3 change places
                // and column 2 stays.
                for (std::size_t x = 0; x < w / 2; ++x)
                    std::swap_ranges(&row[x * pixel_], &row[(x + 1) * pixel_], &row[(w - 1 - x) * pixel_]);
                break;
            case 3: for (std::size_t x = 0; x < w; ++x) copy(x, W - 1 - x, H - 1 - y); break;
            case 4: for (std::size_t x = 0; x < w; ++x) copy(x, x, H - 1 - y); break;
            case 5: for (std::size_t x = 0; x < w; ++x) copy(x, y, x); break;
            // Display row y is stored column y read from bottom to top: with 3 x 2 stored, row 0
            // takes (0, 1) and then (0, 0).
            case 6: for (std::size_t x = 0; x < w; ++x) copy(x, y, H - 1 - x); break;
            case 7: for (std::size_t x = 0; x < w; ++x) copy(x, W - 1 - y, H - 1 - x); break;
            case 8: for (std::size_t x = 0; x < w; ++x) copy(x, W - 1 - y, x); break;
            default: inner_->readRow(row); break;
        }
        ++next_;
    }

private:
    std::unique_ptr<ImageReader> inner_;
    int orientation_;
    std::size_t pixel_ = 3;
    int next_ = 0;
    // The picture in stored order, filled by the constructor for orientations 3 and up; empty when
    // rows stream.
    std::vector<uint8_t> whole_;
};

}  // namespace

std::unique_ptr<ImageReader> orient(std::unique_ptr<ImageReader> reader, int orientation, const std::string& name,
                                    std::size_t memoryBudget) {
    // Upright pictures and values outside 1..8 get the reader back unwrapped.
    if (orientation <= 1 || orientation > 8) return reader;
    return std::make_unique<OrientedReader>(std::move(reader), orientation, name, memoryBudget);
}

}  // namespace riphost
