/*
 * Writes small PNG, TIFF and JPEG pictures into a temporary folder, opens them with openImage and
 * compares size, resolution, colours and rows with values worked out from the same input. The
 * early tests make their files with writePng and writeTiff, which call libpng and libtiff directly
 * and take their samples from sampleAt; later ones mostly use the shared picture fixtures. readAll
 * pulls the rows through the reader in order. Damaged files and pictures too large for the memory
 * budget have to end in ImageError, and failed opens must leave no file descriptor behind.
 */
#include "host/image_reader.h"

#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "host/picture_fixtures.h"
#include "support/temp_folder.h"

namespace riphost {
namespace {

// The test picture: pixel (x, y) has sample s = (x * 37 + y * 11 + s * 70) mod 256.
uint8_t sampleAt(int x, int y, int s) { return uint8_t((x * 37 + y * 11 + s * 70) % 256); }

// Reads exactly as many rows as info() declares, top to bottom, into buffers of one byte a sample.
// An ImageError from any row passes through to the caller, which the tests with cut files rely on.
// Afterwards the reader stands at its end.
std::vector<std::vector<uint8_t>> readAll(ImageReader& r) {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = 0; y < r.info().height; ++y) {
        rows.emplace_back(std::size_t(r.info().width * r.info().channels()));
        r.readRow(rows.back());
    }
    return rows;
}

// Writes the sampleAt pattern with 8 or 16 bits a sample. RGB and RGBA get three and four
// channels, and any other type is written with one, so grey is the remaining type that fits.
void writePng(const std::string& file, int w, int h, int type, int depth, bool interlace) {
    FILE* f = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, type, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);  // 300 dpi
    png_write_info(png, info);
    int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    std::vector<std::vector<uint8_t>> rows(std::size_t(h), std::vector<uint8_t>(std::size_t(w * channels * depth / 8)));
    // png_write_image takes pointers to the complete picture, because an interlaced file goes over
    // the rows several times. The pointers stay good since `rows` has its full size from the start
    // and does not grow.
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < channels; ++s) {
                // Alpha ignores the pattern: even columns are fully transparent and odd ones
                // opaque, so blending with the media gives either 255 or the plain sample.
                uint8_t v = type == PNG_COLOR_TYPE_RGB_ALPHA && s == 3 ? (x % 2 ? 255 : 0) : sampleAt(x, y, s);
                if (depth == 16) {
                    // Both bytes get v, which makes the 16-bit sample v * 257. It comes back as v
                    // whether the low byte is dropped or the value is scaled down.
                    rows[y][std::size_t((x * channels + s) * 2)] = v;  // big-endian: high byte first
                    rows[y][std::size_t((x * channels + s) * 2 + 1)] = v;
                } else {
                    rows[y][std::size_t(x * channels + s)] = v;
                }
            }
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Each layout has to arrive as 8-bit RGB with three channels. The size 13 x 7 is no multiple of 8,
// so the interlaced case also meets incomplete 8 x 8 blocks at the right and bottom edges.
TEST(ImageReader, PngRowsInEveryLayoutBecomeRgb) {
    vz::test::TempFolder dir;
    struct Case {
        int type, depth;
        bool interlace;
    } cases[] = {{PNG_COLOR_TYPE_RGB, 8, false},  {PNG_COLOR_TYPE_RGB, 16, false}, {PNG_COLOR_TYPE_GRAY, 8, false},
                 {PNG_COLOR_TYPE_RGB, 8, true},   {PNG_COLOR_TYPE_RGB_ALPHA, 8, false}};
    for (const Case& c : cases) {
        std::string file = (dir / "p.png").string();
        writePng(file, 13, 7, c.type, c.depth, c.interlace);
        auto reader = openImage(file);
        ASSERT_EQ(reader->info().width, 13);
        ASSERT_EQ(reader->info().height, 7);
        EXPECT_EQ(reader->info().colours, ImageColours::Rgb);
        // PNG stores whole dots per metre: 11811 * 0.0254 is 299.9994, so the comparison needs a
        // tolerance.
        EXPECT_NEAR(reader->info().dpiX, 300, 0.1);
        auto rows = readAll(*reader);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 13; ++x)
                for (int s = 0; s < 3; ++s) {
                    // Grey has one stored sample, which must show up in all three channels.
                    int want = c.type == PNG_COLOR_TYPE_GRAY ? sampleAt(x, y, 0) : sampleAt(x, y, s);
                    if (c.type == PNG_COLOR_TYPE_RGB_ALPHA && x % 2 == 0) want = 255;  // transparent: white media
                    ASSERT_EQ(rows[y][std::size_t(x * 3 + s)], want) << c.type << "/" << c.depth << " " << x << "," << y;
                }
        // One row of 13 pixels takes 39 bytes. The seven rows are already read, so asking for an
        // eighth has to throw and not repeat or invent data.
        std::vector<uint8_t> extra(39);
        EXPECT_THROW(reader->readRow(extra), ImageError);
    }
}

