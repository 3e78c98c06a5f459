/*
 * Runs riphost as a child process and checks what it leaves behind: the exit code, its messages,
 * and the print stream read back from the file or the test queue. The runs of one test share its
 * temporary folder, so settings, a lookup table or an output made by one run shape the next, and
 * the order of the runs matters. The tests compare a file with what a queue receives, interrupt a
 * long print, try to overwrite foreign files, and follow cut contours from an SVG into plotter
 * moves. The parts that need a print queue skip themselves when the environment names none.
 */
#include <sys/stat.h>

#include <csignal>

#include <gtest/gtest.h>

#include "host/device_stream_reader.h"
#include "host/stream_preview.h"
#include "support/cups_queue.h"
#include "support/process_watch.h"
#include "support/run_command.h"

namespace vz {
namespace {

// GoogleTest builds a new fixture for each test, so settings and cache start empty every time, and
// a test that needs a lookup table ready must print once first.
struct RiphostPrint : ::testing::Test {
    test::TempFolder dir;
    // The variable is tested before use because a path cannot be built from a null pointer. The
    // fallback "bin" is relative, so it depends on the folder the tests are started from.
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    // Members are initialised in the order they are declared, so this has to stay below bin.
    std::string picture = (bin / "Images" / "vezezu_test_picture.png").string();

