// TIFF pictures through libtiff, one row at a time: RGB, grey, CMYK and CIE
// L*a*b*, 8 or 16 bits per sample, contiguous or separate planes, strips or tiles.
// Strips are read a row at a time and tiled files one band of tiles at a time,
// both within the memory budget; the file is read, never mapped into memory.
// Alpha (associated or not) is laid on white media, the orientation tag is
// honoured, the ICC profile (tag 34675) comes with the picture, and of several
// pages the first is printed.
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/image_reader.h"

namespace riphost {

namespace {

// libtiff's last error for a file, to say why a row could not be read.
int keepError(TIFF*, void* text, const char*, const char* format, va_list args) {
    // Longer messages are cut to 511 characters, and each new one replaces the one before.
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    *static_cast<std::string*>(text) = line;
    // Nonzero tells libtiff the message is dealt with, so it does not go on to the global handler.
    return 1;
}

// The open file, closed also when the reader's constructor fails.
struct TiffHandle {
    // Stays null when opening fails, and then there is nothing to close.
    TIFF* tif = nullptr;
    ~TiffHandle() {
        if (tif != nullptr) TIFFClose(tif);
    }
};

// The constructor checks the tags, works out the sample layout and sizes the buffers; readRow then
// delivers rows strictly from the top, with next_ as the only position. Each row is fetched from a
// strip or from the current band of tiles, and is either copied as it is or passed through
// convert, which makes 8-bit pixels and lays alpha on white.
class TiffReader final : public ImageReader {
public:
    TiffReader(std::unique_ptr<PictureInput> input, std::size_t budget) : file_(input->name()) {
        // These two are process-wide and silence libtiff's default printing; errors of this file
        // still reach keepError through the open options.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        int fd = input->seekableDescriptor();
        // "m": read, not mapped (a mapped file counts in full towards the process's
        // memory as it is read); libtiff refuses any one allocation above the budget.
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr) {
            ::close(fd);
            throw ImageError(file_ + ": out of memory");
        }
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(std::min<std::size_t>(budget, INT64_MAX)));
        TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &libtiffError_);
        // handle_ takes the pointer at once: when a check below throws, the reader's destructor
        // does not run, but those of its finished members do, and that closes the file.
        tif_ = handle_.tif = TIFFFdOpenExt(fd, file_.c_str(), "rm", options);  // libtiff closes the descriptor
        TIFFOpenOptionsFree(options);
        // No TIFF took over the descriptor, so it still has to be closed here.
        if (tif_ == nullptr) {
            ::close(fd);
            throw ImageError(file_ + ": damaged or unreadable TIFF picture");
        }
        // Has to precede the tag reads: it walks through the directories and comes back to the
        // first.
        countPages();
        uint32_t w = 0, h = 0;
        uint16_t bits = 8, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT,
                 inkSet = INKSET_CMYK;
        TIFFGetField(tif_, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(tif_, TIFFTAG_IMAGELENGTH, &h);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLEFORMAT, &format);
        if (!TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric)) throw ImageError(file_ + ": TIFF without a colour space");
        // The limits also make sure that width and height fit an int below.
        if (w == 0 || h == 0 || w > 1000000 || h > 10000000) throw ImageError(file_ + ": impossible picture size");
        if (bits != 8 && bits != 16) throw ImageError(file_ + ": " + std::to_string(bits) + "-bit samples are not printed (8 or 16)");
        // Signed samples pass only for L*a*b*, whose a* and b* are signed.
        if (format != SAMPLEFORMAT_UINT && !(photometric == PHOTOMETRIC_CIELAB && format == SAMPLEFORMAT_INT))
            throw ImageError(file_ + ": floating-point TIFF samples are not printed");
        info_.width = int(w);
        info_.height = int(h);
        info_.bitsPerSample = bits;
        // Grey has one stored sample but is delivered as RGB with three equal bytes. With
        // MINISWHITE 0 is white, so the value is inverted.
        switch (photometric) {
            case PHOTOMETRIC_RGB: info_.colours = ImageColours::Rgb; colourSamples_ = 3; break;
            case PHOTOMETRIC_MINISBLACK: info_.colours = ImageColours::Rgb; colourSamples_ = 1; break;
            case PHOTOMETRIC_MINISWHITE: info_.colours = ImageColours::Rgb; colourSamples_ = 1; invert_ = true; break;
            case PHOTOMETRIC_CIELAB: info_.colours = ImageColours::Lab; colourSamples_ = 3; break;
            case PHOTOMETRIC_SEPARATED:
                TIFFGetFieldDefaulted(tif_, TIFFTAG_INKSET, &inkSet);
                if (inkSet != INKSET_CMYK || samples < 4) throw ImageError(file_ + ": only CMYK separations are printed");
                info_.colours = ImageColours::Cmyk;
                colourSamples_ = 4;
                break;
            default: throw ImageError(file_ + ": TIFF colour space " + std::to_string(photometric) + " is not printed");
        }
        // More samples than colours are fine: the rest are extra samples, looked through below for
        // alpha.
        if (samples < colourSamples_) throw ImageError(file_ + ": too few samples per pixel");
        samples_ = samples;
        uint16_t extraCount = 0;
        uint16_t* extraTypes = nullptr;
        // The first alpha sample wins and other kinds are passed over: RGB with an unspecified
        // extra and then alpha gives index 4. The bound on samples_ keeps the index inside the
        // pixel even when the tag lists too many.
        if (TIFFGetField(tif_, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraTypes != nullptr)
            for (uint16_t i = 0; i < extraCount && colourSamples_ + i < samples_; ++i)
                if (extraTypes[i] == EXTRASAMPLE_ASSOCALPHA || extraTypes[i] == EXTRASAMPLE_UNASSALPHA) {
                    alphaSample_ = colourSamples_ + i;
                    associated_ = extraTypes[i] == EXTRASAMPLE_ASSOCALPHA;
                    break;
                }
        uint32_t iccLength = 0;
        void* icc = nullptr;
        // The profile's bytes belong to libtiff, so they are copied.
        if (TIFFGetField(tif_, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc != nullptr && iccLength > 0)
            info_.iccProfile.assign(static_cast<uint8_t*>(icc), static_cast<uint8_t*>(icc) + iccLength);
        info_.grey = colourSamples_ == 1;
        TIFFGetFieldDefaulted(tif_, TIFFTAG_ORIENTATION, &orientation_);
        separate_ = planar == PLANARCONFIG_SEPARATE;
        float rx = 0, ry = 0;
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tif_, TIFFTAG_RESOLUTIONUNIT, &unit);
        // Both values must be present, and without a unit they give only a ratio, so the dpi is
        // left alone. 100 per centimetre becomes 254 dpi.
        if (TIFFGetField(tif_, TIFFTAG_XRESOLUTION, &rx) && TIFFGetField(tif_, TIFFTAG_YRESOLUTION, &ry) &&
            unit != RESUNIT_NONE) {
            double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
            info_.dpiX = rx * factor;
            info_.dpiY = ry * factor;
        }
        tiled_ = TIFFIsTiled(tif_);
        // Separate planes hold one sample per pixel in each of samples_ planes, contiguous data
        // all samples in one plane. Either way pixelStep * planes is samples_.
        const std::size_t bytesPerSample = bits / 8, planes = separate_ ? samples_ : 1;
        const std::size_t pixelStep = separate_ ? 1 : samples_;
        // 8-bit pixels stored as delivered are handed over as they are.
        direct_ = bits == 8 && !separate_ && samples_ == colourSamples_ && colourSamples_ > 1 &&
                  info_.colours != ImageColours::Lab;
        if (tiled_) {
            uint32_t tw = 0, th = 0;
            TIFFGetField(tif_, TIFFTAG_TILEWIDTH, &tw);
            TIFFGetField(tif_, TIFFTAG_TILELENGTH, &th);
            if (tw == 0 || th == 0 || th > 65536) throw ImageError(file_ + ": damaged tile layout");
            tileWidth_ = tw;
            tileHeight_ = th;
            // A band holds the rows of one row of tiles that lie inside the picture.
            bandRows_ = std::min(th, h);
            // The width rounded up to whole tiles, so that the padding of the rightmost tile fits
            // too: 1000 pixels in tiles of 256 make 1024.
            const std::size_t across = (std::size_t(w) + tw - 1) / tw * tw;
            const std::size_t tileBytes = std::size_t(tw) * th * pixelStep * bytesPerSample;
            const std::size_t bandBytes = across * bandRows_ * pixelStep * bytesPerSample * planes;
            // The band and the single tile being decoded are in memory together, so the budget
            // must cover both.
            if (tileBytes + bandBytes > budget)
                throw ImageError(overBudget(file_, "a row of " + std::to_string(tw) + " x " + std::to_string(th) + " tiles",
                                            tileBytes + bandBytes, budget));
            band_.resize(bandBytes);
            tile_.resize(tileBytes);
        } else {
            const std::size_t line = std::size_t(w) * pixelStep * bytesPerSample;
            // TIFFReadScanline is given no buffer size, so libtiff's own idea of a row must match
            // the space set aside for it.
            if (TIFFScanlineSize64(tif_) != uint64_t(line)) throw ImageError(file_ + ": damaged TIFF row layout");
            if (line * planes > budget) throw ImageError(overBudget(file_, "a row of this width", line * planes, budget));
            scanline_.resize(line * planes);
        }
    }

    // readRow delivers rows in stored order; openTiff passes this value to orient.
    int orientation() const { return orientation_; }

    void readRow(std::span<uint8_t> row) override {
        const std::size_t channels = std::size_t(info_.channels());
        // The size must match exactly, as the direct path copies row.size() bytes out of the
        // fetched row.
        if (row.size() != std::size_t(info_.width) * channels) throw ImageError(file_ + ": row buffer of the wrong size");
        if (next_ >= uint32_t(info_.height)) throw ImageError(file_ + ": read past the last row");
        // Where sample s of pixel x sits in the fetched bytes.
        const uint8_t* base = nullptr;
        std::size_t pixelStride = 0, planeStride = 0;
        if (tiled_) {
            // A new band is loaded on the first row of each row of tiles. This relies on next_
            // rising by one per call; a skipped row could leave an old band in place.
            if (next_ % tileHeight_ == 0) readBand();
            std::size_t across = (uint32_t(info_.width) + tileWidth_ - 1) / tileWidth_ * tileWidth_;
            std::size_t bps = info_.bitsPerSample / 8;
            pixelStride = (separate_ ? 1 : samples_) * bps;
            std::size_t rowBytes = across * pixelStride;
            // Uses bandRows_ even for a shorter last band, because readBand lays out the planes
            // with the same spacing.
            planeStride = rowBytes * bandRows_;
            // With tiles 256 high, row 300 is row 44 of the second band.
            base = &band_[(next_ % tileHeight_) * rowBytes];
        } else {
            const std::size_t line = scanline_.size() / (separate_ ? samples_ : 1);
            // Contiguous data needs one read, with s = 0; separate planes are read one by one and
            // stored one behind the other.
            for (uint16_t s = 0; s < (separate_ ? samples_ : 1); ++s)
                if (TIFFReadScanline(tif_, &scanline_[s * line], next_, s) < 0) failAt("picture");
            pixelStride = (separate_ ? 1 : samples_) * (info_.bitsPerSample / 8);
            planeStride = line;
            base = scanline_.data();
        }
        if (direct_) std::memcpy(row.data(), base, row.size());
        else convert(base, pixelStride, planeStride, row);
        // Only after success, so that an error names the row that failed.
        ++next_;
    }