// Writes the sampleAt pattern in strips or 16 x 16 tiles, with the samples interleaved or each in
// a plane of its own. `bits` has to be 8 or 16, since the sample size is worked out in whole
// bytes.
void writeTiff(const std::string& file, int w, int h, uint16_t photometric, int samples, int bits, bool tiled,
               bool separate) {
    TIFF* t = TIFFOpen(file.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // The two resolutions differ so that a reader which swaps the axes, or uses one for both, is
    // noticed.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 720.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 360.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (photometric == PHOTOMETRIC_CIELAB && bits == 8) TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    // In separate planes a strip or tile holds one sample a pixel, and the loop over `planes`
    // writes the file once for each. Interleaved, a single pass carries all samples.
    int planes = separate ? samples : 1, perPixel = separate ? 1 : samples, bps = bits / 8;
    auto value = [&](int x, int y, int s) { return sampleAt(x, y, s); };
    // A 16-bit sample is v * 257, for example 200 becomes 0xC8C8, so its 8-bit value is v again.
    // It is copied in the machine's byte order, which is what libtiff expects from its caller.
    auto put = [&](uint8_t* p, int x, int y, int s) {
        uint8_t v = value(x, y, s);
        if (bps == 1) *p = v;
        else { uint16_t v16 = uint16_t(v * 257); std::memcpy(p, &v16, 2); }
    };
    if (tiled) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(std::size_t(16 * 16 * perPixel * bps));
        for (int s = 0; s < planes; ++s)
            for (int ty = 0; ty < h; ty += 16)
                for (int tx = 0; tx < w; tx += 16) {
                    // Tiles are stored at full size even where they reach past the picture. At
                    // width 37 the third tile starts at column 32, so it has 5 real columns and 11
                    // of padding, which stay zero and must not appear in the rows read.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int y = ty; y < std::min(h, ty + 16); ++y)
                        for (int x = tx; x < std::min(w, tx + 16); ++x)
                            for (int k = 0; k < perPixel; ++k)
                                put(&tile[std::size_t((((y - ty) * 16 + (x - tx)) * perPixel + k) * bps)], x, y, separate ? s : k);
                    TIFFWriteTile(t, tile.data(), uint32_t(tx), uint32_t(ty), 0, uint16_t(s));
                }
    } else {
        // Three rows a strip spreads the 21-row picture over 7 strips, so reading has to cross
        // strip borders.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3);
        std::vector<uint8_t> line(std::size_t(w * perPixel * bps));
        for (int s = 0; s < planes; ++s)
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < perPixel; ++k) put(&line[std::size_t((x * perPixel + k) * bps)], x, y, separate ? s : k);
                TIFFWriteScanline(t, line.data(), uint32_t(y), uint16_t(s));
            }
    }
    // Closing also writes the directory that describes the picture; the file cannot be read before
    // this.
    TIFFClose(t);
}