    // The callback receives the process id of the running riphost, which lets a test signal it in
    // mid-job. Settings persist between calls through the config folder inside dir.
    test::CommandResult run(const std::vector<std::string>& args, const std::function<void(pid_t)>& during = {}) {
        return test::runCommand(bin / "riphost", args,
                                {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (dir / "cache").string(), "VEZEZU_DO_HEADLESS=1"},
                                dir, during);
    }
    // Parses the whole stream with a handler that ignores rows and cuts, since the tests need just
    // the summary: geometry, row count and whether the footer was found.
    riphost::StreamSummary read(const std::filesystem::path& file) {
        struct Count final : riphost::StreamHandler {
            void startRaster(const riphost::StreamGeometry&) override {}
            void row(std::span<const std::vector<uint8_t>>) override {}
            void cut(bool, int32_t, int32_t) override {}
        } count;
        std::ifstream in(file, std::ios::binary);
        return riphost::readDeviceStream(in, count);
    }
};

TEST_F(RiphostPrint, APictureToAFileAndToAQueueGiveTheSameBytes) {
    std::string file = (dir / "job.prn").string();
    test::CommandResult r = run({"print", picture, "--width", "60mm", "--out", file});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    riphost::StreamSummary s = read(file);
    // The raster is two dots wider than the picture, hence the subtraction: 60 / 25.4 * 720 =
    // 1700.8, rounded to 1701. The height works out the same way, 40 / 25.4 * 720 = 1133.9, giving
    // 1134 rows.
    EXPECT_EQ(s.geometry.rasterWidth - 2, 1701);  // 60 mm at 720 dpi
    EXPECT_EQ(s.rows, 1134);                      // 40 mm: the picture's 3:2
    EXPECT_TRUE(s.footer);
    EXPECT_NE(r.err.find("1134 of 1134 rows"), std::string::npos) << r.err;

    // The second job with the same settings takes its table from the cache.
    int cached = 0;
    // rfind with position 0 matches at the start of the name alone, so this adds 1 for each entry
    // with that prefix. A missing cache folder makes the iterator throw, which fails the test.
    for (const auto& e : std::filesystem::directory_iterator(dir / "cache" / "Kestrawyn"))
        cached += e.path().filename().string().rfind("~KW#", 0) == 0;
    EXPECT_EQ(cached, 1);

    const char* server = std::getenv("CUPS_SERVER");
    const char* queueOut = std::getenv("VZ_CUPS_OUT");
    // The skip returns from the test here, after the file half has been checked, so that half runs
    // on machines without a scheduler too.
    if (server == nullptr || queueOut == nullptr) GTEST_SKIP() << "no private CUPS scheduler (scripts/test.sh starts one)";
    // The lock object lives to the end of the test, so it spans the removal, the job and the wait.
    // The old output goes first, or the bytes of an earlier job could be taken for this one.
    test::CupsQueueLock queue(queueOut);
    std::filesystem::remove(queueOut);
    r = run({"print", picture, "--width", "60mm", "--queue", "test"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<uint8_t> arrived = test::awaitQueueOutput(queueOut);
    ASSERT_FALSE(arrived.empty()) << "the job did not arrive";
    EXPECT_EQ(arrived, test::readFileBytes(file));
}

TEST_F(RiphostPrint, SpoolSendsAPrintFileUnchanged) {
    const char* queueOut = std::getenv("VZ_CUPS_OUT");
    if (std::getenv("CUPS_SERVER") == nullptr || queueOut == nullptr)
        GTEST_SKIP() << "no private CUPS scheduler (scripts/test.sh starts one)";
    std::vector<uint8_t> bytes(3 << 20);
    // 131 is odd, so the bytes run through all 256 values before repeating, and the second term
    // shifts the pattern by one every 4096 bytes: byte 0 is 0 and byte 4096 is 1. A dropped or
    // doubled 4 KiB block therefore shows in the comparison.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + (i >> 12));
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the E
    // would become part of the escape.
    const std::string start = "\x1b" "E\x1b%-12345X";  // how a print stream begins
    std::copy(start.begin(), start.end(), bytes.begin());
    test::writeFileBytes(dir / "stored.prn", bytes);
    test::CupsQueueLock queue(queueOut);
    std::filesystem::remove(queueOut);
    ASSERT_EQ(run({"set", "printer-index", "-1"}).exitCode, 0);
    test::CommandResult r = run({"spool", (dir / "stored.prn").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::awaitQueueOutput(queueOut), bytes);
    // A file that is not there gives 2, while one that exists but is refused gives 1 below.
    EXPECT_EQ(run({"spool", (dir / "missing.prn").string()}).exitCode, 2);

    // Anything else goes only when asked for.
    std::vector<uint8_t> text{'p', 'l', 'a', 'i', 'n'};
    test::writeFileBytes(dir / "text.prn", text);
    // Clears the 3 MiB job from above, so that what is awaited next can come from the forced job
    // alone.
    std::filesystem::remove(queueOut);
    EXPECT_EQ(run({"spool", (dir / "text.prn").string()}).exitCode, 1);
    r = run({"spool", (dir / "text.prn").string(), "--force"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::awaitQueueOutput(queueOut), text);
}

TEST_F(RiphostPrint, InterruptingEndsTheStreamWithItsFooter) {
    std::string file = (dir / "long.prn").string();
    // A first small print builds the lookup table, so that the signal comes in the rows.
    ASSERT_EQ(run({"print", picture, "--width", "10mm", "--out", (dir / "small.prn").string()}).exitCode, 0);
    // At 720 dpi a metre is about 28346 dots across and, at 3:2, some 18898 rows down, which
    // leaves time for the signal to land while rows are being written.
    test::CommandResult r = run({"print", picture, "--width", "1000mm", "--out", file}, [&](pid_t pid) {
        test::waitForRows(file);
        ::kill(pid, SIGINT);
    });
    // 128 plus the signal number, SIGINT being 2.
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_NE(r.err.find("printing aborted after row"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(file));
    riphost::StreamSummary s = read(file + ".partial");
    EXPECT_TRUE(s.footer);
    // More than no rows and fewer than the full height: the job was stopped in the middle, neither
    // before its first row nor after its last.
    EXPECT_GT(s.rows, 0);
    EXPECT_LT(s.rows, s.geometry.rasterHeight - 2);
}

// A settings block from someone else may name any output file: riphost says
// where the print goes, and writes it over nothing but an earlier print stream
// (or an empty file) unless --out names the file or --force is given.
TEST_F(RiphostPrint, TheSettingsOutputFileNeverReplacesOtherFiles) {
    const std::string target = (dir / "notes.txt").string(), block = (dir / "shared.block").string();
    {
        // The block is made by another user and loaded here.
        test::TempFolder other;
        // Same program, but with a config folder of its own, so the output file set here does not
        // reach the settings of the fixture. It can arrive there through the block alone, which is
        // saved in dir and so outlives the other folder.
        auto as = [&](const std::vector<std::string>& args) {
            return test::runCommand(bin / "riphost", args, {"XDG_CONFIG_HOME=" + (other / "config").string()}, other);
        };
        ASSERT_EQ(as({"set", "output-file", target}).exitCode, 0);
        ASSERT_EQ(as({"block", "save", block}).exitCode, 0);
    }
    test::CommandResult r = run({"block", "load", block});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("the loaded settings print to the file " + target), std::string::npos) << r.err;

    const std::vector<uint8_t> notes{'k', 'e', 'e', 'p', '\n'};
    test::writeFileBytes(target, notes);
    // Names neither --out nor --queue, so the destination has to come from the loaded settings.
    const std::vector<std::string> print{"print", picture, "--width", "10mm"};
    r = run(print);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the settings print to " + target + ", which exists and is not a print stream"),
              std::string::npos) << r.err;
    EXPECT_EQ(test::readFileBytes(target), notes);
    ::mkfifo((dir / "pipe").c_str(), 0600);
    // Opening a pipe for writing normally blocks until something reads it, and nothing does here,
    // so riphost has to recognise the pipe before opening it or this run would hang.
    ASSERT_EQ(run({"set", "output-file", (dir / "pipe").string()}).exitCode, 0);
    r = run(print);
    EXPECT_NE(r.err.find("which exists and is a device or pipe"), std::string::npos) << r.err;
    ASSERT_EQ(run({"set", "output-file", target}).exitCode, 0);

    // Asked for: --force, or --out naming it.
    std::vector<std::string> forced = print;
    forced.push_back("--force");
    r = run(forced);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("printing to " + target + ", the output file of the settings"), std::string::npos) << r.err;
    // Rows in the target show that the notes are gone and a print stream stands there, which the
    // next unforced print relies on.
    EXPECT_GT(read(target).rows, 0);
    // An earlier print stream is replaced as any print replaces it, and so is an empty file.
    ASSERT_EQ(run(print).exitCode, 0);
    test::writeFileBytes(target, {});
    ASSERT_EQ(run(print).exitCode, 0);
    EXPECT_GT(read(target).rows, 0);
    // The notes are put back so that --out meets the same file that was refused above when just
    // the settings named it.
    test::writeFileBytes(target, notes);
    ASSERT_EQ(run({"print", picture, "--width", "10mm", "--out", target}).exitCode, 0);
    EXPECT_GT(read(target).rows, 0);
}

TEST_F(RiphostPrint, FailuresAreOneClearLine) {
    std::string bad = (dir / "bad.png").string();
    // The name ends in .png but the content is three letters, so the refusal has to come from the
    // bytes.
    test::writeFileBytes(bad, {'n', 'o', 't'});
    // /dev/full opens normally and fails each write for lack of space, which exercises the error
    // path of the output itself. The 2 m width is a valid length but exceeds the 1320 mm media,
    // whereas "wide" is no length at all.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"print", bad, "--out", (dir / "x.prn").string()}, "is not a PNG, TIFF or JPEG picture"},
        {{"print", picture, "--out", "/dev/full"}, "the output could not be written to /dev/full"},
        {{"print", picture, "--queue", "no-such-queue"}, "unknown print queue \"no-such-queue\""},
        {{"print", picture, "--width", "2m", "--out", (dir / "x.prn").string()}, "the media is 1320 mm"},
        {{"print", picture, "--width", "wide"}, "bad width \"wide\""},
        {{"print", picture, "--profile", "Missing.icc"}, "profile not found"},
        {{"print", picture, "--cut", (dir / "none.svg").string()}, "cannot read"},
    };
    for (const Case& c : cases) {
        test::CommandResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(RiphostPrint, CutsFollowThePrintedSizeAndThePreviewDrawsThem) {
    // A 60 x 40 mm drawing of a 50 x 30 mm frame, 5 mm in from the picture's corner.
    std::ofstream(dir / "cut.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"40mm\" "
                                      "viewBox=\"0 0 60 40\"><rect x=\"5\" y=\"5\" width=\"50\" height=\"30\"/></svg>";
    // One viewBox unit is 1 mm, so at 60 mm the left edge is 5 / 0.025 = 200 and the right 55 /
    // 0.025 = 2200. At 120 mm both double. The offset is added after that scaling and is not
    // doubled: 2 mm is 80 units, 400 + 80 = 480, and -1 mm is -40, 400 - 40 = 360.
    struct Case {
        std::vector<std::string> options;
        int32_t left, top, right, bottom;  // plotter units of 0.025 mm
    } cases[] = {
        {{"--width", "60mm"}, 200, 200, 2200, 1400},
        {{"--width", "120mm"}, 400, 400, 4400, 2800},  // the cuts grow with the picture
        {{"--width", "12cm", "--cut-offset=2mm,-1mm"}, 480, 360, 4480, 2760},
    };
    for (const Case& c : cases) {
        std::string file = (dir / "cut.prn").string();
        std::vector<std::string> args = {"print", picture, "--cut", (dir / "cut.svg").string(), "--out", file};
        args.insert(args.end(), c.options.begin(), c.options.end());
        test::CommandResult r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        riphost::CutCollector cuts;
        std::ifstream in(file, std::ios::binary);
        riphost::readDeviceStream(in, cuts);
        // One move with the pen up to the top left corner, then four with it down, round the frame
        // and back to the start to close it.
        const std::vector<riphost::CutMove> expected = {{false, c.left, c.top},
                                                        {true, c.right, c.top},
                                                        {true, c.right, c.bottom},
                                                        {true, c.left, c.bottom},
                                                        {true, c.left, c.top}};
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // expected length. options[1] is the width, used to tell the cases apart.
        ASSERT_EQ(cuts.moves.size(), expected.size()) << c.options[1];
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(cuts.moves[i].penDown, expected[i].penDown) << c.options[1] << " move " << i;
            EXPECT_EQ(cuts.moves[i].x, expected[i].x) << c.options[1] << " move " << i;
            EXPECT_EQ(cuts.moves[i].y, expected[i].y) << c.options[1] << " move " << i;
        }
    }
    // Every case wrote to the same cut.prn, so this previews the last one, with the offset. Its
    // five moves are the ones listed above.
    test::CommandResult r = run({"preview", (dir / "cut.prn").string(), "-o", (dir / "cut.png").string(), "--width", "300"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("5 cut moves"), std::string::npos) << r.out;
}

TEST_F(RiphostPrint, CutProblemsStopThePrintBeforeItStarts) {
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60mm\" height=\"40mm\" viewBox=\"0 0 60 40\">";
    // The rectangle runs from x = 50 to 70 on a drawing 60 mm wide, so it ends 10 mm past the
    // right edge at the printed width of 60 mm.
    std::ofstream(dir / "wide.svg") << svg << "<rect x=\"50\" y=\"5\" width=\"20\" height=\"10\"/></svg>";
    std::ofstream(dir / "art.svg") << svg << "<g id=\"Artwork\"><rect width=\"5\" height=\"5\"/></g></svg>";
    std::ofstream(dir / "broken.svg") << svg << "<g></svg>";
    const std::string out = (dir / "x.prn").string();
    // An empty cut name leaves --cut out altogether, which the last case needs to give --cut-layer
    // on its own.
    auto print = [&](const std::string& cut, std::vector<std::string> more) {
        std::vector<std::string> args = {"print", picture, "--width", "60mm", "--out", out};
        if (!cut.empty()) args.insert(args.end(), {"--cut", (dir / cut).string()});
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // Exit code 2 marks a command line whose options do not fit together; problems found in the
    // drawing or in an option's value give 1. An offset of 0,0 moves nothing, so the overshoot
    // stays 10.0 mm, and "2mm" is refused because an offset needs two values.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {print("wide.svg", {}), 1, "wide.svg: the cut contours reach 10.0 mm past the print's right edge"},
        {print("wide.svg", {"--cut-offset", "0,0"}), 1, "reach 10.0 mm past the print's right edge"},
        {print("art.svg", {"--cut-layer", "CutContour"}), 1, "there is no cut layer \"CutContour\""},
        {print("art.svg", {"--cut-offset", "2mm"}), 1, "bad cut offset \"2mm\""},
        {print("broken.svg", {}), 1, "broken.svg: not well-formed XML"},
        {print("", {"--cut-layer", "CutContour"}), 2, "--cut-layer requires --cut"},
    };
    for (const Case& c : cases) {
        test::CommandResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.message << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // All cases share this output name, so a file left by one of them would fail the later
        // ones as well.
        EXPECT_FALSE(std::filesystem::exists(out)) << c.message;
    }
}

}  // namespace
}  // namespace vz
