/*
 * Streams 8-bit RGB rows into a PNG file through libpng: the constructor writes the header,
 * writeRow must then run once for each row, and finish() closes the file. libpng reports errors by
 * longjmp, so the methods that write through it set their own jump point first and turn a jump
 * into std::runtime_error. Until finished_ is set, release() deletes the file.
 */
#include "host/png_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <png.h>

namespace riphost {

namespace {

// libpng requires that this handler does not return.
[[noreturn]] void onPngError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

PngWriter::PngWriter(const std::string& file, int width, int height) : file_(file), width_(width), height_(height) {
    if (width <= 0 || height <= 0) throw std::runtime_error("cannot write an empty picture to " + file);
    out_ = std::fopen(file.c_str(), "wb");
    if (out_ == nullptr) throw std::runtime_error("cannot create " + file + ": " + std::strerror(errno));
    try {
        start();
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the cleanup happens here.
        release();
        throw;
    }
}

void PngWriter::start() {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Stored before the check, so release() can free whichever structure was created.
    png_ = png;
    info_ = info;
    if (png == nullptr || info == nullptr) fail("out of memory");
    if (setjmp(png_jmpbuf(png))) fail("libpng failed");
    png_init_io(png, out_);
    png_set_IHDR(png, info, png_uint_32(width_), png_uint_32(height_), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
}

PngWriter::~PngWriter() { release(); }

void PngWriter::release() noexcept {
    png_structp png = static_cast<png_structp>(png_);
    png_infop info = static_cast<png_infop>(info_);
    if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    png_ = info_ = nullptr;
    if (out_ != nullptr) std::fclose(out_);
    out_ = nullptr;
    // A picture that was not finished is no picture: nothing is left behind.
    if (!finished_) std::remove(file_.c_str());
}

void PngWriter::fail(const std::string& what) {
    throw std::runtime_error("cannot write " + file_ + ": " + what);
}

void PngWriter::writeRow(std::span<const uint8_t> rgb) {
    if (rgb.size() != std::size_t(width_) * 3 || written_ >= height_) fail("row of the wrong size or too many rows");
    png_structp png = static_cast<png_structp>(png_);
    // The jump point set in start() died when that function returned, so it is set afresh here.
    if (setjmp(png_jmpbuf(png))) fail("libpng failed");
    png_write_row(png, const_cast<png_bytep>(rgb.data()));
    ++written_;
}

void PngWriter::finish() {
    if (finished_) return;
    if (written_ != height_) fail("picture is missing rows");
    png_structp png = static_cast<png_structp>(png_);
    if (setjmp(png_jmpbuf(png))) fail("libpng failed");
    png_write_end(png, static_cast<png_infop>(info_));
    finished_ = true;
    int closed = std::fclose(out_);
    // Cleared even if closing failed, so release() cannot close the stream twice.
    out_ = nullptr;
    if (closed != 0) {
        // Buffered data may fail to reach the disk only at closing; resetting the flag lets the
        // destructor remove the file.
        finished_ = false;
        fail(std::strerror(errno));
    }
}

}  // namespace riphost