// The size 37 x 21 is no multiple of the 16-pixel tile, so the tiled cases have partly filled
// tiles on the right and at the bottom. CMYK is tried in separate planes, both as strips and as
// tiles.
TEST(ImageReader, TiffStripsTilesPlanesAndColourSpaces) {
    vz::test::TempFolder dir;
    struct Case {
        uint16_t photometric;
        int samples, bits;
        bool tiled, separate;
        ImageColours colours;
    } cases[] = {
        {PHOTOMETRIC_RGB, 3, 8, false, false, ImageColours::Rgb},
        {PHOTOMETRIC_RGB, 3, 16, false, false, ImageColours::Rgb},
        {PHOTOMETRIC_RGB, 3, 8, true, false, ImageColours::Rgb},
        {PHOTOMETRIC_SEPARATED, 4, 8, false, true, ImageColours::Cmyk},
        {PHOTOMETRIC_SEPARATED, 4, 16, true, true, ImageColours::Cmyk},
        {PHOTOMETRIC_MINISBLACK, 1, 8, false, false, ImageColours::Rgb},
        {PHOTOMETRIC_CIELAB, 3, 8, false, false, ImageColours::Lab},
    };
    for (const Case& c : cases) {
        std::string file = (dir / "t.tif").string();
        writeTiff(file, 37, 21, c.photometric, c.samples, c.bits, c.tiled, c.separate);
        auto reader = openImage(file);
        ASSERT_EQ(reader->info().width, 37);
        ASSERT_EQ(reader->info().height, 21);
        ASSERT_EQ(reader->info().colours, c.colours);
        EXPECT_EQ(reader->info().dpiX, 720);
        EXPECT_EQ(reader->info().dpiY, 360);
        auto rows = readAll(*reader);
        int channels = reader->info().channels();
        for (int y = 0; y < 21; ++y)
            for (int x = 0; x < 37; ++x)
                for (int s = 0; s < channels; ++s) {
                    // A single grey sample is expected in each of the three RGB channels.
                    int want = c.samples == 1 ? sampleAt(x, y, 0) : sampleAt(x, y, s);
                    // TIFF stores a and b of CIELAB as signed bytes, while the reader hands them
                    // out shifted up by 128. A stored 200 means -56 and comes out as 72.
                    if (c.colours == ImageColours::Lab && s > 0) want = uint8_t(int8_t(want) + 128);
                    ASSERT_EQ(rows[y][std::size_t(x * channels + s)], want)
                        << c.photometric << "/" << c.bits << (c.tiled ? " tiled" : "") << " at " << x << "," << y << "," << s;
                }
    }
}

TEST(ImageReader, JpegRgbAndAdobeCmyk) {
    vz::test::TempFolder dir;
    for (bool cmyk : {false, true}) {
        std::string file = (dir / "j.jpg").string();
        // Flat colour: JPEG is lossy, a flat area comes back almost exactly.
        riphost::test::JpegPicture picture{16, 8, cmyk ? 4 : 3, {}, {}, 0};
        // The channels hold 40, 90, 140 and 190, far enough apart that swapped channels cannot
        // pass within the tolerance.
        for (int i = 0; i < 16 * 8; ++i)
            for (int s = 0; s < picture.components; ++s) picture.pixels.push_back(uint8_t(40 + 50 * s));
        riphost::test::writePicture(file, picture);

        auto reader = openImage(file);
        EXPECT_EQ(reader->info().colours, cmyk ? ImageColours::Cmyk : ImageColours::Rgb);
        if (!cmyk) {
            EXPECT_EQ(reader->info().dpiX, 300);  // JFIF density exists only for RGB and grey
        }
        auto rows = readAll(*reader);
        // The sample comes from row 4, pixel 8, in the middle of the picture. For CMYK the
        // expected values are 215, 165, 115 and 65, the stored ones subtracted from 255.
        for (int s = 0; s < reader->info().channels(); ++s) {
            // libjpeg writes an Adobe marker with CMYK, and such files hold inverted amounts.
            int want = cmyk ? 255 - (40 + 50 * s) : 40 + 50 * s;
            EXPECT_NEAR(rows[4][std::size_t(8 * reader->info().channels() + s)], want, 2) << s;
        }
    }
}

