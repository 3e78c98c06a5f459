// JPEG pictures through libjpeg, one scanline at a time: RGB, grey and CMYK
// (Adobe's inverted CMYK is turned the right way round). A damaged file fails
// instead of printing libjpeg's grey filler; the ICC profile (APP2, over as
// many markers as it takes) and the EXIF orientation (APP1) come with it.
#include <cstdio>
// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>
#include <jerror.h>

#include <algorithm>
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

// libjpeg reports damaged data (a file cut short, a bad code) as a warning and
// goes on with grey; here it ends the picture. Only the warnings about header
// details that leave the pixels whole are let through.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC) return;
    onError(cinfo);
}

constexpr int kExifMarker = JPEG_APP0 + 1, kIccMarker = JPEG_APP0 + 2;

// The markers riphost reads: the first EXIF block (APP1) and the ICC profile's
// parts (APP2, at most 255 by their numbering). Others, and further copies, are
// read past: a file of many large markers does not fill memory with them.
struct KeptMarkers {
    std::vector<uint8_t> exif;                    // after "Exif\0\0"
    std::vector<std::vector<uint8_t>> iccParts;   // each after "ICC_PROFILE\0"
    std::vector<uint8_t> reading;                 // the marker being read (libjpeg's errors jump past locals)
};

int nextByte(j_decompress_ptr cinfo) {
    jpeg_source_mgr* src = cinfo->src;
    // The stdio source never runs dry: at the end it hands out an end marker and
    // warns, which ends the picture here.
    if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

boolean keepMarker(j_decompress_ptr cinfo) {
    auto* kept = static_cast<KeptMarkers*>(cinfo->client_data);
    const int high = nextByte(cinfo);
    const std::size_t length = std::size_t(high << 8 | nextByte(cinfo));
    std::vector<uint8_t>& data = kept->reading;
    data.clear();
    for (std::size_t i = 2; i < length; ++i) data.push_back(uint8_t(nextByte(cinfo)));
    auto starts = [&](const char* tag, std::size_t n) { return data.size() >= n && std::memcmp(data.data(), tag, n) == 0; };
    if (cinfo->unread_marker == kExifMarker && kept->exif.empty() && starts("Exif\0\0", 6))
        kept->exif.assign(data.begin() + 6, data.end());
    else if (cinfo->unread_marker == kIccMarker && kept->iccParts.size() < 255 && starts("ICC_PROFILE", 12))
        kept->iccParts.push_back(data);
    return TRUE;
}

// The ICC profile split over APP2 markers: "ICC_PROFILE\0", the marker's number
// from 1 and the count, then its share of the profile.
std::vector<uint8_t> iccProfile(const std::vector<std::vector<uint8_t>>& markers, std::string& problem) {
    std::vector<std::vector<uint8_t>> parts;
    for (const std::vector<uint8_t>& m : markers) {
        if (m.size() < 14) continue;
        const unsigned number = m[12], count = m[13];
        if (parts.empty()) parts.resize(count);
        if (count == 0 || count != parts.size() || number < 1 || number > count || !parts[number - 1].empty()) {
            problem = "its ICC profile markers do not fit together";
            return {};
        }
        parts[number - 1].assign(m.begin() + 14, m.end());
    }
    std::vector<uint8_t> whole;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty()) {
            problem = "part " + std::to_string(i + 1) + " of its " + std::to_string(parts.size()) +
                      " ICC profile markers is missing";
            return {};
        }
        whole.insert(whole.end(), parts[i].begin(), parts[i].end());
    }
    return whole;
}

