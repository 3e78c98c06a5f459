// JPEG pictures through libjpeg, one scanline at a time: RGB, grey and CMYK
// (Adobe's inverted CMYK is turned the right way round).
#include <cstdio>
// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "host/image_reader.h"

namespace riphost {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}
void onMessage(j_common_ptr) {}

class JpegReader final : public ImageReader {
public:
    explicit JpegReader(const std::filesystem::path& file) : file_(file.string()) {
        in_ = std::fopen(file_.c_str(), "rb");
        if (in_ == nullptr) throw ImageError("cannot open picture " + file_);
        cinfo_.err = jpeg_std_error(&err_.base);
        err_.base.error_exit = onError;
        err_.base.output_message = onMessage;
        err_.message[0] = 0;
        if (setjmp(err_.jump)) fail();
        jpeg_create_decompress(&cinfo_);
        created_ = true;
        jpeg_stdio_src(&cinfo_, in_);
        jpeg_read_header(&cinfo_, TRUE);
        if (cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK) {
            cinfo_.out_color_space = JCS_CMYK;
            info_.colours = ImageColours::Cmyk;
        } else {
            cinfo_.out_color_space = JCS_RGB;
            info_.colours = ImageColours::Rgb;
        }
        jpeg_start_decompress(&cinfo_);
        info_.width = int(cinfo_.output_width);
        info_.height = int(cinfo_.output_height);
        info_.bitsPerSample = 8;
        if (cinfo_.density_unit == 1) info_.dpiX = cinfo_.X_density, info_.dpiY = cinfo_.Y_density;
        if (cinfo_.density_unit == 2) info_.dpiX = cinfo_.X_density * 2.54, info_.dpiY = cinfo_.Y_density * 2.54;
        adobeInverted_ = info_.colours == ImageColours::Cmyk && cinfo_.saw_Adobe_marker;
        if (int(cinfo_.output_components) != info_.channels()) throw ImageError(file_ + ": unexpected JPEG layout");
    }

    ~JpegReader() override {
        if (created_) jpeg_destroy_decompress(&cinfo_);
        if (in_ != nullptr) std::fclose(in_);
    }

    void readRow(std::span<uint8_t> row) override {
        if (row.size() != std::size_t(info_.width) * std::size_t(info_.channels()))
            throw ImageError(file_ + ": row buffer of the wrong size");
        if (cinfo_.output_scanline >= cinfo_.output_height) throw ImageError(file_ + ": read past the last row");
        if (setjmp(err_.jump)) fail();
        JSAMPROW line = row.data();
        jpeg_read_scanlines(&cinfo_, &line, 1);
        if (info_.colours == ImageColours::Cmyk) {
            // CMYK JPEG samples are ink amounts; Adobe's files store them inverted.
            if (adobeInverted_)
                for (uint8_t& v : row) v = uint8_t(255 - v);
        }
    }

private:
    [[noreturn]] void fail() { throw ImageError(file_ + ": damaged JPEG picture (" + err_.message + ")"); }

    std::string file_;
    std::FILE* in_ = nullptr;
    jpeg_decompress_struct cinfo_{};
    ErrorManager err_{};
    bool created_ = false;
    bool adobeInverted_ = false;
};

}  // namespace

std::unique_ptr<ImageReader> openJpeg(const std::filesystem::path& file) { return std::make_unique<JpegReader>(file); }

}  // namespace riphost