TEST(ImageReader, BadFilesGiveClearErrors) {
    vz::test::TempFolder dir;
    EXPECT_THROW(openImage(dir / "missing.png"), ImageError);
    vz::test::writeFileBytes(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
    // The name says PNG but the content is plain text, so the name alone must not be enough to
    // open it.
    EXPECT_THROW(openImage(dir / "text.png"), ImageError);
    // A PNG cut short fails on the row where its data ends, without a crash.
    writePng((dir / "full.png").string(), 200, 200, PNG_COLOR_TYPE_RGB, 8, false);
    // Half the file keeps the header intact, so the error may come as late as the first missing
    // row. That is why opening and reading stand together inside the check.
    std::vector<uint8_t> bytes = vz::test::readFileBytes(dir / "full.png");
    bytes.resize(bytes.size() / 2);
    vz::test::writeFileBytes(dir / "cut.png", bytes);
    EXPECT_THROW(
        {
            auto r = openImage(dir / "cut.png");
            readAll(*r);
        },
        ImageError);
    // A JPEG cut short: libjpeg only warns and fills the rest with grey; the picture
    // is refused, whether the cut leaves half the rows or only the end marker out.
    test::JpegPicture jpeg{64, 64, 3, std::vector<uint8_t>(64 * 64 * 3), {}, 0};
    for (std::size_t i = 0; i < jpeg.pixels.size(); ++i) jpeg.pixels[i] = uint8_t(i * 7 % 251);
    test::writePicture(dir / "full.jpg", jpeg);
    for (bool half : {true, false}) {
        bytes = vz::test::readFileBytes(dir / "full.jpg");
        // A JPEG ends with the two bytes of its end marker. Taking off just those leaves the coded
        // picture data whole, and the file must still be refused.
        bytes.resize(half ? bytes.size() / 2 : bytes.size() - 2);
        vz::test::writeFileBytes(dir / "cut.jpg", bytes);
        try {
            auto r = openImage(dir / "cut.jpg");
            readAll(*r);
            ADD_FAILURE() << "a JPEG cut " << (half ? "in half" : "before its end marker") << " was read";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("damaged JPEG picture"), std::string::npos) << e.what();
        }
    }
    // A TIFF cut short likewise.
    writeTiff((dir / "full.tif").string(), 64, 64, PHOTOMETRIC_RGB, 3, 8, false, false);
    bytes = vz::test::readFileBytes(dir / "full.tif");
    // The pixels alone take 64 * 64 * 3 = 12288 bytes, and libtiff adds the directory when the
    // file is closed. 200 bytes therefore keep neither the directory nor more than a few pixels.
    bytes.resize(200);
    vz::test::writeFileBytes(dir / "cut.tif", bytes);
    EXPECT_THROW(
        {
            auto r = openImage(dir / "cut.tif");
            readAll(*r);
        },
        ImageError);
}

// Counts the entries of /proc/self/fd, so it works on Linux. The directory being listed is itself
// open and counted each time, so the number means something only when compared with another
// call's.
int openDescriptors() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) n += entry.path().empty() ? 0 : 1;
    return n;
}

