// riphost printing pictures as a user would, the stream read back: ICC-tagged and
// CMYK pictures, transparency, standard input and damaged or unusual files.
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "host/device_stream_reader.h"
#include "host/picture_fixtures.h"
#include "support/run_command.h"

namespace vz {
namespace {

using riphost::test::writePicture;

// The ink of each plane over a grid of cells across the print (one bit a dot),
// from the middle of each cell so that the halftone's edges do not count.
struct Coverage final : riphost::StreamHandler {
    // columns is fixed by the constructor, the others come from startRaster. The order of use is
    // therefore: read the stream, call count once, then ask at. A second count would add the same
    // dots again.
    int columns, planes = 0, width = 0, rows = 0;
    // Indexed by cell, then by plane, with room for eight planes.
    std::vector<std::array<double, 8>> dots;
    // Dot positions looked at in each cell. They are counted once a row, not once a plane, so the
    // same number divides the dots of any plane.
    std::vector<double> area;
    std::vector<std::vector<std::vector<uint8_t>>> kept;  // every row's planes

    explicit Coverage(int cells) : columns(cells), dots(std::size_t(cells)), area(std::size_t(cells)) {}
    // Both raster dimensions are two larger than the printed picture, so two is taken off before
    // the picture is divided into cells.
    void startRaster(const riphost::StreamGeometry& g) override {
        planes = g.planes;
        width = g.rasterWidth - 2;
        rows = g.rasterHeight - 2;
    }
    // The span does not own its rows, and counting waits until the whole stream has been read, so
    // the bytes are copied.
    void row(std::span<const std::vector<uint8_t>> p) override { kept.emplace_back(p.begin(), p.end()); }
    void cut(bool, int32_t, int32_t) override {}
    void count() {
        // Uses the middle three fifths of the height: of 100 rows, 20 to 79. The test against
        // kept.size() stops a stream that ended early from being read past its last row.
        for (std::size_t y = std::size_t(rows) / 5; y < std::size_t(rows) * 4 / 5 && y < kept.size(); ++y)
            for (int c = 0; c < columns; ++c) {
                // The middle three fifths of the cell's width. With a width of 800 and 8 columns,
                // cell 0 runs from 800 * 1 / 40 = 20 up to 80, and cell 1 from 120 up to 180.
                const int x0 = width * (5 * c + 1) / (5 * columns), x1 = width * (5 * c + 4) / (5 * columns);
                area[std::size_t(c)] += x1 - x0;
                for (int p = 0; p < planes; ++p) {
                    const std::vector<uint8_t>& bytes = kept[y][std::size_t(p)];
                    // The highest bit of a byte is the leftmost dot: x = 10 is in byte 1, shifted
                    // right by 7 - 2 = 5. Dots beyond the end of a short plane count as no ink.
                    for (int x = x0; x < x1; ++x)
                        if (std::size_t(x / 8) < bytes.size() && (bytes[std::size_t(x / 8)] >> (7 - x % 8) & 1))
                            dots[std::size_t(c)][std::size_t(p)] += 1;
                }
            }
    }
    // Plane p's ink in cell c, 0 none .. 1 every dot.
    double at(int c, int p) const { return dots[std::size_t(c)][std::size_t(p)] / area[std::size_t(c)]; }
};

// Prints a picture through riphost, then reads the stream back either as raw bytes, to show that
// two jobs are the same, or as ink coverage by cell. The cache lies in the test's own folder, so
// the tests share no lookup tables.
struct RiphostPictures : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (dir / "cache").string(), "VEZEZU_DO_HEADLESS=1"};