// The decompressor, destroyed also when the reader's constructor fails.
struct Decompressor {
    jpeg_decompress_struct cinfo{};
    bool created = false;
    ~Decompressor() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

class JpegReader final : public ImageReader {
public:
    JpegReader(std::unique_ptr<PictureInput> input, std::size_t budget)
        : input_(std::move(input)), file_(input_->name()), budget_(budget) {
        std::FILE* in = input_->stream();
        cinfo_.err = jpeg_std_error(&err_.base);
        err_.base.error_exit = onError;
        err_.base.emit_message = onMessage;
        err_.message[0] = 0;
        if (setjmp(err_.jump)) fail();
        jpeg_create_decompress(&cinfo_);
        decompressor_.created = true;
        cinfo_.mem->max_memory_to_use = long(budget);
        jpeg_stdio_src(&cinfo_, in);
        cinfo_.client_data = &markers_;
        jpeg_set_marker_processor(&cinfo_, kExifMarker, keepMarker);
        jpeg_set_marker_processor(&cinfo_, kIccMarker, keepMarker);
        jpeg_read_header(&cinfo_, TRUE);
        info_.iccProfile = iccProfile(markers_.iccParts, info_.iccProblem);
        orientation_ = exifOrientation(markers_.exif);
        markers_ = {};
        if (cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK) {
            cinfo_.out_color_space = JCS_CMYK;
            info_.colours = ImageColours::Cmyk;
        } else {
            cinfo_.out_color_space = JCS_RGB;
            info_.colours = ImageColours::Rgb;
            info_.grey = cinfo_.jpeg_color_space == JCS_GRAYSCALE;
        }
        // A progressive or multi-scan picture is decoded whole before its first row:
        // its coefficients (2 bytes each, 64 per 8 x 8 block of every component)
        // must fit the budget. libjpeg has no backing store here to stream them.
        if (jpeg_has_multiple_scans(&cinfo_)) {
            jpeg_calc_output_dimensions(&cinfo_);
            std::size_t coefficients = 0;
            for (int c = 0; c < cinfo_.num_components; ++c) {
                const jpeg_component_info& comp = cinfo_.comp_info[c];
                const std::size_t across = (std::size_t(cinfo_.image_width) * std::size_t(comp.h_samp_factor) +
                                            std::size_t(cinfo_.max_h_samp_factor) * 8 - 1) /
                                           (std::size_t(cinfo_.max_h_samp_factor) * 8);
                const std::size_t down = (std::size_t(cinfo_.image_height) * std::size_t(comp.v_samp_factor) +
                                          std::size_t(cinfo_.max_v_samp_factor) * 8 - 1) /
                                         (std::size_t(cinfo_.max_v_samp_factor) * 8);
                coefficients += across * down * 64 * sizeof(JCOEF);
            }
            if (coefficients > budget)
                throw ImageError(overBudget(file_, "a progressive JPEG is decoded whole, and this one", coefficients, budget) +
                                 "; save it as a baseline JPEG");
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

    int orientation() const { return orientation_; }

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
        // The end of the data is checked too: a file cut after its last row
        // still lacks its end marker.
        if (cinfo_.output_scanline == cinfo_.output_height) jpeg_finish_decompress(&cinfo_);
    }

private:
    [[noreturn]] void fail() {
        const int code = err_.base.msg_code;
        if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)
            throw ImageError(file_ + ": reading this JPEG needs more memory than the " +
                             std::to_string((budget_ + (1 << 20) - 1) >> 20) + " MiB allowed for reading a picture (--memory)");
        throw ImageError(file_ + ": damaged JPEG picture (" + err_.message + ")");
    }

    std::unique_ptr<PictureInput> input_;
    std::string file_;
    ErrorManager err_{};
    KeptMarkers markers_;
    Decompressor decompressor_;
    jpeg_decompress_struct& cinfo_ = decompressor_.cinfo;
    std::size_t budget_;
    bool adobeInverted_ = false;
    int orientation_ = 1;
};

}  // namespace

std::unique_ptr<ImageReader> openJpeg(std::unique_ptr<PictureInput> input, std::size_t memoryBudget) {
    std::string name = input->name();
    auto reader = std::make_unique<JpegReader>(std::move(input), memoryBudget);
    int o = reader->orientation();
    return orient(std::move(reader), o, name, memoryBudget);
}

}  // namespace riphost