// However small its file, a picture that needs more memory at once than the
// budget is refused before its rows are read, saying so; whatever fails to open
// leaves no file or library state behind (the suite's leak check sees the latter).
TEST(ImageReader, PicturesBeyondTheMemoryBudgetAreRefusedAndFailuresLeaveNothingOpen) {
    vz::test::TempFolder dir;
    test::writeTallTileTiff(dir / "tall_tile.tif");
    EXPECT_LT(std::filesystem::file_size(dir / "tall_tile.tif"), 400u);
    const std::vector<uint8_t> claims = test::jpegBytes(dir / "claims.jpg", true, 40000, 40000);
    EXPECT_LT(claims.size(), 600u);
    // Read whole, this picture takes 300 * 300 * 3 = 270000 bytes. That lies between the two
    // budgets used below, 200000 and 400000, so the same file is first refused and then read. The
    // message gives the size rounded up to 1 MiB.
    writePng((dir / "interlaced.png").string(), 300, 300, PNG_COLOR_TYPE_RGB, 8, true);
    {
        // 300 x 300 pixels of noise in one deflated strip (about 270 KB).
        TIFF* t = TIFFOpen((dir / "one_strip.tif").c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 300);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 300);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        // All 300 rows go into one strip, so the reader cannot keep within the budget just by
        // taking one strip after another.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 300);
        std::vector<uint8_t> line(900);
        uint32_t noise = 1;
        for (uint32_t y = 0; y < 300; ++y) {
            // A fixed seed gives the same noise on each run, and unsigned overflow wraps as
            // defined. Noise hardly shrinks under deflate, so the strip stays larger than the
            // 200000-byte budget it is read with. The higher bits are used because the low ones of
            // such a generator repeat after a short cycle.
            for (uint8_t& v : line) v = uint8_t((noise = noise * 1103515245 + 12345) >> 16);
            TIFFWriteScanline(t, line.data(), y, 0);
        }
        TIFFClose(t);
    }
    // Each file comes with the budget it must exceed and the part of the message that names the
    // reason. For the progressive JPEG, 40000 * 40000 pixels at 3 bytes make 4577.6 MiB, shown as
    // 4578.
    struct Case {
        const char* file;
        std::size_t budget;
        const char* message;
    } cases[] = {
        {"tall_tile.tif", kDefaultMemoryBudget, "a row of 9984 x 65536 tiles needs 3744 MiB of memory at once, more than the 64 MiB"},
        {"claims.jpg", kDefaultMemoryBudget, "a progressive JPEG is decoded whole, and this one needs 4578 MiB"},
        {"interlaced.png", 200000, "an interlaced picture is read whole, and this one needs 1 MiB"},
    };
    // Taken once the pictures above are written and closed, and compared again at the end of the
    // test.
    const int before = openDescriptors();
    for (const Case& c : cases) {
        try {
            openImage(dir / c.file, c.budget);
            ADD_FAILURE() << c.file << " was opened";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // Within a budget that holds it, the interlaced picture reads.
    EXPECT_EQ(readAll(*openImage(dir / "interlaced.png", 400000)).size(), 300u);
    // A compressed strip larger than the budget is read a part at a time.
    EXPECT_EQ(readAll(*openImage(dir / "one_strip.tif", 200000)).size(), 300u);
    // A baseline JPEG of that size streams: it opens, and fails only where its data ends.
    test::jpegBytes(dir / "baseline.jpg", false, 40000, 40000);
    auto baseline = openImage(dir / "baseline.jpg");
    EXPECT_EQ(baseline->info().width, 40000);
    // The buffer is sized from the declared width. The file holds under a few hundred bytes of
    // content, so the data runs out long before the declared 40000 rows, within the 100 tried
    // here.
    std::vector<uint8_t> row(40000 * 3);
    EXPECT_THROW(for (int y = 0; y < 100; ++y) baseline->readRow(row), ImageError);
    // The reader has to be gone before the descriptors are counted again, because a file it still
    // holds would look like a leak.
    baseline.reset();
    // Failed opens of every kind, a folder among them.
    std::filesystem::create_directory(dir / "folder.png");
    // These three begin with the right signature, so they get past telling the format and fail
    // later. The PNG stops inside its first chunk, the TIFF has a directory of zero entries, and
    // the JPEG ends without a frame.
    vz::test::writeFileBytes(dir / "damaged.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0});
    vz::test::writeFileBytes(dir / "damaged.tif", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0});
    vz::test::writeFileBytes(dir / "damaged.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xD9});
    // Repeating each failing open 20 times makes even one lost descriptor a round stand out in the
    // final count.
    for (int i = 0; i < 20; ++i)
        for (const char* file : {"folder.png", "damaged.png", "damaged.tif", "damaged.jpg", "tall_tile.tif", "claims.jpg"})
            EXPECT_THROW(openImage(dir / file), ImageError) << file;
    EXPECT_EQ(openDescriptors(), before);
}

// A tiled picture shorter than its tiles, in separate planes: a band is only as
// tall as the picture.
TEST(ImageReader, TilesTallerThanThePicture) {
    // With 16 x 16 tiles, a picture of 37 x 5 needs three tiles in each of its four planes. Tile
    // rows 5 to 15 are padding and must not turn up as picture rows.
    vz::test::TempFolder dir;
    writeTiff((dir / "short.tif").string(), 37, 5, PHOTOMETRIC_SEPARATED, 4, 8, true, true);
    auto rows = readAll(*openImage(dir / "short.tif"));
    ASSERT_EQ(rows.size(), 5u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 37; ++x)
            for (int s = 0; s < 4; ++s) ASSERT_EQ(rows[std::size_t(y)][std::size_t(x * 4 + s)], sampleAt(x, y, s));
}

// Straight colour v with coverage a laid on white media.
int onWhite(int v, int a) { return (v * a + 255 * (255 - a) + 127) / 255; }

// Each picture is three pixels of one colour with alpha 0, 100 and 255, so it covers bare media, a
// mixture and full colour. At alpha 100 a sample of 200 becomes (200 * 100 + 255 * 155 + 127) /
// 255 = 233.
TEST(ImageReader, TransparencyIsLaidOnWhiteMedia) {
    vz::test::TempFolder dir;
    const int alphas[3] = {0, 100, 255};
    const uint8_t colour[3] = {200, 90, 30};
    // `write` makes the picture under the path it is given. `grey` says that only the first colour
    // value was stored and is expected in all three channels.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        bool grey;
    };
    // Gives back a writer for later use. It captures by copy because `type` and `depth` end with
    // this call, long before the loop over the cases runs the writer.
    auto png = [&](int type, int depth) {
        return [=](const std::filesystem::path& file) {
            test::PngPicture p{3, 1, type, depth, {}, {}, {}, {}, {}};
            const int channels = type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 2;
            for (int x = 0; x < 3; ++x)
                for (int s = 0; s < channels; ++s) {
                    // Alpha is the last channel in both layouts, index 3 with RGB and index 1 with
                    // grey. At 16 bits the same byte is written twice, which keeps the value
                    // equivalent to the 8-bit one.
                    int v = s == channels - 1 ? alphas[x] : colour[s];
                    p.pixels.push_back(uint8_t(v));
                    if (depth == 16) p.pixels.push_back(uint8_t(v));
                }
            test::writePicture(file, p);
        };
    };
    auto tiff = [&](uint16_t photometric, int colourSamples, uint16_t kind) {
        return [=](const std::filesystem::path& file) {
            // The alpha is one sample more than the colours have, and `kind` tells the reader
            // whether the colours were already multiplied by it.
            test::TiffPage p{3, 1, photometric, colourSamples + 1, {}, {kind}, ORIENTATION_TOPLEFT, {}};
            for (int x = 0; x < 3; ++x) {
                // At alpha 100 an associated 200 is stored as 78. Adding the white share of 155
                // gives 233, the same as blending the unassociated value, so multiplying by alpha
                // a second time would show as too dark.
                for (int s = 0; s < colourSamples; ++s)  // associated alpha: the colour multiplied by it
                    p.pixels.push_back(uint8_t(kind == EXTRASAMPLE_ASSOCALPHA ? colour[s] * alphas[x] / 255 : colour[s]));
                p.pixels.push_back(uint8_t(alphas[x]));
            }
            test::writePicture(file, {p});
        };
    };
    std::vector<Case> cases = {
        {"PNG RGBA", png(PNG_COLOR_TYPE_RGB_ALPHA, 8), false},
        {"PNG RGBA 16-bit", png(PNG_COLOR_TYPE_RGB_ALPHA, 16), false},
        {"PNG grey + alpha", png(PNG_COLOR_TYPE_GRAY_ALPHA, 8), true},
        {"PNG palette + tRNS",
         [&](const std::filesystem::path& file) {
             // The pixels are the indices 0, 1 and 2 into three palette entries of the same
             // colour. They differ just in the alpha listed for each entry.
             test::PngPicture p{3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {}, {}, {}, {}};
             for (int a : alphas) {
                 p.palette.push_back({colour[0], colour[1], colour[2]});
                 p.paletteAlpha.push_back(uint8_t(a));
             }
             test::writePicture(file, p);
         },
         false},
        {"TIFF RGBA unassociated", tiff(PHOTOMETRIC_RGB, 3, EXTRASAMPLE_UNASSALPHA), false},
        {"TIFF RGBA associated", tiff(PHOTOMETRIC_RGB, 3, EXTRASAMPLE_ASSOCALPHA), false},
        {"TIFF grey + alpha", tiff(PHOTOMETRIC_MINISBLACK, 1, EXTRASAMPLE_UNASSALPHA), true},
    };
    for (const Case& c : cases) {
        // PNG and TIFF pictures are both written under this one name, so the reader has to tell
        // the format from the content. Each case overwrites the file of the one before.
        c.write(dir / "alpha.pic");
        auto reader = openImage(dir / "alpha.pic");
        auto rows = readAll(*reader);
        // A difference of 1 is allowed because associated colours lost a fraction when they were
        // stored, and 16-bit samples may round differently.
        for (int x = 0; x < 3; ++x)
            for (int s = 0; s < 3; ++s)
                EXPECT_NEAR(rows[0][std::size_t(3 * x + s)], onWhite(colour[c.grey ? 0 : s], alphas[x]), 1)
                    << c.name << " alpha " << alphas[x] << " sample " << s;
    }
    // CMYK ink amounts: the media carries none, so ink fades with coverage.
    for (uint16_t kind : {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_ASSOCALPHA}) {
        // Five samples a pixel: four inks and the alpha. Zero coverage must give 0 in each ink,
        // where RGB gives 255, since no ink is what leaves the media white.
        test::TiffPage p{3, 1, PHOTOMETRIC_SEPARATED, 5, {}, {kind}, ORIENTATION_TOPLEFT, {}};
        for (int a : alphas) {
            // An ink of 60 at alpha 100 is expected as 60 * 100 / 255 = 23, whether it was stored
            // multiplied or is multiplied on reading.
            for (int ink : {60, 120, 180, 240}) p.pixels.push_back(uint8_t(kind == EXTRASAMPLE_ASSOCALPHA ? ink * a / 255 : ink));
            p.pixels.push_back(uint8_t(a));
        }
        test::writePicture(dir / "cmyk.tif", {p});
        auto reader = openImage(dir / "cmyk.tif");
        auto rows = readAll(*reader);
        for (int x = 0; x < 3; ++x)
            for (int s = 0; s < 4; ++s) EXPECT_NEAR(rows[0][std::size_t(4 * x + s)], (60 + 60 * s) * alphas[x] / 255, 1) << kind;
    }
}

// A 3 x 2 picture A B C / D E F (grey 10 .. 60) stored in each orientation, and
// how it must look.
TEST(ImageReader, OrientationTurnsRowsIntoDisplayOrder) {
    vz::test::TempFolder dir;
    // The index is the TIFF orientation value, which starts at 1, so entry 0 is unused. A slash
    // separates rows. Values 5 to 8 swap width and height, which turns two rows of three into
    // three rows of two.
    const char* shown[9] = {nullptr, "ABC/DEF", "CBA/FED", "FED/CBA", "DEF/ABC", "AD/BE/CF", "DA/EB/FC", "FC/EB/DA", "CF/BE/AD"};
    for (uint16_t o = 1; o <= 8; ++o) {
        test::TiffPage p{3, 2, PHOTOMETRIC_MINISBLACK, 1, {10, 20, 30, 40, 50, 60}, {}, o, {}};
        test::writePicture(dir / "o.tif", {p});
        auto reader = openImage(dir / "o.tif");
        std::string text;
        for (const auto& row : readAll(*reader)) {
            if (!text.empty()) text += '/';
            // Grey comes back as RGB, so a step of 3 visits each pixel once. The letter follows
            // from the value: 10 / 10 - 1 is 0 for A, and 60 gives 5 for F.
            for (std::size_t x = 0; x < row.size(); x += 3) text += char('A' + row[x] / 10 - 1);
        }
        EXPECT_EQ(text, shown[o]) << "orientation " << o;
    }
    // A turned picture is read whole, and one too large for that is refused before
    // any row is read (40000 x 10000 RGB is 1.1 GiB).
    {
        TIFF* t = TIFFOpen((dir / "huge.tif").c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 40000);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 10000);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_RIGHTTOP);
        std::vector<uint8_t> line(40000 * 3, 0);
        // Just one row is written, so the file stays small while its tags declare the full size.
        // The refusal must come from the declared size: 40000 * 10000 * 3 bytes are 1144.4 MiB,
        // reported as 1145.
        TIFFWriteScanline(t, line.data(), 0, 0);
        TIFFClose(t);
        try {
            openImage(dir / "huge.tif");
            ADD_FAILURE() << "a turned picture of 1.1 GiB was read whole";
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find("read whole, needs 1145 MiB of memory at once"), std::string::npos) << e.what();
        }
    }
    // A PNG's eXIf chunk likewise (orientation 3, a little-endian block).
    const std::vector<uint8_t> exif{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> pixels;
    // Each grey value is stored as three equal samples, so the letters are read off in the same
    // way as for the TIFF.
    for (uint8_t v : {10, 20, 30, 40, 50, 60}) pixels.insert(pixels.end(), {v, v, v});
    test::writePicture(dir / "o.png", test::PngPicture{3, 2, PNG_COLOR_TYPE_RGB, 8, pixels, {}, {}, {}, exif});
    std::string png;
    for (const auto& row : readAll(*openImage(dir / "o.png"))) {
        if (!png.empty()) png += '/';
        for (std::size_t x = 0; x < row.size(); x += 3) png += char('A' + row[x] / 10 - 1);
    }
    // Orientation 3 is a half turn, and the PNG must show the same rows as the TIFF stored with
    // that value.
    EXPECT_EQ(png, shown[3]);
    // EXIF orientation 6 in a JPEG: the stored 16 x 8 picture, dark on its left
    // half, shows 8 x 16 with the dark half on top.
    test::JpegPicture j{16, 8, 3, std::vector<uint8_t>(16 * 8 * 3), {}, 6};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (int s = 0; s < 3; ++s) j.pixels[std::size_t((y * 16 + x) * 3 + s)] = x < 8 ? 20 : 230;
    test::writePicture(dir / "o.jpg", j);
    auto reader = openImage(dir / "o.jpg");
    EXPECT_EQ(reader->info().width, 8);
    EXPECT_EQ(reader->info().height, 16);
    auto rows = readAll(*reader);
    // Byte 12 is the first sample of pixel 4. Row 2 lies in the top half and row 13 in the bottom
    // half, and the limits leave room around the stored 20 and 230 for JPEG's losses.
    EXPECT_LT(rows[2][12], 60);
    EXPECT_GT(rows[13][12], 200);
    // Big-endian EXIF blocks are read as well; anything odd means upright.
    const uint8_t motorola[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 8, 0, 0};
    EXPECT_EQ(exifOrientation(motorola), 8);
    // Twelve bytes hold the 8-byte header, the entry count and the tag number, but not the rest of
    // the entry. The incomplete block has to count as upright, without a read past its end.
    EXPECT_EQ(exifOrientation(std::span<const uint8_t>(motorola, 12)), 1);
}