    test::CommandResult run(std::vector<std::string> args) {
        return test::runCommand(bin / "riphost", args, env, dir);
    }
    // A print of `picture` 80 mm wide at 360 dpi, with the sample CMYK profile
    // unless `extra` names another.
    test::CommandResult print(const std::filesystem::path& picture, const std::string& out,
                              std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"print", picture.string(), "--width", "80mm", "--dpi", "360", "--out",
                                      (dir / out).string()};
        // The default is added only when the caller names no profile, so that the command line
        // does not carry two --profile options.
        if (std::find(extra.begin(), extra.end(), "--profile") == extra.end())
            extra.insert(extra.end(), {"--profile", "VEZEZU_SOL_CMYK_NORMAL.icc"});
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }
    // The colour the virtual printer the sample profile was measured on gives a
    // cell's four inks.
    std::array<double, 3> measured(const Coverage& c, int cell) {
        std::string inks;
        // Turns coverage into ink numbers of 0 to 255, joined by commas in the stream's plane
        // order: half coverage is 127.5 and rounds to 128.
        for (int p = 0; p < 4; ++p) inks += (p ? "," : "") + std::to_string(std::lround(c.at(cell, p) * 255));
        test::CommandResult r = test::runCommand(bin / "vz-virtual-printer", {"--ink-set", "CMYK", "--lab", inks}, env, dir);
        // Starts at zero, so a virtual printer that prints nothing yields black. The conversion
        // test guards against that by asking for a lightness above 10.
        std::array<double, 3> lab{};
        std::istringstream(r.out) >> lab[0] >> lab[1] >> lab[2];
        return lab;
    }
    // Use as many cells as the picture has equal patches side by side, so that each cell falls on
    // one colour. The whole stream is read before count, which needs the geometry and the kept
    // rows.
    Coverage coverage(const std::string& out, int cells) {
        Coverage c(cells);
        std::ifstream in(dir / out, std::ios::binary);
        riphost::readDeviceStream(in, c);
        c.count();
        return c;
    }
    std::vector<uint8_t> bytes(const std::string& out) { return test::readFileBytes(dir / out); }
};

// Eight patches of eight by eight pixels in a row.
riphost::test::PngPicture patches(const std::vector<std::array<uint8_t, 3>>& colours, std::vector<uint8_t> icc = {}) {
    // The width follows the number of colours: eight give 64 by 8 pixels, two give 16 by 8. Pixels
    // are stored row by row, so the inner loops repeat the whole sequence of colours for each of
    // the eight rows.
    riphost::test::PngPicture p{int(colours.size()) * 8, 8, PNG_COLOR_TYPE_RGB, 8, {}, std::move(icc), {}, {}, {}};
    for (int y = 0; y < 8; ++y)
        for (const auto& c : colours)
            for (int x = 0; x < 8; ++x) p.pixels.insert(p.pixels.end(), c.begin(), c.end());
    return p;
}

