#include "host/device_stream_reader.h"

#include <png.h>

#include <sstream>

#include <gtest/gtest.h>

#include "host/stream_preview.h"
#include "support/temp_folder.h"

namespace riphost {
namespace {

const std::string kEsc = "\x1b";

// A job stream written out by hand from the device's command set.
std::string header(int width, int height, int planes) {
    return kEsc + "E" + kEsc + "%-12345X@PJL\n@PJL COMMENT hand-made\n@PJL\n@PJL SET RESOLUTION=720\n"
           "@PJL SET PASSES=4\n@PJL SET DRYINGTIME=0\n@PJL SET CROPMARK=OFF\n@PJL ENTER LANGUAGE=RDGL3\n"
           "PS708,1413;\n" + kEsc + "%0A" + kEsc + "*r" + std::to_string(width + 2) + "S" + kEsc + "*r" +
           std::to_string(height + 2) + "T" + kEsc + "*t720R" + kEsc + "*r-" + std::to_string(planes) + "U" + kEsc +
           "*b2M" + kEsc + "*r1A";
}
std::string transfer(const std::string& bytes, bool last) {
    return kEsc + "*b" + std::to_string(bytes.size()) + (last ? "W" : "V") + bytes;
}
std::string blankRow(int planes) {
    std::string row;
    for (int p = 0; p < planes; ++p) row += transfer(std::string("\x01\x00\x00", 3), p == planes - 1);
    return row;
}
const std::string kFooter = kEsc + "*rC" + kEsc + "%-12345X@PJL RESET\n@PJL ENTER LANGUAGE=RTL\n" + kEsc + "E";
const std::string kCut = kEsc + "%0B!ST1;SP1;PU;PA100,400;PD100,800;PD500,800;" + kEsc + "PG;";

struct Recorder final : StreamHandler {
    StreamGeometry geometry;
    std::vector<std::vector<std::vector<uint8_t>>> rows;
    std::vector<std::array<int, 3>> cuts;
    void startRaster(const StreamGeometry& g) override { geometry = g; }
    void row(std::span<const std::vector<uint8_t>> planes) override { rows.emplace_back(planes.begin(), planes.end()); }
    void cut(bool down, int32_t x, int32_t y) override { cuts.push_back({down ? 1 : 0, x, y}); }
};

TEST(DeviceStreamReader, ReadsHeaderRowsFooterAndCuts) {
    std::string inked = transfer(std::string("\xfd\xff\x00\x0f", 4), false);  // 4 x 0xFF, then 0x0F
    std::istringstream in(header(1000, 500, 4) + blankRow(4) + inked + blankRow(3) + kFooter + kCut);
    Recorder r;
    StreamSummary s = readDeviceStream(in, r);
    EXPECT_EQ(s.geometry.rasterWidth, 1002);
    EXPECT_EQ(s.geometry.rasterHeight, 502);
    EXPECT_EQ(s.geometry.resolution, 720);
    EXPECT_EQ(s.geometry.planes, 4);
    EXPECT_EQ(s.geometry.passes, 4);
    EXPECT_TRUE(s.footer);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0][3], (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(r.rows[1][0], (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
    // The device takes the coordinate along the media first.
    ASSERT_EQ(r.cuts.size(), 3u);
    EXPECT_EQ(r.cuts[0], (std::array<int, 3>{0, 400, 100}));
    EXPECT_EQ(r.cuts[2], (std::array<int, 3>{1, 800, 500}));
}

TEST(DeviceStreamReader, UnpacksLiteralAndRepeatRuns) {
    struct Case {
        std::vector<uint8_t> in, out;
    } cases[] = {
        {{253, 5, 0, 9}, {5, 5, 5, 5, 9}},
        {{1, 7, 7}, {7, 7}},
        {{1, 0, 0}, {0, 0}},
        {{129, 3}, std::vector<uint8_t>(128, 3)},
        {{128, 0, 1}, {1}},  // 128 is no operation
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        unpackBits(c.in, out);
        EXPECT_EQ(out, c.out);
    }
    std::vector<uint8_t> out;
    EXPECT_THROW(unpackBits(std::vector<uint8_t>{5, 1, 2}, out), std::length_error);
    EXPECT_THROW(unpackBits(std::vector<uint8_t>{200}, out), std::length_error);
}

TEST(DeviceStreamReader, BadStreamsNameTheOffset) {
    std::string good = header(16, 2, 4);
    struct Case {
        std::string stream;
        uint64_t offset;
        const char* message;
    } cases[] = {
        {"garbage", 0, "unexpected byte"},
        {good + kEsc + "*b9V\x01", good.size() + 6, "stream ends inside a raster transfer"},
        {good + blankRow(5), good.size() + 4 * 8, "more planes in a row"},
        {good + transfer(std::string("\x01\x00\x00", 3), true), good.size(), "row ends after 1 planes"},
        {good + kEsc + "Z", good.size(), "unknown escape sequence"},
        {kEsc + "*b3W\x01\x00\x00", 0, "raster data before raster graphics start"},
        {good + kEsc + "*b3V" + std::string("\x05\x00\x00", 3), good.size(), "literal run past the end"},
        // Sizes the device cannot take, the most negative number among them.
        {kEsc + "*r-2147483648U", 0, "plane count -2147483648"},
        {kEsc + "*r0U", 0, "plane count 0"},
        {kEsc + "*r-17U", 0, "plane count -17"},
        {kEsc + "*r-2147483648S", 0, "negative raster width"},
        {kEsc + "*r-3T", 0, "negative raster height"},
        {kEsc + "*t-720R", 0, "negative resolution"},
        // 16 dots need 4 bytes a plane at 2 bits a dot: 127 repeats of a byte are no row.
        {good + kEsc + "*b2V" + std::string("\x82\xff", 2), good.size(), "a plane longer than the raster width"},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.stream);
        Recorder r;
        try {
            readDeviceStream(in, r);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const StreamError& e) {
            EXPECT_EQ(e.offset(), c.offset) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(StreamPreview, DrawsInksAndCutsScaledDown) {
    // 64 dots by 64 rows: black ink on the left half, nothing on the right; a cut
    // line along the media at x = 48 dots.
    vz::test::TempFolder dir;
    std::string rows;
    for (int y = 0; y < 64; ++y) {
        std::string black = std::string("\x03\xff\xff\xff\xff", 5);  // literal of 4 x 0xFF: dots 0..31
        rows += transfer(black, false) + transfer(std::string("\x01\x00\x00", 3), false) +
                transfer(std::string("\x01\x00\x00", 3), false) + transfer(std::string("\x01\x00\x00", 3), true);
    }
    // 48 dots at 720 dpi are 48 / 720 * 25.4 mm = 1.6933 mm = 67.7 plotter units.
    std::string cut = kEsc + "%0B!ST1;SP1;PU;PA0,68;PD2540,68;" + kEsc + "PG;";
    std::string stream = header(64, 64, 4) + rows + kFooter + cut;
    std::istringstream first(stream), second(stream);
    CutCollector cuts;
    readDeviceStream(first, cuts);
    std::string png = (dir / "preview.png").string();
    StreamPreview preview(png, PreviewOptions{16, 1, ""}, cuts.moves);
    readDeviceStream(second, preview);
    preview.finish();
    EXPECT_EQ(preview.pictureWidth(), 16);
    EXPECT_EQ(preview.pictureHeight(), 16);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    auto at = [&](int x, int y) { return &pixels[3 * std::size_t(y * 16 + x)]; };
    EXPECT_LT(at(2, 8)[0], 50);    // black ink
    EXPECT_EQ(at(10, 8)[1], 255);  // bare media
    EXPECT_EQ(at(12, 8)[0], 230);  // the cut line, in red
    EXPECT_EQ(at(12, 8)[1], 0);
}

// Draws `stream` the way riphost preview does; the picture's size, or the error.
std::string previewOf(const std::string& stream, const std::string& png) {
    std::istringstream first(stream), second(stream);
    CutCollector cuts;
    readDeviceStream(first, cuts);
    try {
        StreamPreview preview(png, PreviewOptions{1200, 1, ""}, cuts.moves);
        readDeviceStream(second, preview);
        preview.finish();
        return std::to_string(preview.pictureWidth()) + "x" + std::to_string(preview.pictureHeight());
    } catch (const std::runtime_error& e) {
        return e.what();
    }
}

TEST(StreamPreview, SizesFromAnyHeaderStayBoundedByTheStream) {
    vz::test::TempFolder dir;
    const std::string png = (dir / "preview.png").string();
    // A million rows declared in a few bytes: refused, and no picture is left.
    std::string million = kEsc + "*r100S" + kEsc + "*r1000002T" + kEsc + "*r-4U" + kEsc + "*r1A" + kEsc + "*rC";
    EXPECT_EQ(previewOf(million, png), "the stream declares 1000000 rows, but its remaining 4 bytes hold at most 0");
    EXPECT_FALSE(std::filesystem::exists(png));
    // The rows the stream holds, at the least size each, fill the declared height.
    std::string rows;
    for (int y = 0; y < 3; ++y) rows += kEsc + "*b0v0v0v0W";
    EXPECT_EQ(previewOf(kEsc + "*r100S" + kEsc + "*r5T" + kEsc + "*r-4U" + kEsc + "*r1A" + rows, png), "98x3");
    // The widest header: the picture is as wide as asked, one row high.
    EXPECT_EQ(previewOf(kEsc + "*r2147483647S" + kEsc + "*r-4U" + kEsc + "*r1A" + kEsc + "*b0v0v0v0W", png),
              "1200x1");
    // Cut moves at the far ends of the plotter's range, at the highest resolution.
    std::string far = kEsc + "%0B!ST1;SP1;PU;PA-2147483648,2147483647;PD2147483647,-2147483648;PD0,0;" + kEsc + "PG;";
    EXPECT_EQ(previewOf(kEsc + "*r66S" + kEsc + "*r3T" + kEsc + "*t2147483647R" + kEsc + "*r-4U" + kEsc + "*r1A" +
                            kEsc + "*b0v0v0v0W" + far,
                        png),
              "64x1");
    EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
}  // namespace riphost