TEST(ImageReader, IccProfilesComeWithThePicture) {
    vz::test::TempFolder dir;
    const std::vector<uint8_t> small = test::srgbProfile(), large = test::adobeRgbProfile(70000);
    // A JPEG marker segment holds at most 65533 bytes after its length field, and 14 of them go to
    // the ICC label, part number and part count. That leaves 65519 for the profile, so a larger
    // one than two such parts needs a third.
    ASSERT_GT(large.size(), 2u * 65519u);  // three JPEG markers
    std::vector<uint8_t> grey(4 * 4 * 3, 128);
    test::writePicture(dir / "t.png", test::PngPicture{4, 4, PNG_COLOR_TYPE_RGB, 8, grey, small, {}, {}, {}});
    test::writePicture(dir / "t.tif", {test::TiffPage{4, 4, PHOTOMETRIC_RGB, 3, grey, {}, 1, large}});
    test::writePicture(dir / "small.jpg", test::JpegPicture{4, 4, 3, grey, small, 0});
    test::writePicture(dir / "large.jpg", test::JpegPicture{4, 4, 3, grey, large, 0});
    test::writePicture(dir / "none.jpg", test::JpegPicture{4, 4, 3, grey, {}, 0});
    // The profile must come back byte for byte from each format, including the one the reader
    // joins from several JPEG markers.
    EXPECT_EQ(openImage(dir / "t.png")->info().iccProfile, small);
    EXPECT_EQ(openImage(dir / "t.tif")->info().iccProfile, large);
    EXPECT_EQ(openImage(dir / "small.jpg")->info().iccProfile, small);
    EXPECT_EQ(openImage(dir / "large.jpg")->info().iccProfile, large);
    EXPECT_TRUE(openImage(dir / "none.jpg")->info().iccProfile.empty());
    // A marker of the three lost: no profile, and the reason.
    std::vector<uint8_t> bytes = vz::test::readFileBytes(dir / "large.jpg");
    // The label with its closing zero, then part number 2 of 3, as it stands at the start of the
    // second profile segment.
    const uint8_t second[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 2, 3};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(second), std::end(second));
    ASSERT_NE(at, bytes.end());
    // The label follows the two length bytes, and before those stands the marker code, hence three
    // bytes back. The length stays as it was, so the segments after it are still found.
    at[-3] = uint8_t(JPEG_APP0 + 3);  // the marker becomes one nobody reads
    vz::test::writeFileBytes(dir / "lost.jpg", bytes);
    auto lost = openImage(dir / "lost.jpg");
    // The picture still opens. The incomplete profile is dropped as a whole, and iccProblem names
    // the missing part.
    EXPECT_TRUE(lost->info().iccProfile.empty());
    EXPECT_NE(lost->info().iccProblem.find("part 2 of its 3 ICC profile markers is missing"), std::string::npos)
        << lost->info().iccProblem;
}