// Five jobs are compared in two ways. Where the route should not matter the streams must be
// identical, and where colours are converted the patches are measured and their distance is
// judged.
TEST_F(RiphostPictures, TaggedPicturesAreConvertedFromTheirOwnSpace) {
    const std::vector<std::array<uint8_t, 3>> colours{{220, 40, 40},   {40, 170, 60},   {40, 60, 200},  {60, 190, 220},
                                                      {225, 175, 140}, {128, 128, 128}, {80, 50, 30},   {170, 200, 240}};
    writePicture(dir / "plain.png", patches(colours));
    writePicture(dir / "srgb.png", patches(colours, riphost::test::srgbProfile()));
    writePicture(dir / "adobe.png", patches(colours, riphost::test::adobeRgbProfile()));
    vz::test::writeFileBytes(dir / "adobe.icc", riphost::test::adobeRgbProfile());
    // Each job has its own output name because the streams are compared after all of them have
    // run. The last field is the phrase that tells how riphost understood the picture's colours.
    struct Job {
        const char* picture;
        const char* out;
        std::vector<std::string> extra;
        const char* says;
    } jobs[] = {
        {"plain.png", "plain.prn", {}, "untagged RGB"},
        {"srgb.png", "srgb.prn", {}, "embedded profile"},
        {"adobe.png", "adobe.prn", {}, "embedded profile"},
        {"adobe.png", "numbers.prn", {"--input-profile", "none"}, "RGB numbers as they are"},
        {"plain.png", "named.prn", {"--input-profile", (dir / "adobe.icc").string()}, "input profile"},
    };
    for (const Job& j : jobs) {
        test::CommandResult r = print(dir / j.picture, j.out, j.extra);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(j.says), std::string::npos) << r.err;
    }
    // Tagged sRGB prints like the untagged picture (the driver's RGB space has sRGB's
    // primaries, with a pure 2.2 power law where sRGB has its own curve): every
    // patch within 3 CIE76 units as printed, the same numbers in Adobe RGB well apart.
    Coverage plain = coverage("plain.prn", 8), srgb = coverage("srgb.prn", 8), adobe = coverage("adobe.prn", 8);
    // The CIE76 difference: the straight-line distance between two Lab colours.
    auto distance = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    };
    double adobeApart = 0;
    for (int c = 0; c < 8; ++c) {
        const std::array<double, 3> untagged = measured(plain, c);
        // Without this check two failed measurements, both zero, would have a distance of 0 and
        // pass as a perfect match.
        EXPECT_GT(untagged[0], 10.0) << "patch " << c << " is measured";
        EXPECT_LT(distance(measured(srgb, c), untagged), 3.0) << "patch " << c;
        // Keeps the largest difference, as one patch that clearly moves is enough to show that the
        // Adobe RGB profile was applied. Neutral patches may move far less than saturated ones.
        adobeApart = std::max(adobeApart, distance(measured(adobe, c), untagged));
    }
    EXPECT_GT(adobeApart, 10.0);
    // --input-profile none prints the numbers as an untagged picture's; naming the
    // profile of an untagged picture prints it as if it carried it.
    EXPECT_EQ(bytes("numbers.prn"), bytes("plain.prn"));
    EXPECT_EQ(bytes("named.prn"), bytes("adobe.prn"));
}

TEST_F(RiphostPictures, RichBlackCmykLaysItsFourInks) {
    // C, M, Y 30 % and K 50 % beside bare paper.
    riphost::test::TiffPage page{16, 8, PHOTOMETRIC_SEPARATED, 4, {}, {}, ORIENTATION_TOPLEFT, {}};
    // The file stores its samples as C, M, Y, K. The value 77 is 77 / 255 = 0.302 and 128 is
    // 0.502, the amounts expected back from the stream.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            for (uint8_t v : x < 8 ? std::array<uint8_t, 4>{77, 77, 77, 128} : std::array<uint8_t, 4>{0, 0, 0, 0})
                page.pixels.push_back(v);
    writePicture(dir / "black.tif", {page});
    // Reordered from the file's C, M, Y, K to the stream's planes, where black comes first.
    const double exact[4] = {128 / 255.0, 77 / 255.0, 77 / 255.0, 77 / 255.0};  // planes K, C, M, Y
    // Run with four and with six inks, because raw CMYK numbers must land in the same first four
    // planes whatever else the printer holds.
    for (bool sixInks : {false, true}) {
        std::vector<std::string> printer;
        if (sixInks) printer = {"--ink-set", "CMYK_OrGr", "--profile", "VEZEZU_SOL_CMYK_OrGr_NORMAL.icc"};
        std::vector<std::string> raw = printer;
        raw.push_back("--raw-inks");
        test::CommandResult r = print(dir / "black.tif", "raw.prn", raw);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("exact ink amounts"), std::string::npos) << r.err;
        // Two cells for the two halves of the picture: cell 0 is the rich black, cell 1 the bare
        // paper.
        Coverage c = coverage("raw.prn", 2);
        ASSERT_EQ(c.planes, sixInks ? 6 : 4);
        for (int p = 0; p < c.planes; ++p) {
            // Halftoning reaches an amount by single dots, hence the tolerance of 0.01. Planes 4
            // and 5, the extra inks, must stay empty, and the condition also keeps the index
            // inside the four expected values.
            EXPECT_NEAR(c.at(0, p), p < 4 ? exact[p] : 0.0, 0.01) << "plane " << p << (sixInks ? " of six" : "");
            // No tolerance for paper: a single stray dot in the counted area fails.
            EXPECT_EQ(c.at(1, p), 0.0) << "paper, plane " << p;
        }
        // The numbers as they are: the same exact inks.
        std::vector<std::string> none = printer;
        none.insert(none.end(), {"--input-profile", "none"});
        ASSERT_EQ(print(dir / "black.tif", "none.prn", none).exitCode, 0);
        EXPECT_EQ(bytes("none.prn"), bytes("raw.prn"));
        // Colour-managed (the press CMYK space without a tag): a dark colour that
        // keeps its black ink, with the colours under it.
        r = print(dir / "black.tif", "managed.prn", printer);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("press CMYK"), std::string::npos) << r.err;
        Coverage m = coverage("managed.prn", 2);
        // Colour conversion decides the actual amounts, so there are just lower limits here: black
        // above 0.2, and the three colours together above 0.1.
        EXPECT_GT(m.at(0, 0), 0.2) << "black";
        EXPECT_GT(m.at(0, 1) + m.at(0, 2) + m.at(0, 3), 0.1) << "cyan, magenta, yellow";
        for (int p = 0; p < m.planes; ++p) EXPECT_EQ(m.at(1, p), 0.0) << "paper, plane " << p;
    }
}

