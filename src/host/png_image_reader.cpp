// PNG pictures, row by row through libpng. Grey and palette pictures become RGB,
// 16-bit samples are scaled to 8, transparency (alpha or tRNS) is laid on white
// media, an iCCP profile comes with the picture and an eXIf orientation is honoured.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/image_reader.h"

namespace riphost {

namespace {

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text != nullptr) *text = message;
    std::longjmp(png_jmpbuf(png), 1);
}
void onWarning(png_structp, png_const_charp) {}

// libpng's allocations, each refused above the memory budget (a chunk may claim
// any length before its data is read; libpng then skips it or fails cleanly).
png_voidp allocate(png_structp png, png_alloc_size_t size) {
    const auto* budget = static_cast<const std::size_t*>(png_get_mem_ptr(png));
    return size > *budget ? nullptr : std::malloc(size);
}
void release(png_structp, png_voidp p) { std::free(p); }

// libpng's structures, freed also when the reader's constructor fails.
struct PngStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngStructs() {
        if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
    }
};

class PngReader final : public ImageReader {
public:
    PngReader(std::unique_ptr<PictureInput> input, std::size_t budget)
        : input_(std::move(input)), file_(input_->name()), budget_(budget) {
        std::FILE* in = input_->stream();
        png_ = structs_.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &error_, onError, onWarning, &budget_,
                                                       allocate, release);
        if (png_ != nullptr) info_png_ = structs_.info = png_create_info_struct(png_);
        if (png_ == nullptr || info_png_ == nullptr) fail();
        if (setjmp(png_jmpbuf(png_))) fail();
        png_init_io(png_, in);
        // libpng refuses larger sizes and chunks itself, before allocating for them.
        png_set_user_limits(png_, 1000000, 10000000);
        png_set_chunk_malloc_max(png_, budget);
        png_set_chunk_cache_max(png_, 1000);
        png_read_info(png_, info_png_);
        png_uint_32 w = 0, h = 0;
        int depth = 0, type = 0, interlace = 0;
        png_get_IHDR(png_, info_png_, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
        if (w == 0 || h == 0 || w > 1000000 || h > 10000000) throw ImageError(file_ + ": impossible picture size");
        info_.width = int(w);
        info_.height = int(h);
        info_.bitsPerSample = depth;
        info_.colours = ImageColours::Rgb;
        info_.grey = type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA;
        png_uint_32 ppmX = 0, ppmY = 0;
        int unit = 0;
        if (png_get_pHYs(png_, info_png_, &ppmX, &ppmY, &unit) && unit == PNG_RESOLUTION_METER) {
            info_.dpiX = ppmX * 0.0254;
            info_.dpiY = ppmY * 0.0254;
        }
        png_charp iccName = nullptr;
        png_bytep icc = nullptr;
        png_uint_32 iccLength = 0;
        int compression = 0;
        if (png_get_iCCP(png_, info_png_, &iccName, &compression, &icc, &iccLength) && icc != nullptr && iccLength > 0)
            info_.iccProfile.assign(icc, icc + iccLength);
        png_uint_32 exifLength = 0;
        png_bytep exif = nullptr;
        if (png_get_eXIf_1(png_, info_png_, &exifLength, &exif) && exif != nullptr)
            orientation_ = exifOrientation(std::span<const uint8_t>(exif, exifLength));
        if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
        if (info_.grey) png_set_gray_to_rgb(png_);
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png_);
        if (png_get_valid(png_, info_png_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
        if (depth == 16) png_set_scale_16(png_);
        passes_ = png_set_interlace_handling(png_);
        png_read_update_info(png_, info_png_);
        // Transparency is laid on white media here, in the picture's own values:
        // libpng's background composition works in gamma-corrected screen terms.
        const std::size_t rowBytes = png_get_rowbytes(png_, info_png_);
        if (rowBytes == std::size_t(info_.width) * 4) alpha_ = true;
        else if (rowBytes != std::size_t(info_.width) * 3) throw ImageError(file_ + ": unexpected PNG layout");
        // libpng keeps the row being decoded and the one before it, at the stored depth.
        const std::size_t rowBuffers = 2 * std::max(rowBytes, std::size_t(png_get_rowbytes(png_, info_png_))) + rowBytes;
        if (rowBuffers > budget) throw ImageError(overBudget(file_, "a row of this width", rowBuffers, budget));
        line_.resize(rowBytes);
        if (passes_ > 1) {
            // Interlaced pictures arrive in passes; they are read whole.
            if (rowBytes * std::size_t(info_.height) > budget)
                throw ImageError(overBudget(file_, "an interlaced picture is read whole, and this one",
                                            rowBytes * std::size_t(info_.height), budget) +
                                 "; save it without interlacing");
            whole_.resize(rowBytes * std::size_t(info_.height));
            rowPointers_.resize(std::size_t(info_.height));
            for (int y = 0; y < info_.height; ++y) rowPointers_[std::size_t(y)] = &whole_[std::size_t(y) * rowBytes];
            png_read_image(png_, rowPointers_.data());
        }
    }

    int orientation() const { return orientation_; }

    void readRow(std::span<uint8_t> row) override {
        if (row.size() != std::size_t(info_.width) * 3) throw ImageError(file_ + ": row buffer of the wrong size");
        if (next_ >= info_.height) throw ImageError(file_ + ": read past the last row");
        const uint8_t* source = nullptr;
        if (passes_ > 1) {
            source = &whole_[std::size_t(next_) * line_.size()];
        } else {
            if (setjmp(png_jmpbuf(png_))) fail();
            png_read_row(png_, line_.data(), nullptr);
            source = line_.data();
        }
        if (alpha_) {
            for (std::size_t x = 0; x < std::size_t(info_.width); ++x) {
                const uint8_t* p = source + 4 * x;
                const unsigned a = p[3];
                for (std::size_t s = 0; s < 3; ++s) row[3 * x + s] = uint8_t((p[s] * a + 255 * (255 - a) + 127) / 255);
            }
        } else {
            std::memcpy(row.data(), source, row.size());
        }
        ++next_;
    }

private:
    [[noreturn]] void fail() {
        throw ImageError(file_ + ": damaged PNG picture" + (error_.empty() ? "" : " (" + error_ + ")"));
    }

    std::unique_ptr<PictureInput> input_;
    std::string file_;
    std::string error_;
    std::size_t budget_;  // before structs_: libpng's allocator reads it until they go
    PngStructs structs_;
    png_structp png_ = nullptr;
    png_infop info_png_ = nullptr;
    int passes_ = 1;
    int next_ = 0;
    int orientation_ = 1;
    bool alpha_ = false;
    std::vector<uint8_t> line_, whole_;
    std::vector<png_bytep> rowPointers_;  // a member: libpng's errors jump past locals
};

}  // namespace

std::unique_ptr<ImageReader> openPng(std::unique_ptr<PictureInput> input, std::size_t memoryBudget) {
    std::string name = input->name();
    auto reader = std::make_unique<PngReader>(std::move(input), memoryBudget);
    int o = reader->orientation();
    return orient(std::move(reader), o, name, memoryBudget);
}

}  // namespace riphost