// The later pages differ from the first in size and grey, so reading the wrong one would show in
// the width and in the pixel.
TEST(ImageReader, AMultiPageTiffGivesItsFirstPageAndSaysSo) {
    vz::test::TempFolder dir;
    test::TiffPage first{2, 1, PHOTOMETRIC_MINISBLACK, 1, {10, 20}, {}, 1, {}};
    test::TiffPage second{3, 2, PHOTOMETRIC_MINISBLACK, 1, {90, 90, 90, 90, 90, 90}, {}, 1, {}};
    test::writePicture(dir / "pages.tif", {first, second, second});
    auto reader = openImage(dir / "pages.tif");
    EXPECT_EQ(reader->info().width, 2);
    ASSERT_EQ(reader->info().notes.size(), 1u);
    EXPECT_NE(reader->info().notes[0].find("has 3 pages; page 1 is printed"), std::string::npos) << reader->info().notes[0];
    // Index 3 is the first sample of the second pixel, grey 20 on page 1 and 90 on the others.
    EXPECT_EQ(readAll(*reader)[0][3], 20);
    test::writePicture(dir / "one.tif", {first});
    // A file with a single page gives no note, so the note above comes from the additional pages.
    EXPECT_TRUE(openImage(dir / "one.tif")->info().notes.empty());
}

}  // namespace
}  // namespace riphost