// The same scene is written in six files that express transparency differently, and the hidden
// half is dark in all of them. A reader that ignored the alpha would lay ink there.
TEST_F(RiphostPictures, TransparentAreasPrintNoInk) {
    // Left half transparent over a black colour value, right half opaque red.
    auto rgba = [](std::vector<uint8_t> icc) {
        // The pixels are the same with and without a profile, so the tagged file tests that
        // transparency also survives colour conversion.
        riphost::test::PngPicture p{16, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, std::move(icc), {}, {}, {}};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                p.pixels.insert(p.pixels.end(), {uint8_t(x < 8 ? 0 : 220), 30, 30, uint8_t(x < 8 ? 0 : 255)});
        return p;
    };
    writePicture(dir / "rgba.png", rgba({}));
    writePicture(dir / "tagged.png", rgba(riphost::test::adobeRgbProfile()));
    riphost::test::PngPicture grey{16, 8, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {}, {}, {}, {}, {}};
    // Alpha belongs to the palette entries here: entry 0 is black with alpha 0, entry 1 is red
    // with alpha 255, and the pixels hold just the entry number.
    riphost::test::PngPicture palette{16, 8, PNG_COLOR_TYPE_PALETTE, 8, {}, {}, {{0, 0, 0}, {220, 30, 30}}, {0, 255}, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            grey.pixels.insert(grey.pixels.end(), {uint8_t(x < 8 ? 0 : 60), uint8_t(x < 8 ? 0 : 255)});
            palette.pixels.push_back(x < 8 ? 0 : 1);
        }
    writePicture(dir / "grey.png", grey);
    writePicture(dir / "palette.png", palette);
    // Associated alpha means colours already multiplied by it, unassociated means they are not.
    // Black is 0, 0, 0 either way, so both files can hold the same pixel values.
    for (uint16_t kind : {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_ASSOCALPHA}) {
        riphost::test::TiffPage t{16, 8, PHOTOMETRIC_RGB, 4, {}, {kind}, ORIENTATION_TOPLEFT, {}};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) t.pixels.insert(t.pixels.end(), {0, 0, 0, uint8_t(x < 8 ? 0 : 255)});
        writePicture(dir / (kind == EXTRASAMPLE_ASSOCALPHA ? "associated.tif" : "unassociated.tif"), {t});
    }
    for (const char* picture : {"rgba.png", "tagged.png", "grey.png", "palette.png", "unassociated.tif", "associated.tif"}) {
        test::CommandResult r = print(dir / picture, "alpha.prn");
        ASSERT_EQ(r.exitCode, 0) << picture << ": " << r.err;
        Coverage c = coverage("alpha.prn", 2);
        double opaque = 0;
        for (int p = 0; p < c.planes; ++p) {
            EXPECT_EQ(c.at(0, p), 0.0) << picture << " plane " << p;
            opaque += c.at(1, p);
        }
        // The counterpart of the empty half: without it a job that printed nothing at all would
        // pass. The sum runs over the planes because the ink mixture differs between the pictures.
        EXPECT_GT(opaque, 0.5) << picture;
    }
}

