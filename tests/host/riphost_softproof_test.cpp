// riphost softproof and gma-data as a user runs them: the soft proof of a row of
// patches against the same picture printed, its dots decoded and measured on the
// virtual printer the profile was made on, on both printers; the chart; the
// commands' mistakes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <sstream>

#include "colour/delta_e.h"
#include "host/device_stream_reader.h"
#include "host/image_reader.h"
#include "host/picture_fixtures.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Ink of each plane over the middle of each of `cells` patches across the print.
struct PatchInks final : riphost::StreamHandler {
    int cells, planes = 0, width = 0, rows = 0;
    // Indexed by row, plane and byte; a byte holds eight dots.
    std::vector<std::vector<std::vector<uint8_t>>> kept;
    explicit PatchInks(int n) : cells(n) {}
    // The geometry counts two more dots and rows than are printed; taking them off gives the
    // printed size, which is then divided into patches.
    void startRaster(const riphost::StreamGeometry& g) override {
        planes = g.planes, width = g.rasterWidth - 2, rows = g.rasterHeight - 2;
    }
    // The span does not own its planes, so the bytes are copied to outlast the call.
    void row(std::span<const std::vector<uint8_t>> p) override { kept.emplace_back(p.begin(), p.end()); }
    void cut(bool, int32_t, int32_t) override {}
    // Plane p's share of dots in patch c, 0..1.
    double at(int c, int p) const {
        double dots = 0, area = 0;
        // The middle three fifths of the patch, leaving a fifth on either side so that dots near a
        // border do not count. With width 3600 and 12 cells a patch is 300 dots wide: patch 0
        // gives 60 to 240, patch 1 gives 360 to 540.
        const int x0 = width * (5 * c + 1) / (5 * cells), x1 = width * (5 * c + 4) / (5 * cells);
        // Rows are cut the same way, and the second limit keeps the index inside kept when the
        // stream brought fewer rows than it announced.
        for (std::size_t y = std::size_t(rows) / 5; y < std::size_t(rows) * 4 / 5 && y < kept.size(); ++y) {
            const std::vector<uint8_t>& bytes = kept[y][std::size_t(p)];
            for (int x = x0; x < x1; ++x) {
                area += 1;
                // The leftmost dot is the highest bit: x = 10 is byte 1, shifted by 7 - 2 = 5. A
                // row shorter than the width counts as blank past its end.
                if (std::size_t(x / 8) < bytes.size() && (bytes[std::size_t(x / 8)] >> (7 - x % 8) & 1)) dots += 1;
            }
        }
        return dots / area;
    }
};

// What the proof's pixel shows on the default monitor (sRGB's primaries, gamma
// 2.2, its white), as CIE L*a*b* under D50 (Bradford).
Lab shownOnMonitor(const std::array<uint8_t, 3>& rgb) {
    double l[3];
    // A plain power of 2.2, without the straight piece near black that the sRGB curve has.
    for (int c = 0; c < 3; ++c) l[c] = std::pow(rgb[std::size_t(c)] / 255.0, 2.2);
    // Linear light to XYZ; the factors of Y sum to 1, so white has Y = 1.
    const double X = 0.4124 * l[0] + 0.3576 * l[1] + 0.1805 * l[2], Y = 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2],
                 Z = 0.0193 * l[0] + 0.1192 * l[1] + 0.9505 * l[2];
    // White as a check: X 0.9505, Y 1, Z 1.0890 becomes about 0.964, 1.000, 0.825, close to the
    // white divided out below, so it comes out near L* 100, a* 0, b* 0.
    const double x = 1.0478112 * X + 0.0228866 * Y - 0.0501270 * Z, y = 0.0295424 * X + 0.9904844 * Y - 0.0170491 * Z,
                 z = -0.0092345 * X + 0.0150436 * Y + 0.7521316 * Z;
    // The two branches meet at t = 216/24389: the cube root is 6/29, and the line gives (8 + 16) /
    // 116 = 6/29.
    auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
    const double fx = f(x / 0.9642), fy = f(y), fz = f(z / 0.8249);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

