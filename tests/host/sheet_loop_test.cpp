// A new medium profiled as a shop does it, through riphost: the profile sheet
// printed, "measured" on the virtual printer from the dots of its print stream,
// the measurements written as CGATS and compiled into a new profile, and a test
// colour printed with it lands where it was asked.
#include <gtest/gtest.h>

#include <fstream>

#include "colour/delta_e.h"
#include "host/device_stream_reader.h"
#include "picture_fixtures.h"
#include "platform/ini_file.h"
#include "profiles/builtin_swatch_inks.h"
#include "profiles/virtual_printer.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// The share of dots each plane prints over rectangles of dots (1 bit a dot).
class DotCounter final : public riphost::StreamHandler {
public:
    struct Area {
        int x0, y0, x1, y1;  // dots, the last ones excluded
    };
    explicit DotCounter(std::vector<Area> areas) : areas_(std::move(areas)), ink_(areas_.size()) {}
    void startRaster(const riphost::StreamGeometry& g) override { planes_ = g.planes; }
    void row(std::span<const std::vector<uint8_t>> planes) override {
        for (std::size_t a = 0; a < areas_.size(); ++a) {
            const Area& r = areas_[a];
            if (y_ < r.y0 || y_ >= r.y1) continue;
            for (std::size_t p = 0; p < planes.size() && p < 4; ++p)
                for (int x = r.x0; x < r.x1; ++x) {
                    const std::size_t byte = std::size_t(x / 8);
                    if (byte < planes[p].size() && (planes[p][byte] >> (7 - x % 8) & 1)) ink_[a][p] += 1.0;
                }
        }
        ++y_;
    }
    void cut(bool, int32_t, int32_t) override {}
    // Plane amounts 0..255 (K, C, M, Y) of area a.
    VirtualInkAmounts amounts(std::size_t a) const {
        const Area& r = areas_[a];
        const double dots = double(r.x1 - r.x0) * double(r.y1 - r.y0);
        VirtualInkAmounts out{};
        for (int p = 0; p < 4; ++p) out[std::size_t(p)] = uint8_t(std::lround(ink_[a][std::size_t(p)] / dots * 255.0));
        return out;
    }

private:
    std::vector<Area> areas_;
    std::vector<std::array<double, 4>> ink_;
    int planes_ = 0;
    int y_ = 0;
};

struct SheetLoop : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    test::CommandResult run(const std::filesystem::path& program, const std::vector<std::string>& args) {
        return test::runCommand(program, args, {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_CACHE_HOME=" + (dir / "cache").string()}, dir);
    }
    DotCounter count(const std::filesystem::path& stream, std::vector<DotCounter::Area> areas) {
        DotCounter counter(std::move(areas));
        std::ifstream in(stream, std::ios::binary);
        riphost::readDeviceStream(in, counter);
        return counter;
    }
};

TEST_F(SheetLoop, PrintMeasureCompileAndPrintWithTheNewProfile) {
    const VirtualPrinter printer(VirtualInkSet::Cmyk);
    // 1. The profile sheet at 720 dpi: the 100-pixel-per-inch picture at 7.2 dots a pixel.
    test::CommandResult sheet = run(bin / "riphost", {"--no-gui", "sheet", "profile", "--profile", "VEZEZU_SOL_CMYK_NORMAL",
                                                      "--out", (dir / "sheet.prn").string()});
    ASSERT_EQ(sheet.exitCode, 0) << sheet.err;
    std::vector<SwatchLine> swatches = builtinSwatchInks();
    std::vector<DotCounter::Area> areas;
    for (std::size_t k = 0; k < swatches.size(); ++k) {
        const int left = 4 + 44 * int(k % 18), top = 48 + 44 * int(k / 18);
        // The middle of each 36-pixel swatch, away from its edges.
        areas.push_back({int(std::ceil((left + 6) * 7.2)), int(std::ceil((top + 6) * 7.2)), int((left + 30) * 7.2), int((top + 30) * 7.2)});
    }
    const DotCounter dots = count(dir / "sheet.prn", areas);
    // 2. Measured: the colour of the dots each swatch printed.
    for (std::size_t k = 0; k < swatches.size(); ++k) {
        swatches[k].measured = printer.measure(dots.amounts(k));
        if (swatches[k].inks == SwatchInks{}) {
            EXPECT_EQ(dots.amounts(k), VirtualInkAmounts{}) << "paper swatch " << k;
        }
    }
    EXPECT_GT(dots.amounts(16)[0], 240) << "full black";
    EXPECT_NEAR(dots.amounts(19 + 8)[1], 0x8F, 12) << "cyan 8F";
    // 3. Written as an instrument's CGATS file and compiled into a new profile.
    std::ofstream(dir / "sheet.ti3") << formatCgatsTi3(VirtualInkSet::Cmyk, swatches);
    std::ifstream templ(std::filesystem::path(VZ_SOURCE_DIR) / "data/profiles/VEZEZU_SOL_CMYK_NORMAL.icc.in");
    std::ofstream(dir / "NEW_VINYL.icc") << templ.rdbuf();
    test::CommandResult compile = run(bin / "compile-profile", {(dir / "NEW_VINYL.icc").string(), "--import", (dir / "sheet.ti3").string()});
    ASSERT_EQ(compile.exitCode, 0) << compile.err;
    EXPECT_EQ(IniFile(dir / "NEW_VINYL.icc").readInteger("SWATCHES", "COUNT", 0), 334);
    // 4. A test colour as L*a*b*, printed with the new profile, absolute colorimetric.
    const Lab wanted{60.0, 20.0, -15.0};
    riphost::test::TiffPage page;
    page.width = page.height = 24;
    page.photometric = PHOTOMETRIC_CIELAB;
    for (int i = 0; i < page.width * page.height; ++i)
        page.pixels.insert(page.pixels.end(), {uint8_t(std::lround(wanted.l * 2.55)), uint8_t(int8_t(wanted.a)), uint8_t(int8_t(wanted.b))});
    riphost::test::writePicture(dir / "colour.tif", std::vector{page});
    test::CommandResult print = run(bin / "riphost", {"--no-gui", "print", (dir / "colour.tif").string(), "--profile",
                                                      (dir / "NEW_VINYL.icc").string(), "--intent", "absolute",
                                                      "--width", "1in", "--out", (dir / "colour.prn").string()});
    ASSERT_EQ(print.exitCode, 0) << print.err;
    const Lab printed = printer.measure(count(dir / "colour.prn", {{100, 100, 620, 620}}).amounts(0));
    EXPECT_LT(deltaE2000(printed, wanted), 2.0) << printed.l << " " << printed.a << " " << printed.b;
}

}  // namespace
}  // namespace vz