TEST_F(RiphostPictures, StandardInputIsReadOnceAndAPipeWorks) {
    writePicture(dir / "p.png", patches({{200, 40, 40}, {40, 40, 200}}));
    riphost::test::TiffPage t{16, 8, PHOTOMETRIC_RGB, 3, std::vector<uint8_t>(16 * 8 * 3, 90), {}, ORIENTATION_TOPLEFT, {}};
    writePicture(dir / "p.tif", {t});
    for (const char* picture : {"p.png", "p.tif"}) {
        ASSERT_EQ(print(dir / picture, "file.prn").exitCode, 0);
        // Both paths go into shell commands inside single quotes, which keeps spaces in them
        // intact.
        const std::string riphost = (bin / "riphost").string(), in = (dir / picture).string();
        // Repeats the options that print uses for file.prn. The two must be kept alike, or the
        // byte comparison below would fail for reasons unrelated to standard input.
        const std::string tail = " --width 80mm --dpi 360 --profile VEZEZU_SOL_CMYK_NORMAL.icc --out ";
        // A pipe cannot seek, while a redirected file can, so the two commands cover both kinds of
        // standard input.
        for (const std::string& command : {"cat '" + in + "' | '" + riphost + "' print -" + tail + "'" + (dir / "pipe.prn").string() + "'",
                                           "'" + riphost + "' print -" + tail + "'" + (dir / "redirect.prn").string() + "' < '" + in + "'"}) {
            test::CommandResult r = test::runCommand("/bin/sh", {"-c", command}, env, dir);
            // The shell reports the status of a pipeline's last command, so this is riphost's exit
            // code and not that of cat.
            ASSERT_EQ(r.exitCode, 0) << command << ": " << r.err;
            EXPECT_NE(r.err.find("standard input: untagged RGB"), std::string::npos) << r.err;
        }
        EXPECT_EQ(bytes("pipe.prn"), bytes("file.prn")) << picture;
        EXPECT_EQ(bytes("redirect.prn"), bytes("file.prn")) << picture;
    }
}

TEST_F(RiphostPictures, DamagedAndUnusualPicturesAreOneClearLine) {
    riphost::test::JpegPicture jpeg{64, 64, 3, std::vector<uint8_t>(64 * 64 * 3, 120), {}, 0};
    writePicture(dir / "whole.jpg", jpeg);
    std::vector<uint8_t> cut = bytes("whole.jpg");
    // Keeps the first two thirds of the bytes, so the file still begins as a JPEG and the data
    // ends in the middle of the picture.
    cut.resize(cut.size() * 2 / 3);
    test::writeFileBytes(dir / "cut.jpg", cut);
    riphost::test::TiffPage page{8, 8, PHOTOMETRIC_RGB, 3, std::vector<uint8_t>(8 * 8 * 3, 90), {}, ORIENTATION_TOPLEFT, {}};
    // The same page twice, which is unusual but not damaged: the job must go through and mention
    // the page it chose.
    writePicture(dir / "pages.tif", {page, page});
    struct Case {
        const char* picture;
        std::vector<std::string> extra;
        int exitCode;
        const char* message;
    } cases[] = {
        {"cut.jpg", {}, 1, "damaged JPEG picture (Premature end of JPEG file)"},
        {"whole.jpg", {"--raw-inks"}, 1, "--raw-inks prints CMYK pictures; this one is RGB"},
        {"pages.tif", {}, 0, "pages.tif has 2 pages; page 1 is printed"},
    };
    for (const Case& c : cases) {
        test::CommandResult r = print(dir / c.picture, "x.prn", c.extra);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.picture << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The limit of one line applies to refused jobs. A job that succeeds, like the one with
        // two pages, may print its summary as well.
        if (c.exitCode != 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

}  // namespace
}  // namespace vz
