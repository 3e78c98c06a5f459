// Small pictures written for the tests with libpng, libtiff and libjpeg, and ICC
// profiles made with LittleCMS: alpha, palettes with transparency, tags,
// orientations, several pages.
#pragma once

#include <cstddef>
#include <cstdio>
// jpeglib.h needs the standard types declared first.
#include <jpeglib.h>
#include <lcms2.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace riphost::test {

// Takes ownership of the profile: it is closed here, so a caller can pass a freshly created handle
// straight in and must not use it afterwards.
inline std::vector<uint8_t> profileBytes(cmsHPROFILE p) {
    cmsUInt32Number n = 0;
    // With no buffer this call only stores the needed size in n; the second call then fills a
    // vector of exactly that size.
    cmsSaveProfileToMem(p, nullptr, &n);
    std::vector<uint8_t> bytes(n);
    cmsSaveProfileToMem(p, bytes.data(), &n);
    cmsCloseProfile(p);
    return bytes;
}

inline std::vector<uint8_t> srgbProfile() { return profileBytes(cmsCreate_sRGBProfile()); }

// Adobe RGB (1998)-like: its primaries, D65 and gamma 563/256; a copyright text of
// `padding` characters makes the profile as large as a test needs.
inline std::vector<uint8_t> adobeRgbProfile(int padding = 0) {
    cmsCIExyY white{0.3127, 0.3290, 1};
    cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 563.0 / 256);
    // All three channels share one curve, so it is freed once. That can happen as soon as the
    // profile exists, because LittleCMS stores its own copy in the tags.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    if (padding > 0) {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", std::string(std::size_t(padding), 'x').c_str());
        cmsWriteTag(p, cmsSigCopyrightTag, text);
        cmsMLUfree(text);
    }
    return profileBytes(p);
}

// The pixels must hold `height` rows of equal length, because the writer derives the row length
// from them. An empty vector among the others leaves its chunk out of the file.
struct PngPicture {
    int width = 0, height = 0, type = PNG_COLOR_TYPE_RGB, depth = 8;
    std::vector<uint8_t> pixels;  // rows as PNG stores them (16-bit samples big-endian)
    std::vector<uint8_t> icc;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS
    std::vector<uint8_t> exif;          // eXIf: a TIFF header and its IFD
};

inline void writePicture(const std::filesystem::path& file, const PngPicture& p) {
    FILE* f = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // The header is set first because libpng checks the palette against its colour type and bit
    // depth.
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), p.depth, p.type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG counts pixels per metre: 11811 x 0.0254 = 299.9994.
    png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
    if (!p.icc.empty()) png_set_iCCP(png, info, "picture", 0, p.icc.data(), png_uint_32(p.icc.size()));
    if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), int(p.palette.size()));
    // The list may be shorter than the palette; entries beyond its end are opaque.
    if (!p.paletteAlpha.empty()) png_set_tRNS(png, info, p.paletteAlpha.data(), int(p.paletteAlpha.size()), nullptr);
    if (!p.exif.empty()) png_set_eXIf_1(png, info, png_uint_32(p.exif.size()), const_cast<uint8_t*>(p.exif.data()));
    // Writes the chunks set above ahead of the image data, so every optional chunk has to be set
    // by now.
    png_write_info(png, info);
    // Dividing the buffer gives the row length for every type and depth without computing bits per
    // pixel: a 2 x 1 picture of 16-bit RGB has 12 bytes in one row. The height must not be 0.
    const std::size_t line = p.pixels.size() / std::size_t(p.height);
    for (int y = 0; y < p.height; ++y) png_write_row(png, &p.pixels[std::size_t(y) * line]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// `samples` counts the extra samples too: RGB with alpha has 4 samples and one entry in
// extraSamples. The pixels need width x samples x height bytes.
struct TiffPage {
    int width = 0, height = 0;
    uint16_t photometric = PHOTOMETRIC_RGB;
    int samples = 3;
    std::vector<uint8_t> pixels;  // contiguous 8-bit samples
    std::vector<uint16_t> extraSamples;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    std::vector<uint8_t> icc;
};

// Each element becomes one TIFF directory, in the order given.
inline void writePicture(const std::filesystem::path& file, const std::vector<TiffPage>& pages) {
    TIFF* t = TIFFOpen(file.c_str(), "w");
    for (const TiffPage& p : pages) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_ORIENTATION, p.orientation);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Strips hold 4 rows, so a page 10 rows high is stored as three strips, the last with 2
        // rows.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 4);
        if (pages.size() > 1) TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        if (!p.extraSamples.empty())
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(p.extraSamples.size()), p.extraSamples.data());
        if (!p.icc.empty()) TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(p.icc.size()), p.icc.data());
        const std::size_t line = std::size_t(p.width) * std::size_t(p.samples);
        // libtiff takes a writable buffer and may change it while encoding, so each row is copied
        // out of the const page first.
        std::vector<uint8_t> row(line);
        for (int y = 0; y < p.height; ++y) {
            std::memcpy(row.data(), &p.pixels[std::size_t(y) * line], line);
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        }
        // Finishes this page and starts an empty directory, which is why the loop sets every tag
        // again for the next page.
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

struct JpegPicture {
    int width = 0, height = 0, components = 3;  // 3 RGB, 4 CMYK
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> icc;  // split over APP2 markers of at most 65519 bytes each
    int orientation = 0;       // 0: no EXIF block
};