struct RiphostSoftProof : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    // Initialised from dir, so it has to stay declared after it.
    std::vector<std::string> env{"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (dir / "cache").string(), "VEZEZU_DO_HEADLESS=1"};
    test::CommandResult run(std::vector<std::string> args) { return test::runCommand(bin / "riphost", args, env, dir); }

    // The proof's pixel in the middle of each of `cells` patches.
    std::vector<std::array<uint8_t, 3>> proofColours(const std::filesystem::path& png, int cells) {
        std::unique_ptr<riphost::ImageReader> r = riphost::openImage(png);
        const int w = r->info().width, h = r->info().height;
        std::vector<uint8_t> row(std::size_t(w) * 3);
        // The buffer is overwritten row by row; stopping after h / 2 leaves the middle one in it.
        for (int y = 0; y <= h / 2; ++y) r->readRow(row);
        std::vector<std::array<uint8_t, 3>> out;
        for (int c = 0; c < cells; ++c) {
            // Centre of patch c: at w = 240 and 12 cells, patch 0 is read at 10 and patch 1 at 240
            // * 3 / 24 = 30.
            const std::size_t x = std::size_t(w * (2 * c + 1) / (2 * cells));
            out.push_back({row[3 * x], row[3 * x + 1], row[3 * x + 2]});
        }
        return out;
    }
};

const std::vector<std::array<uint8_t, 3>> kPatches{
    {128, 128, 128}, {200, 200, 200}, {50, 50, 50},  {230, 180, 150}, {110, 160, 220}, {220, 40, 40},
    {60, 160, 70},   {40, 50, 120},   {240, 220, 60}, {255, 0, 0},     {0, 255, 255},   {250, 250, 250}};

