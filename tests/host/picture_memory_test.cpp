// riphost's memory while it prints a picture stays within its budget however
// large the picture or however much its small file claims: the peak of the
// child process is measured against that of a tiny picture printed the same way.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "host/picture_fixtures.h"
#include "support/run_command.h"

namespace vz {
namespace {

// An uncompressed RGB TIFF of one strip, 300 dpi, whose pixels (all zero) are a
// hole in the file: a metre square is 418 MB of picture and no disk.
void writeSparseTiff(const std::filesystem::path& file, uint32_t side) {
    std::vector<uint8_t> head(4096, 0);
    auto u16 = [&](std::size_t at, uint32_t v) { head[at] = uint8_t(v), head[at + 1] = uint8_t(v >> 8); };
    auto u32 = [&](std::size_t at, uint32_t v) { u16(at, v & 0xFFFF), u16(at + 2, v >> 16); };
    head[0] = head[1] = 'I';
    u16(2, 42);
    u32(4, 8);
    const uint32_t entries[][4] = {  // tag, type (3 SHORT, 4 LONG, 5 RATIONAL), count, value or offset
        {256, 4, 1, side}, {257, 4, 1, side}, {258, 3, 3, 160}, {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, 4096},
        {277, 3, 1, 3}, {278, 4, 1, side}, {279, 4, 1, side * side * 3}, {282, 5, 1, 168}, {283, 5, 1, 176}, {296, 3, 1, 2}};
    u16(8, 12);
    for (std::size_t i = 0; i < 12; ++i) {
        const std::size_t at = 10 + 12 * i;
        u16(at, entries[i][0]), u16(at + 2, entries[i][1]), u32(at + 4, entries[i][2]);
        if (entries[i][1] == 3 && entries[i][2] == 1) u16(at + 8, entries[i][3]);
        else u32(at + 8, entries[i][3]);
    }
    u16(160, 8), u16(162, 8), u16(164, 8);
    u32(168, 300), u32(172, 1), u32(176, 300), u32(180, 1);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    }
    std::filesystem::resize_file(file, 4096 + uint64_t(side) * side * 3);
}

struct PictureMemory : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";

    struct Run {
        test::CommandResult result;
        long peakMiB = 0;
    };
    // riphost run from a child of this process, so that the peak of its children
    // is riphost's alone.
    Run print(const std::vector<std::string>& args) {
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            test::CommandResult r = test::runCommand(
                bin / "riphost", args,
                {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_CACHE_HOME=" + (dir / "cache").string(),
                 "VEZEZU_DO_HEADLESS=1"},
                dir);
            rusage usage{};
            ::getrusage(RUSAGE_CHILDREN, &usage);
            const long values[2] = {r.exitCode, usage.ru_maxrss};
            const bool sent = ::write(pipe[1], values, sizeof values) == ssize_t(sizeof values);
            ::_exit(sent ? 0 : 1);
        }
        ::close(pipe[1]);
        long values[2] = {-1, 0};
        const bool got = ::read(pipe[0], values, sizeof values) == ssize_t(sizeof values);
        ::close(pipe[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(got);
        Run run;
        run.result.exitCode = int(values[0]);
        const std::vector<uint8_t> err = test::readFileBytes(dir / "stderr.txt");
        run.result.err.assign(err.begin(), err.end());
        run.peakMiB = values[1] / 1024;
        return run;
    }
};

TEST_F(PictureMemory, APeakAsFlatForAMetreSquareTiffAsForATinyOneAndHostilePicturesRefused) {
    writeSparseTiff(dir / "tiny.tif", 16);
    writeSparseTiff(dir / "metre.tif", 11811);
    riphost::test::writeTallTileTiff(dir / "tall_tile.tif");
    riphost::test::jpegBytes(dir / "claims.jpg", true, 40000, 40000);
    const std::string out = (dir / "x.prn").string();
    // Printed 10 mm wide: every row of the picture is read, few are printed.
    const Run tiny = print({"print", (dir / "tiny.tif").string(), "--width", "10mm", "--out", out});
    ASSERT_EQ(tiny.result.exitCode, 0) << tiny.result.err;
    const Run metre = print({"print", (dir / "metre.tif").string(), "--width", "10mm", "--out", out});
    ASSERT_EQ(metre.result.exitCode, 0) << metre.result.err;
    EXPECT_LT(metre.peakMiB - tiny.peakMiB, 40) << "tiny " << tiny.peakMiB << " MiB, 1 m " << metre.peakMiB << " MiB";
    {
        // A small JPEG behind a thousand EXIF markers of 64 KB each: only the first is kept.
        std::vector<uint8_t> jpeg = riphost::test::jpegBytes(dir / "small.jpg", false);
        std::vector<uint8_t> marker{0xFF, 0xE1, 0xFF, 0xFF, 'E', 'x', 'i', 'f', 0, 0};
        marker.resize(2 + 0xFFFF, 0);
        std::ofstream file(dir / "markers.jpg", std::ios::binary);
        file.write(reinterpret_cast<const char*>(jpeg.data()), 2);
        for (int i = 0; i < 1000; ++i) file.write(reinterpret_cast<const char*>(marker.data()), std::streamsize(marker.size()));
        file.write(reinterpret_cast<const char*>(jpeg.data() + 2), std::streamsize(jpeg.size() - 2));
    }
    const Run markers = print({"print", (dir / "markers.jpg").string(), "--width", "10mm", "--out", out});
    ASSERT_EQ(markers.result.exitCode, 0) << markers.result.err;
    EXPECT_LT(markers.peakMiB - tiny.peakMiB, 40) << "a JPEG of many markers: " << markers.peakMiB << " MiB";
    struct Case {
        const char* file;
        const char* message;
    } hostile[] = {
        {"tall_tile.tif", "a row of 9984 x 65536 tiles needs 3744 MiB of memory at once"},
        {"claims.jpg", "a progressive JPEG is decoded whole"},
    };
    for (const Case& c : hostile) {
        const Run r = print({"print", (dir / c.file).string(), "--width", "10mm", "--out", out});
        EXPECT_EQ(r.result.exitCode, 1) << c.file;
        EXPECT_NE(r.result.err.find(c.message), std::string::npos) << r.result.err;
        EXPECT_LT(r.peakMiB - tiny.peakMiB, 40) << c.file << ": " << r.peakMiB << " MiB";
    }
    // --memory sets the budget.
    const Run more = print({"print", (dir / "tall_tile.tif").string(), "--memory", "1024", "--width", "10mm", "--out", out});
    EXPECT_NE(more.result.err.find("more than the 1024 MiB allowed for reading a picture (--memory)"), std::string::npos)
        << more.result.err;
}

}  // namespace
}  // namespace vz
