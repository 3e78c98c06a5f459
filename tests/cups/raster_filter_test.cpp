// rastertovezezu run the way CUPS runs it, on raster files made here: the stream it
// writes, the settings it takes, and how it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include "cups_test_support.h"

namespace vz {
namespace {

using test::RasterPage;

// Smooth ramps with some texture, different in every channel.
uint16_t ramp(unsigned x, unsigned y, unsigned c, unsigned width, unsigned height) {
    // Channels 0 and 1 cover 0 to 255 with both ends: at width 300, x = 299 gives 299 * 255 / 299
    // = 255. Width and height must be at least 2, or the division is by zero. Later channels share
    // one diagonal texture that wraps at 256.
    unsigned v = c == 0 ? x * 255 / (width - 1) : c == 1 ? y * 255 / (height - 1) : (x * 3 + y * 5) % 256;
    // 257 repeats the byte in both halves, 0x12 becoming 0x1212, so writeRaster's shift by 8 gives
    // v back exactly for 8-bit pages.
    return uint16_t(v * 257);
}

RasterPage rampPage(unsigned width, unsigned height, unsigned bits = 8) {
    RasterPage p;
    p.width = width, p.height = height, p.bits = bits;
    // The size is captured by value because the page, and the function in it, outlive this call.
    p.pixel = [width, height](unsigned x, unsigned y, unsigned c) { return ramp(x, y, c, width, height); };
    return p;
}

struct RasterFilter : ::testing::Test {
    test::TempFolder dir;
    // The option as it stands in a job's option string; riphost is given the same profile by its
    // file name, with .icc.
    std::string profile = "ColorProfile=VEZEZU_SOL_CMYK_NORMAL";
};

TEST_F(RasterFilter, PrintsTheRasterAsRiphostPrintsTheSamePixels) {
    // 8 bits, and 16 bits that are the same colours give or take less than half a
    // step: the driver sees the nearest 8-bit value, so the stream is the same.
    RasterPage eight = rampPage(300, 200);
    RasterPage sixteen = rampPage(300, 200, 16);
    sixteen.pixel = [](unsigned x, unsigned y, unsigned c) {
        // One 8-bit step is 257, so 120 is less than half of it. The value 100 is 25700 and
        // becomes 25820 or 25580, both nearest to 100, while taking the high byte alone would turn
        // 25580 into 99.
        int v = ramp(x, y, c, 300, 200) + ((x + y) % 2 ? 120 : -120);
        // Without the clamp the cast would wrap: 0 - 120 would become 65416 and 65535 + 120 would
        // become 119.
        return uint16_t(std::clamp(v, 0, 65535));
    };
    test::writeRasterFile(dir / "8.ras", {eight});
    test::writeRasterFile(dir / "16.ras", {sixteen});
    test::CommandResult r = test::runFilter(dir, dir / "8.ras", profile, dir / "8.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // CUPS reads these lines from a filter's standard error: PAGE gives the page number and its
    // copies, INFO a status message.
    EXPECT_NE(r.err.find("PAGE: 1 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("INFO: Printing page 1"), std::string::npos) << r.err;
    r = test::runFilter(dir, dir / "16.ras", profile, dir / "16.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    test::RasterSize size = test::rasterToPng(dir / "8.ras", dir / "8.png");
    ASSERT_EQ(size.width, 300u);
    r = test::riphostPrint(dir, dir / "8.png", size, "VEZEZU_SOL_CMYK_NORMAL.icc", dir / "riphost.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> stream = test::readFileBytes(dir / "8.prn");
    EXPECT_EQ(stream, test::readFileBytes(dir / "riphost.prn"));
    EXPECT_EQ(stream, test::readFileBytes(dir / "16.prn"));
    r = test::preview(dir, dir / "8.prn");
    EXPECT_NE(r.out.find("300 x 200 dots at 720 dpi, 4 planes, 4 passes, 200 rows, 0 cut moves, complete"),
              std::string::npos) << r.out << r.err;

    // The driver's settings and its lookup-table cache went to the CUPS cache
    // folder; the home folder was never made.
    EXPECT_TRUE(std::filesystem::exists(dir / "cups-cache" / "vezezu-do" / "config" / "Kestrawyn" / "key.reg"));
    bool cached = false;
    // Only the start of the cache file's name is checked; rfind from position 0 can match nowhere
    // else.
    for (const auto& e : std::filesystem::directory_iterator(dir / "cups-cache" / "vezezu-do" / "cache" / "Kestrawyn"))
        cached |= e.path().filename().string().rfind("~KW#", 0) == 0;
    EXPECT_TRUE(cached);
    EXPECT_FALSE(std::filesystem::exists(dir / "home"));
}

TEST_F(RasterFilter, TheIntentOptionPrintsAsRiphostsIntent) {
    test::writeRasterFile(dir / "page.ras", {rampPage(160, 60)});
    test::CommandResult r = test::runFilter(dir, dir / "page.ras", profile, dir / "default.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = test::runFilter(dir, dir / "page.ras", profile + " Intent=Absolute", dir / "absolute.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    test::RasterSize size = test::rasterToPng(dir / "page.ras", dir / "page.png");
    r = test::riphostPrint(dir, dir / "page.png", size, "VEZEZU_SOL_CMYK_NORMAL.icc", dir / "riphost.prn",
                           {"--intent", "absolute"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> absolute = test::readFileBytes(dir / "absolute.prn");
    EXPECT_EQ(absolute, test::readFileBytes(dir / "riphost.prn"));
    // Without this the test would also pass if both programs ignored the intent.
    EXPECT_NE(absolute, test::readFileBytes(dir / "default.prn"));
}

TEST_F(RasterFilter, EveryPagePrintsAsAJobOfItsOwnInTurn) {
    // The pages differ in width and height, so the second cannot pass with the size of the first.
    RasterPage first = rampPage(120, 40), second = rampPage(64, 90);
    test::writeRasterFile(dir / "1.ras", {first});
    test::writeRasterFile(dir / "both.ras", {first, second});
    test::CommandResult r = test::runFilter(dir, dir / "1.ras", profile, dir / "1.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = test::runFilter(dir, dir / "both.ras", profile, dir / "both.prn");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("PAGE: 1 1"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("PAGE: 2 1"), std::string::npos) << r.err;
    // The first page's job is the one-page job; the second follows it whole, at its
    // own size (its dots differ: the halftone noise runs on from the first page).
    std::vector<uint8_t> one = test::readFileBytes(dir / "1.prn"), both = test::readFileBytes(dir / "both.prn");
    // Must hold before the comparison below, which reads as many bytes from both as one has.
    ASSERT_GT(both.size(), one.size());
    EXPECT_TRUE(std::equal(one.begin(), one.end(), both.begin()));
    // What follows the first job's bytes must be readable as a stream by itself.
    test::writeFileBytes(dir / "2.prn", std::vector<uint8_t>(both.begin() + std::ptrdiff_t(one.size()), both.end()));
    r = test::preview(dir, dir / "2.prn");
    EXPECT_NE(r.out.find("64 x 90 dots at 720 dpi, 4 planes, 4 passes, 90 rows, 0 cut moves, complete"),
              std::string::npos) << r.out << r.err;
}

TEST_F(RasterFilter, OptionsItCannotUseEndTheJobWithAnErrorLine) {
    test::writeRasterFile(dir / "page.ras", {rampPage(40, 20)});
    RasterPage cmyk = rampPage(40, 20);
    // The space alone makes this a four-channel page, since channels() is worked out from it; ramp
    // gives channel 3 the texture of channel 2.
    cmyk.space = CUPS_CSPACE_CMYK;
    test::writeRasterFile(dir / "cmyk.ras", {cmyk});
    // 31181 * 25.4 / 720 is 1100 mm. Two rows are the fewest that ramp allows.
    RasterPage wide = rampPage(31181, 2);  // 1100 mm at 720 dpi
    test::writeRasterFile(dir / "wide.ras", {wide});
    test::writeFileBytes(dir / "text.ras", {'h', 'e', 'l', 'l', 'o'});
    struct Case {
        const char* options;
        const char* raster;
        const char* message;
    } cases[] = {
        {"ColorProfile=NO_SUCH_PROFILE", "page.ras", "unknown profile \"NO_SUCH_PROFILE\""},
        {"ColorProfile=../Profiles/VEZEZU_SOL_CMYK_NORMAL", "page.ras", "named without a folder"},
        {"InkSet=Rainbow", "page.ras", "unknown ink set \"Rainbow\""},
        {"Screen=wobble", "page.ras", "unknown screen \"wobble\""},
        {"Passes=3", "page.ras", "unknown passes \"3\""},
        {"Intent=Vivid", "page.ras", "unknown rendering intent \"Vivid\""},
        {"ColorProfile=VEZEZU_SOL_CMYK_NORMAL InkSet=CMYK_OrGr", "page.ras", "different Ink Set"},
        {"Carriage=54in", "page.ras", "unknown carriage"},
        {"", "cmyk.ras", "colour space 6 is not RGB or grey"},
        {"", "text.ras", "not a CUPS raster"},
        {"Carriage=42in", "wide.ras", "the page is 1100 mm wide but the media is 1066 mm"},
        {"MediaSupply=Sheet MediaWidth=914mm", "wide.ras", "the page is 1100 mm wide but the media is 914 mm"},
    };
    for (const Case& c : cases) {
        test::CommandResult r = test::runFilter(dir, dir / c.raster, c.options, dir / "out.prn");
        EXPECT_EQ(r.exitCode, 1) << c.options << " " << c.raster << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("ERROR: ") ), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.options << "\n" << r.err;
        // The refusal has to come before the first byte of output, not after a started job.
        EXPECT_TRUE(test::readFileBytes(dir / "out.prn").empty()) << c.options;
    }
    // The wide page fits the 52-inch carriage, and a sheet as wide as the page.
    for (const char* options : {"Carriage=52in", "MediaSupply=Sheet"}) {
        test::CommandResult r = test::runFilter(dir, dir / "wide.ras", options, dir / "out.prn");
        EXPECT_EQ(r.exitCode, 0) << options << r.err;
    }
}

TEST_F(RasterFilter, AStreamThatCannotBeWrittenFailsTheJob) {
    test::writeRasterFile(dir / "page.ras", {rampPage(400, 300)});
    // Writes to /dev/full fail with "no space left". The shell is needed for the redirection, and
    // exec puts the filter in its place, so the exit code is the filter's. The first argument
    // after the script becomes $0, the program; the profile and the raster are $1 and $2.
    test::CommandResult r = test::runCommand(
        "/bin/sh", {"-c", "exec \"$0\" 9 user title 1 \"$1\" \"$2\" > /dev/full",
                    (test::buildBin() / "rastertovezezu").string(), profile, (dir / "page.ras").string()},
        test::filterEnvironment(dir), dir);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("ERROR: the device stream could not be written: No space left on device"), std::string::npos)
        << r.err;
}

TEST_F(RasterFilter, ACancelledJobEndsItsStreamWithTheFooter) {
    // A write to the closed pipe then returns an error instead of ending the test program. The
    // setting holds for the whole process, and the spawned filter inherits it.
    std::signal(SIGPIPE, SIG_IGN);  // the filter stops reading once it is cancelled
    // The raster arrives through a pipe, as from the rasteriser; CUPS cancels the
    // job with SIGTERM halfway down the page.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    std::filesystem::path out = dir / "cancelled.prn";
    // The close-on-exec flag does not pass to the copy made on descriptor 1, so the filter keeps
    // only that copy of outFd.
    int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    std::filesystem::path log = dir / "filter.log";
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // If the filter kept a writing end of its own input open, it would not see the end of the file
    // when the test closes its end.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    std::string program = (test::buildBin() / "rastertovezezu").string();
    // No file name follows the options, so the raster is read from standard input.
    std::vector<std::string> args{program, "8", "user", "title", "1", profile};
    std::vector<std::string> env = test::filterEnvironment(dir);
    // The filter's settings stand before the inherited ones, so a lookup that takes the first
    // match finds them.
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> argv, envp;
    // The pointers lead into args and env, so neither may change from here until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    // The filter has its own descriptors by now. The test gives up its reading end next, so that a
    // write fails once the filter is gone instead of blocking on a full pipe.
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(outFd);

    const unsigned height = 400;
    // The callback runs inside writeRaster, so no further row is sent while it waits: the raster
    // stands still after row 200 of 400.
    test::writeRaster(input[1], {rampPage(200, height)}, [&](unsigned rows) {
        if (rows != height / 2) return;
        // Wait until the filter prints rows (its table is built, its first band sent).
        for (int i = 0; i < 600; ++i) {
            // The filter is still adding to its log, so each of up to 600 tries, 50 ms apart,
            // reads it again. When they run out, the signal is sent all the same.
            std::vector<uint8_t> said = test::readFileBytes(log);
            if (std::string(said.begin(), said.end()).find("job-media-progress") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(pid, SIGTERM);
        // Gives the filter time to act on the signal before the other 200 rows are offered.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    ::close(input[1]);
    // Comes after the pipe is closed, since a filter still waiting for input would keep waitpid
    // from returning.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An unhandled SIGTERM would kill the filter, and WIFEXITED would be false; WTERMSIG has a
    // meaning only in that case.
    ASSERT_TRUE(WIFEXITED(status)) << "the filter died of signal " << WTERMSIG(status);
    // A cancelled job is not a failed one, so the filter must report success.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<uint8_t> said = test::readFileBytes(log);
    EXPECT_NE(std::string(said.begin(), said.end()).find("INFO: Job cancelled"), std::string::npos);
    std::vector<uint8_t> stream = test::readFileBytes(out);
    EXPECT_TRUE(test::endsWithFooter(stream));
    test::CommandResult r = test::preview(dir, out);
    EXPECT_NE(r.out.find("complete"), std::string::npos) << r.out << r.err;
    // The stream must be whole but short. With all 400 rows in it, the signal would have had no
    // effect on the page, and the footer would prove nothing about cancelling.
    EXPECT_EQ(r.out.find(std::to_string(height) + " rows"), std::string::npos) << "every row printed: " << r.out;
}

}  // namespace
}  // namespace vz