TEST_F(RiphostSoftProof, TheProofShowsWhatThePrintMeasuresOnBothPrinters) {
    const std::filesystem::path build = bin.parent_path();
    struct Case {
        std::filesystem::path profile;
        const char* printer;
    } cases[] = {{bin / "Profiles" / "VEZEZU_SOL_CMYK_NORMAL.icc", "standard"},
                 {build / "alternate-printer" / "ALTERNATE_CMYK.icc", "alternate"}};
    const int n = int(kPatches.size());
    riphost::test::PngPicture picture{n * 20, 20, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}, {}, {}};
    // Patches stand side by side, 20 pixels square, so the same line of 240 pixels is written 20
    // times.
    for (int y = 0; y < 20; ++y)
        for (const auto& c : kPatches)
            for (int x = 0; x < 20; ++x) picture.pixels.insert(picture.pixels.end(), c.begin(), c.end());
    riphost::test::writePicture(dir / "patches.png", picture);

    for (const Case& c : cases) {
        // A skip leaves the test at once, so the second printer is not tried when the first
        // profile is absent.
        if (!std::filesystem::exists(c.profile)) GTEST_SKIP() << "the sample profiles are not built";
        SCOPED_TRACE(c.printer);
        test::CommandResult proof =
            run({"softproof", (dir / "patches.png").string(), "--profile", c.profile.string(), "-o", (dir / "proof.png").string()});
        ASSERT_EQ(proof.exitCode, 0) << proof.err;
        // 240 pixels across 240 mm make a patch 20 mm wide, about 283 dots at 360 dpi, to average
        // over.
        test::CommandResult printed = run({"print", (dir / "patches.png").string(), "--profile", c.profile.string(),
                                           "--width", "240mm", "--dpi", "360", "--out", (dir / "patches.prn").string()});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        PatchInks inks(n);
        std::ifstream stream(dir / "patches.prn", std::ios::binary);
        riphost::readDeviceStream(stream, inks);
        // The loop below reads planes 0 to 3 of the kept rows, which fewer planes would put out of
        // range.
        ASSERT_EQ(inks.planes, 4);

        const std::vector<std::array<uint8_t, 3>> shown = proofColours(dir / "proof.png", n);
        double sum = 0, worst = 0;
        for (int p = 0; p < n; ++p) {
            std::string amounts;
            for (int k = 0; k < 4; ++k) {
                if (k > 0) amounts += ',';
                // Dot share to the 0..255 scale the measuring tool is given: half covered is
                // 127.5, rounded to 128.
                amounts += std::to_string(std::lround(inks.at(p, k) * 255));
            }
            test::CommandResult m = test::runCommand(bin / "vz-virtual-printer",
                                                     {"--ink-set", "CMYK", "--printer", c.printer, "--lab", amounts}, env, dir);
            ASSERT_EQ(m.exitCode, 0) << m.err;
            Lab measured;
            std::istringstream(m.out) >> measured.l >> measured.a >> measured.b;
            const double d = deltaE2000(shownOnMonitor(shown[std::size_t(p)]), measured);
            sum += d;
            worst = std::max(worst, d);
            std::printf("%s patch %d: proof %d,%d,%d printed L %.1f a %.1f b %.1f  dE2000 %.2f\n", c.printer, p,
                        shown[std::size_t(p)][0], shown[std::size_t(p)][1], shown[std::size_t(p)][2], measured.l,
                        measured.a, measured.b, d);
        }
        std::printf("%s printer: mean dE2000 %.2f, largest %.2f\n", c.printer, sum / n, worst);
        // The limit is on the mean; the largest difference is printed for information and does not
        // fail the test.
        EXPECT_LE(sum / n, 2.0);
    }
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST_F(RiphostSoftProof, ChartAndProofAsAHostGetsThemAndTheCommandsMistakes) {
    const std::string profile = (bin / "Profiles" / "VEZEZU_SOL_CMYK_NORMAL.icc").string();
    if (!std::filesystem::exists(profile)) GTEST_SKIP() << "the sample profiles are not built";
    riphost::test::PngPicture picture{500, 250, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(500 * 250 * 3, 90), {}, {}, {}, {}};
    riphost::test::writePicture(dir / "wide.png", picture);
    auto size = [](const std::filesystem::path& png) {
        std::unique_ptr<riphost::ImageReader> r = riphost::openImage(png);
        return std::pair(r->info().width, r->info().height);
    };
    ASSERT_EQ(run({"gma-data", "1", "--profile", profile, "-o", (dir / "chart.png").string()}).exitCode, 0);
    EXPECT_EQ(size(dir / "chart.png"), std::pair(400, 400));
    // Same output name as above, so the new size also shows that the earlier chart was replaced.
    ASSERT_EQ(run({"gma-data", "1", "--profile", profile, "--width", "300", "--height", "200", "-o",
                   (dir / "chart.png").string()}).exitCode, 0);
    EXPECT_EQ(size(dir / "chart.png"), std::pair(300, 200));
    ASSERT_EQ(run({"gma-data", "2", "--profile", profile, "--image", (dir / "wide.png").string(), "-o",
                   (dir / "proof.png").string()}).exitCode, 0);
    // 320 / 500 = 0.64 and 250 * 0.64 = 160: the longer side sets the scale and the shape is kept.
    EXPECT_EQ(size(dir / "proof.png"), std::pair(320, 160));  // stored fitted into 320 x 320
    ASSERT_EQ(run({"softproof", (dir / "wide.png").string(), "--profile", profile, "--intent", "relative", "-o",
                   (dir / "relative.png").string()}).exitCode, 0);
    EXPECT_EQ(size(dir / "relative.png"), std::pair(320, 160));

    test::CommandResult noImage = run({"gma-data", "2", "--profile", profile, "-o", (dir / "x.png").string()});
    EXPECT_EQ(noImage.exitCode, 1);
    EXPECT_NE(noImage.err.find("give --image"), std::string::npos) << noImage.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
    // Naming no output ends with 2, a missing --image with 1, so a script can tell the two apart.
    test::CommandResult nowhere = run({"softproof", (dir / "wide.png").string(), "--profile", profile});
    EXPECT_EQ(nowhere.exitCode, 2);
    EXPECT_NE(nowhere.err.find("-o or --window"), std::string::npos) << nowhere.err;
    EXPECT_EQ(run({"gma-data", "3", "-o", (dir / "x.png").string()}).exitCode, 2);
    // Without a display the window changes nothing and says so, as a failure.
    test::CommandResult window = run({"softproof", (dir / "wide.png").string(), "--profile", profile, "--window"});
    EXPECT_EQ(window.exitCode, 1) << window.err;
    EXPECT_NE(window.err.find("no display"), std::string::npos) << window.err;
    EXPECT_NE(window.err.find("nothing changed"), std::string::npos) << window.err;
}

}  // namespace
}  // namespace vz
