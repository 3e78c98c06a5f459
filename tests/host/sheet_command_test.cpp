// riphost sheet as a user runs it: each kind prints a stream of its own size,
// the part-1 sheet leaves its data file, the ink mixture is text, and mistakes
// are one line.
#include <gtest/gtest.h>

#include <fstream>

#include "host/device_stream_reader.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Runs the riphost program as a separate process and judges it by its exit code, its output and
// the files it leaves. The commands of one test share settings and cache through two environment
// variables that point into the fixture's temporary folder, so a value stored by "set" reaches the
// later sheet runs but not the other test. A printed stream is read back through a handler that
// ignores its rows, because only the summary returned by the reader is compared.
struct NullHandler final : riphost::StreamHandler {
    void startRaster(const riphost::StreamGeometry&) override {}
    void row(std::span<const std::vector<uint8_t>>) override {}
    void cut(bool, int32_t, int32_t) override {}
};

struct SheetCommand : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    test::CommandResult run(const std::vector<std::string>& args) {
        return test::runCommand(bin / "riphost", args,
                                {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_CACHE_HOME=" + (dir / "cache").string()}, dir);
    }
};

TEST_F(SheetCommand, EachSheetPrintsAtItsSize) {
    // Both resolutions must be stored before the first sheet is printed, since the sizes in the
    // table are in pixels and the stream reports dots.
    ASSERT_EQ(run({"set", "resolution-x", "100"}).exitCode, 0);  // one dot a pixel of the sheets
    ASSERT_EQ(run({"set", "resolution-y", "100"}).exitCode, 0);
    const struct {
        std::vector<std::string> args;
        int width, height;
    } cases[] = {
        {{"ramps"}, 709, 960}, {{"patches"}, 667, 1080}, {{"patches", "--grid", "6"}, 793, 1080},
        {{"patches", "--grid", "4"}, 709, 1080}, {{"combinations"}, 709, 115}, {{"test-page"}, 237, 192},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--no-gui", "sheet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--out", (dir / "sheet.prn").string()});
        test::CommandResult r = run(args);
        // The cases share one output file, so a failed run must stop the test here or the stream
        // of the case before it would be measured.
        ASSERT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
        std::ifstream in(dir / "sheet.prn", std::ios::binary);
        NullHandler handler;
        riphost::StreamSummary s = riphost::readDeviceStream(in, handler);
        // The raster is two dots larger than the sheet in each direction: ramps, 709 by 960, comes
        // as 711 by 962.
        EXPECT_EQ(s.geometry.rasterWidth - 2, c.width) << c.args.back();
        EXPECT_EQ(s.geometry.rasterHeight - 2, c.height) << c.args.back();
        EXPECT_TRUE(s.footer);
    }
    // Counted after all six sheets, so exactly one matching file may remain from the whole series;
    // rfind with position 0 tests for a prefix.
    int dataFiles = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir / "cache" / "Kestrawyn"))
        dataFiles += e.path().filename().string().rfind("VEZEZU_SOL", 0) == 0 && e.path().extension() == ".tmp";
    EXPECT_EQ(dataFiles, 1);
}

TEST_F(SheetCommand, InkMixtureAndMistakes) {
    // The five numbers are one argument, spaces included, and the first three come back as C, M
    // and Y.
    test::CommandResult mix = run({"--no-gui", "sheet", "ink-mix", "10 20 30 0 0"});
    ASSERT_EQ(mix.exitCode, 0) << mix.err;
    EXPECT_EQ(mix.out, "10,20,30 [0] \n\nC: 10\nM: 20\nY: 30\nK: 0\n\nO: 0\nG: 0\nR: 0\nB: 0\n");
    test::CommandResult unknown = run({"--no-gui", "sheet", "poster", "--out", (dir / "x.prn").string()});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("unknown sheet \"poster\""), std::string::npos) << unknown.err;
    test::CommandResult grid = run({"--no-gui", "sheet", "patches", "--grid", "7", "--out", (dir / "x.prn").string()});
    EXPECT_EQ(grid.exitCode, 1);
    EXPECT_NE(grid.err.find("grids of 4, 5 or 6"), std::string::npos) << grid.err;
    // Both refused print commands name this file, so one check shows that neither left any output.
    EXPECT_FALSE(std::filesystem::exists(dir / "x.prn"));
    test::CommandResult badCode = run({"--no-gui", "sheet", "ink-mix", "a b c d e"});
    EXPECT_EQ(badCode.exitCode, 1);
    EXPECT_NE(badCode.err.find("not a whole number"), std::string::npos) << badCode.err;
}

}  // namespace
}  // namespace vz