inline void writePicture(const std::filesystem::path& file, const JpegPicture& p) {
    FILE* f = std::fopen(file.c_str(), "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(p.width);
    c.image_height = JDIMENSION(p.height);
    c.input_components = p.components;
    // Any component count other than 4 is declared as RGB.
    c.in_color_space = p.components == 4 ? JCS_CMYK : JCS_RGB;
    // Needs the input colour space set above, from which it picks the file's colour space. It also
    // resets quality and density, so those are set after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    // Unit 1 is dots per inch. The density goes into the JFIF header, which libjpeg writes for RGB
    // input (stored as YCbCr) but not for CMYK.
    c.density_unit = 1;
    c.X_density = c.Y_density = 300;
    jpeg_start_compress(&c, TRUE);
    // Extra markers are allowed only between jpeg_start_compress and the first scanline, so the
    // EXIF block and the profile are both written here.
    if (p.orientation > 0) {
        // "Exif\0\0", a little-endian TIFF header and one IFD entry: Orientation.
        const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0,
                                0, 0, uint8_t(p.orientation), 0, 0, 0, 0, 0, 0, 0};
        jpeg_write_marker(&c, JPEG_APP0 + 1, exif, sizeof exif);
    }
    // Each marker spends 14 bytes on the signature with its final zero, the sequence number and
    // the count, leaving 65505 for the profile. A profile of 100000 bytes gives a count of 2, with
    // parts of 65505 and 34495 bytes; an empty one gives 0 and no marker.
    const std::size_t chunk = 65519 - 14;
    const std::size_t count = (p.icc.size() + chunk - 1) / chunk;
    for (std::size_t i = 0; i < count; ++i) {
        // Sequence numbers start at 1, and every marker repeats the total so that a reader can put
        // the parts together.
        std::vector<uint8_t> marker{'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, uint8_t(i + 1), uint8_t(count)};
        std::size_t from = i * chunk, to = std::min(p.icc.size(), from + chunk);
        marker.insert(marker.end(), p.icc.begin() + std::ptrdiff_t(from), p.icc.begin() + std::ptrdiff_t(to));
        jpeg_write_marker(&c, JPEG_APP0 + 2, marker.data(), unsigned(marker.size()));
    }
    const std::size_t line = std::size_t(p.width) * std::size_t(p.components);
    for (int y = 0; y < p.height; ++y) {
        JSAMPROW row = const_cast<uint8_t*>(&p.pixels[std::size_t(y) * line]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

// A small RGB JPEG, progressive when asked; its frame header may then claim
// another size than the data holds.
inline std::vector<uint8_t> jpegBytes(const std::filesystem::path& file, bool progressive, int claimedWidth = 0,
                                      int claimedHeight = 0) {
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        jpeg_compress_struct c{};
        jpeg_error_mgr err{};
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_stdio_dest(&c, f);
        c.image_width = c.image_height = 8;
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        // Comes after the defaults, since it builds the scan script from the components they set
        // up.
        if (progressive) jpeg_simple_progression(&c);
        jpeg_start_compress(&c, TRUE);
        std::vector<uint8_t> row(8 * 3, 128);
        for (int y = 0; y < 8; ++y) {
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&c, &r, 1);
        }
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        // Closing flushes the picture to disk before it is opened again for reading.
        std::fclose(f);
    }
    FILE* f = std::fopen(file.c_str(), "rb");
    std::vector<uint8_t> bytes;
    // An int keeps the byte 0xFF apart from EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(f);
    // The width alone switches the patch on; the claimed height is then written too, even when it
    // is 0.
    if (claimedWidth > 0)
        for (std::size_t i = 0; i + 9 < bytes.size(); ++i)
            if (bytes[i] == 0xFF && (bytes[i + 1] == 0xC0 || bytes[i + 1] == 0xC2)) {
                // After the marker (0xC0 baseline, 0xC2 progressive) come two length bytes and the
                // precision, then height and width with the high byte first. A claimed width of
                // 20000 is 0x4E20, stored as 0x4E, 0x20.
                bytes[i + 5] = uint8_t(claimedHeight >> 8), bytes[i + 6] = uint8_t(claimedHeight);
                bytes[i + 7] = uint8_t(claimedWidth >> 8), bytes[i + 8] = uint8_t(claimedWidth);
                break;
            }
    // Puts the bytes back under the same name, so the file and the returned vector agree.
    f = std::fopen(file.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return bytes;
}

// A TIFF of a few hundred bytes whose one tile claims 9984 x 65536 RGB pixels
// (1.8 GiB decoded).
inline void writeTallTileTiff(const std::filesystem::path& file) {
    TIFF* t = TIFFOpen(file.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 9984);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 65536);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // The tile is as large as the picture, so tile 0 is the only one. Both sides are multiples of
    // 16, as TIFF demands.
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 9984);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 65536);
    uint8_t data[8] = {0x78, 0x9c, 0x03, 0, 0, 0, 0, 1};
    // A raw write stores these bytes as they stand, without running the compressor, so the claimed
    // 9984 x 65536 x 3 = 1962934272 bytes never have to exist in memory.
    TIFFWriteRawTile(t, 0, data, sizeof data);
    TIFFClose(t);
}

}  // namespace riphost::test