private:
    // Pages beyond the first are named, not printed; reduced-resolution copies of
    // a page (previews) are no pages.
    void countPages() {
        // The first directory is already loaded when the file opens, so it is counted before the
        // first step to the next.
        int pages = 0;
        do {
            uint32_t kind = 0;
            TIFFGetFieldDefaulted(tif_, TIFFTAG_SUBFILETYPE, &kind);
            if (!(kind & FILETYPE_REDUCEDIMAGE)) ++pages;
        } while (TIFFReadDirectory(tif_));
        // Tags and pixels are read from the current directory, which after the walk is no longer
        // the first.
        if (!TIFFSetDirectory(tif_, 0)) throw ImageError(file_ + ": damaged TIFF picture");
        if (pages > 1)
            info_.notes.push_back(file_ + " has " + std::to_string(pages) + " pages; page 1 is printed");
    }

    // Decodes the row of tiles that begins at next_ into band_, plane after plane, dropping the
    // padding rows below the picture.
    void readBand() {
        std::size_t bps = info_.bitsPerSample / 8;
        std::size_t pixelStride = (separate_ ? 1 : samples_) * bps;
        std::size_t across = (uint32_t(info_.width) + tileWidth_ - 1) / tileWidth_ * tileWidth_;
        std::size_t rowBytes = across * pixelStride;
        // The last band may be shorter: 600 rows in tiles of 256 leave 600 - 512 = 88. It never
        // exceeds bandRows_, so the copies stay inside band_.
        const uint32_t rows = std::min(tileHeight_, uint32_t(info_.height) - next_);
        for (uint16_t s = 0; s < (separate_ ? samples_ : 1); ++s) {
            for (uint32_t x = 0; x < uint32_t(info_.width); x += tileWidth_) {
                // The plane number s makes a difference only for separate planes; contiguous data
                // runs this loop once with 0.
                const ttile_t tile = TIFFComputeTile(tif_, x, next_, 0, s);
                if (TIFFReadEncodedTile(tif_, tile, tile_.data(), tmsize_t(tile_.size())) < 0) failAt("tile");
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(&band_[s * rowBytes * bandRows_ + r * rowBytes + x * pixelStride],
                                &tile_[r * tileWidth_ * pixelStride], tileWidth_ * pixelStride);
            }
        }
    }

    // The row is next_, counted from 0 and not yet advanced; for a tile it is the first row of its
    // band.
    [[noreturn]] void failAt(const char* what) const {
        throw ImageError(file_ + ": damaged TIFF " + what + " at row " + std::to_string(next_) +
                         (libtiffError_.empty() ? "" : " (" + libtiffError_ + ")"));
    }

    uint8_t sample8(const uint8_t* p) const {
        if (info_.bitsPerSample == 8) return *p;
        uint16_t v;
        std::memcpy(&v, p, 2);  // libtiff delivers samples in the machine's order
        // Scales 0..65535 to 0..255, rounding to nearest: 128 gives 0, 129 gives 1 and 65535 gives
        // 255. The largest product, about 16.7 million, fits 32 bits.
        return uint8_t((v * 255u + 32767u) / 65535u);
    }

    void convert(const uint8_t* base, std::size_t pixelStride, std::size_t planeStride, std::span<uint8_t> row) const {
        const std::size_t bps = info_.bitsPerSample / 8;
        // Finds the first byte of sample s in pixel x: in its own plane for separate data, next to
        // its neighbours otherwise.
        auto at = [&](int x, int s) {
            return separate_ ? base + std::size_t(s) * planeStride + std::size_t(x) * pixelStride
                             : base + std::size_t(x) * pixelStride + std::size_t(s) * bps;
        };
        uint8_t* out = row.data();
        for (int x = 0; x < info_.width; ++x) {
            // out moves on as the colours are written; pixel keeps the start for onWhite.
            uint8_t* pixel = out;
            if (colourSamples_ == 1) {
                uint8_t v = sample8(at(x, 0));
                if (invert_) v = uint8_t(255 - v);
                *out++ = v, *out++ = v, *out++ = v;
            } else if (info_.colours == ImageColours::Lab) {
                // L* over 0..255 (or 0..65535); a*, b* signed.
                if (info_.bitsPerSample == 8) {
                    *out++ = *at(x, 0);
                    *out++ = uint8_t(int8_t(*at(x, 1)) + 128);
                    *out++ = uint8_t(int8_t(*at(x, 2)) + 128);
                } else {
                    // Here a* and b* come in steps of 1/256. They are shifted by 128 and rounded
                    // into the same coding as the 8-bit case: -256 gives 127. The largest value,
                    // 32767, would give 256, hence the clamp.
                    uint16_t l;
                    int16_t a, b;
                    std::memcpy(&l, at(x, 0), 2);
                    std::memcpy(&a, at(x, 1), 2);
                    std::memcpy(&b, at(x, 2), 2);
                    *out++ = uint8_t((l * 255u + 32767u) / 65535u);
                    *out++ = uint8_t(std::clamp((a + 128 * 256 + 128) / 256, 0, 255));
                    *out++ = uint8_t(std::clamp((b + 128 * 256 + 128) / 256, 0, 255));
                }
            } else {
                for (int s = 0; s < colourSamples_; ++s) *out++ = sample8(at(x, s));
            }
            // Alpha is applied last, to the finished 8-bit colours, and is itself brought to 8
            // bits.
            if (alphaSample_ >= 0) onWhite(pixel, sample8(at(x, alphaSample_)));
        }
    }

    // A pixel with coverage a (0..255) laid on white media. Associated alpha means
    // the colour is already multiplied by a: what is missing is the media's.
    void onWhite(uint8_t* p, unsigned a) const {
        // A rounded weighted mean: a = 255 returns v, a = 0 returns towards. v = 100 at a = 128
        // towards 255 gives 45312 / 255 = 177.
        auto mix = [a](unsigned v, unsigned towards) { return uint8_t((v * a + towards * (255 - a) + 127) / 255); };
        switch (info_.colours) {
            case ImageColours::Cmyk:  // ink amounts: the media has none
                // Associated ink is already reduced by the coverage and the media adds none, so it
                // stays as it is.
                if (!associated_)
                    for (int s = 0; s < 4; ++s) p[s] = mix(p[s], 0);
                break;
            case ImageColours::Lab:  // L* to 100, a* and b* to neutral
                if (associated_) {
                    // Adds the media's share: 100 at a = 128 becomes 227. The min guards against a
                    // colour larger than its alpha allows. a* and b* were scaled towards 0 while
                    // signed, which is 128 here, so they need nothing more.
                    p[0] = uint8_t(std::min(255u, p[0] + 255 - a));
                } else {
                    p[0] = mix(p[0], 255);
                    // Shrinks the signed distance from neutral: 28 at a = 128 gives -100 * 128 /
                    // 255 = -50, so 78. The casts to int matter, since unsigned arithmetic would
                    // wrap negative distances.
                    for (int s = 1; s < 3; ++s) p[s] = uint8_t(128 + (int(p[s]) - 128) * int(a) / 255);
                }
                break;
            case ImageColours::Rgb:
                for (int s = 0; s < 3; ++s) p[s] = associated_ ? uint8_t(std::min(255u, p[s] + 255 - a)) : mix(p[s], 255);
                break;
        }
    }

    std::string file_;
    std::string libtiffError_;  // before handle_: libtiff may report while closing
    TiffHandle handle_;
    // A plain copy of handle_.tif for the calls; handle_ alone closes it.
    TIFF* tif_ = nullptr;
    uint16_t samples_ = 1, orientation_ = ORIENTATION_TOPLEFT;
    // An alphaSample_ of -1 means there is no alpha.
    int colourSamples_ = 3, alphaSample_ = -1;
    bool invert_ = false, separate_ = false, tiled_ = false, associated_ = false, direct_ = false;
    // next_ is the row the next readRow delivers, and the height once the picture is finished.
    uint32_t tileWidth_ = 0, tileHeight_ = 0, bandRows_ = 0, next_ = 0;
    // Strips use scanline_ alone, tiled files band_ and tile_; the others stay empty.
    std::vector<uint8_t> scanline_, band_, tile_;
};

}  // namespace

std::unique_ptr<ImageReader> openTiff(std::unique_ptr<PictureInput> input, std::size_t memoryBudget) {
    // Copied before input is moved into the reader, as orient needs the name as well.
    std::string name = input->name();
    auto reader = std::make_unique<TiffReader>(std::move(input), memoryBudget);
    // Read in a statement of its own: within the call below, reader may be moved from before
    // another argument is evaluated.
    int o = reader->orientation();
    return orient(std::move(reader), o, name, memoryBudget);
}

}  // namespace riphost
