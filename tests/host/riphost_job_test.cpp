// riphost print as a new user tries it: profiles applied whole or refused with
// their reason, outputs that never leave a wrong file behind, and interruptions.
#include <sched.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>

#include <gtest/gtest.h>

#include "host/device_stream_reader.h"
#include "support/process_watch.h"
#include "support/run_command.h"

namespace vz {
namespace {

// Profile names without an extension. The tests pass them to --profile, look for them in messages
// and add .icc or .LUT to reach the files in bin/Profiles. A job with the first is expected to
// give four planes, with the second six.
constexpr const char* kFour = "VEZEZU_SOL_CMYK_NORMAL";
constexpr const char* kSix = "VEZEZU_SOL_CMYK_OrGr_NORMAL";

// Settings, data and outputs live in the test's own folder, while the lookup-table cache is
// shared. print builds a small job on top of run, and read parses the stream it wrote, so a test
// can check exit code, messages and file together.
struct RiphostJob : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    // Depends on bin, as the cache path does. Members are initialised in the order they are
    // declared, so bin has to stay above both.
    std::string picture = (bin / "Images" / "vezezu_test_picture.png").string();
    // The lookup tables of the sample profiles take seconds to build under the
    // sanitizers; the cache they land in is keyed by everything that decides them,
    // so these tests share one.
    std::filesystem::path cache = bin.parent_path() / "riphost-test-cache";

    // Runs riphost with its settings and data under the test folder. `during`, when given, gets
    // the pid of the running command, which is how the interruption test sends its signals.
    test::CommandResult run(const std::vector<std::string>& args, const std::function<void(pid_t)>& during = {},
                            std::vector<std::string> env = {}) {
        // The caller's entries stay in front of the defaults, so the list can hold XDG_CACHE_HOME
        // twice. The interruption test counts on its own value, the first one, taking effect.
        env.insert(env.end(), {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_CACHE_HOME=" + cache.string(),
                               "XDG_DATA_HOME=" + (dir / "data").string(), "VEZEZU_DO_HEADLESS=1"});
        return test::runCommand(bin / "riphost", args, env, dir, during);
    }
    // A small print of the test picture to `file`.
    test::CommandResult print(const std::string& file, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"print", picture, "--width", "20mm", "--out", file};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    }
    // Parses a whole device stream with a handler that ignores rasters, rows and cuts, because the
    // tests here need just the returned summary: geometry, row count and whether the footer was
    // there.
    static riphost::StreamSummary summary(std::istream& in) {
        struct Count final : riphost::StreamHandler {
            void startRaster(const riphost::StreamGeometry&) override {}
            void row(std::span<const std::vector<uint8_t>>) override {}
            void cut(bool, int32_t, int32_t) override {}
        } count;
        return riphost::readDeviceStream(in, count);
    }
    static riphost::StreamSummary read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return summary(in);
    }
    // Counts line ends, so a message without a final newline counts as zero. A result of 1 means
    // one properly ended line.
    static int lines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }
    // Files in the test folder other than riphost's own (its settings, its output of the run).
    std::vector<std::string> leftovers() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            std::string name = e.path().filename().string();
            if (name != "config" && name != "stdout.txt" && name != "stderr.txt" && name != "data") names.push_back(name);
        }
        // Directory iteration has no defined order, so the names are sorted before they are
        // compared with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The same profile is used two ways, as an option of one job and as a stored setting, and both
// must lead to the same print.
TEST_F(RiphostJob, AChosenProfileIsAppliedWholeAndLastsAsAHostsChoiceDoes) {
    test::CommandResult r = print((dir / "given.prn").string(), {"--profile", kSix});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(std::string("profile ") + kSix + ", "), std::string::npos) << r.err;
    EXPECT_EQ(read(dir / "given.prn").geometry.planes, 6);  // its six inks, never four planes

    r = run({"set", "profile", kSix});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only the profile was set, yet the resolution reads back as 720: settings follow the profile
    // as a group.
    EXPECT_EQ(run({"get", "resolution-x"}).out, "720\n");
    r = print((dir / "set.prn").string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Equal byte for byte, so the stream may not depend on the output name or on the moment of the
    // run either.
    EXPECT_EQ(test::readFileBytes(dir / "set.prn"), test::readFileBytes(dir / "given.prn"));

    // A profile that cannot be used changes none of the settings.
    r = run({"set", "profile", "Nowhere"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("profile not found: Nowhere"), std::string::npos) << r.err;
    // The earlier choice is still stored after the refused one, here with its file extension.
    EXPECT_NE(run({"get", "profile"}).out.find(std::string(kSix) + ".icc"), std::string::npos);
}

TEST_F(RiphostJob, WithoutAProfileTheClosestOneForTheSettingsIsNamed) {
    const struct {
        std::vector<std::string> options;
        int planes;
        const char* said;
    } cases[] = {
        {{}, 4, "VEZEZU_SOL_CMYK_NORMAL (the closest to the settings)"},
        {{"--ink-set", "CMYK_OrGr"}, 6, "VEZEZU_SOL_CMYK_OrGr_NORMAL (the closest to the settings)"},
        {{"--ink-set", "CMYK_LCLM"}, 6, "VEZEZU_SOL_CMYK_LCLM_NORMAL (the closest to the settings)"},
        // No profile for red and blue inks: printed uncorrected, and said so.
        {{"--ink-set", "5"}, 8, "no profile for ink set CMYK_OrGrRB"},
        {{"--profile", kFour, "--dpi", "720x360"}, 4, "warning: Profile Resolution (720x720) does not match current: 720x360."},
    };
    for (const auto& c : cases) {
        // The cases share one output file, so each stream is read back before the next job
        // replaces it.
        std::string file = (dir / "closest.prn").string();
        test::CommandResult r = print(file, c.options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(read(file).geometry.planes, c.planes) << c.said;
    }
    // The table has room for one phrase a case, so the uncorrected job runs again for the two
    // other messages it must give.
    test::CommandResult r = print((dir / "uncorrected.prn").string(), {"--ink-set", "5"});
    EXPECT_NE(r.err.find("No Profile selected!"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no profile (uncorrected)"), std::string::npos) << r.err;
}

TEST_F(RiphostJob, ProfilesAreFoundByNameInTheUsersFolderFirst) {
    // run points XDG_DATA_HOME at the data folder, which makes this the place where riphost looks
    // for the user's own profiles.
    std::filesystem::path mine = dir / "data" / "vezezu-do" / "Profiles";
    std::filesystem::create_directories(mine);
    // The smallest profile the test needs: search keys that describe printer, ink set and quality,
    // and the printed settings. The colour table itself is borrowed from the sample profile below,
    // under the same stem as the .icc file.
    std::string text = "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\nINK_Set=CMYK\n"
                       "Output_Catagory=HIRES\n[PrintedSettings]\nXResolution=720\nInkset=0\n";
    std::ofstream(mine / "Mine.icc") << text;
    std::filesystem::copy_file(bin / "Profiles" / (std::string(kFour) + ".LUT"), mine / "Mine.LUT");
    test::CommandResult r = print((dir / "mine.prn").string(), {"--profile", "Mine"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("profile Mine, "), std::string::npos) << r.err;
    EXPECT_EQ(read(dir / "mine.prn").geometry.passes, 8);  // the profile's HIRES mode
}

TEST_F(RiphostJob, AProfileThatCannotSeparateIsOneLineAndNothingWritten) {
    // An ICC header carries the signature acsp at byte 36. With that alone in 200 zero bytes the
    // file is recognised as a colour profile and must be refused by kind, not as something
    // unreadable.
    std::vector<uint8_t> icc(200, 0);
    std::memcpy(&icc[36], "acsp", 4);
    test::writeFileBytes(dir / "AdobeRGB1998.icc", icc);
    // No .LUT file is written beside this one, while BadTable gets one of 5000 equal bytes. The
    // two must fail with different reasons.
    std::ofstream(dir / "NoTable.icc") << "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\n";
    std::ofstream(dir / "BadTable.icc") << "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\n";
    test::writeFileBytes(dir / "BadTable.LUT", std::vector<uint8_t>(5000, 7));
    // Stands for the result of an earlier job. All the refused jobs below aim at it, and its three
    // bytes must survive them.
    test::writeFileBytes(dir / "earlier.prn", {'o', 'l', 'd'});
    // The sample profile with its gamut boundary cut to one short line.
    std::filesystem::copy_file(bin / "Profiles" / (std::string(kFour) + ".LUT"), dir / (std::string(kFour) + ".LUT"));
    {
        std::ifstream in(bin / "Profiles" / (std::string(kFour) + ".icc"));
        std::ofstream out(dir / "BrokenBoundary.icc");
        bool inBoundary = false;
        for (std::string line; std::getline(in, line);) {
            // A section heading switches the flag on or off, so a 0= entry is replaced inside
            // [GBD] and a key of the same name in another section stays as it was.
            if (!line.empty() && line[0] == '[') inBoundary = line == "[GBD]";
            if (inBoundary && line.rfind("0=", 0) == 0) line = "0=AAAA";
            out << line << '\n';
        }
    }
    const struct {
        std::vector<std::string> options;
        const char* reason;
    } cases[] = {
        {{"--profile", (dir / "AdobeRGB1998.icc").string()}, "is an ICC colour profile, not a printing profile"},
        {{"--profile", (dir / "NoTable.icc").string()}, "has no device lookup table"},
        {{"--profile", (dir / "BadTable.icc").string()}, "does not load"},
        {{"--profile", (dir / "Nothing.icc").string()}, "profile not found"},
        {{"--profile", (dir / "BrokenBoundary.icc").string()}, "section [GBD] of BrokenBoundary.icc: GAMUT NVAL WRONG SIZE"},
        {{"--profile", kSix, "--ink-set", "CMYK"}, "designed for a different Ink Set (CMYK_OrGr), not CMYK"},
    };
    for (const auto& c : cases) {
        test::CommandResult r = print((dir / "earlier.prn").string(), c.options);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // The extra parentheses are needed: without them the preprocessor would split the macro's
        // arguments at the commas inside the braces.
        EXPECT_EQ(test::readFileBytes(dir / "earlier.prn"), (std::vector<uint8_t>{'o', 'l', 'd'})) << c.reason;
    }
    // Exactly the files the test made itself, so no partial or temporary output is left. The order
    // is by byte value, capitals first: BadTable.LUT comes before BadTable.icc because L sorts
    // before i.
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"AdobeRGB1998.icc", "BadTable.LUT", "BadTable.icc",
                                                     "BrokenBoundary.icc", "NoTable.icc", "VEZEZU_SOL_CMYK_NORMAL.LUT",
                                                     "earlier.prn"}));
}

TEST_F(RiphostJob, OutputsAreWrittenWholeOrNotAtAll) {
    // A folder that is not there is found before the job.
    test::CommandResult r = print((dir / "none" / "x.prn").string());
    EXPECT_EQ(r.exitCode, 1);
    // The whole text is compared, so nothing else, such as progress or a profile line, may be
    // printed before the folder is found missing.
    EXPECT_EQ(r.err, "riphost: cannot write " + (dir / "none" / "x.prn").string() + ": the folder " +
                         (dir / "none").string() + " does not exist\n");

    // Through a link the file it points to is replaced, not the link.
    test::writeFileBytes(dir / "real.prn", {'o', 'l', 'd'});
    std::filesystem::create_symlink(dir / "real.prn", dir / "link.prn");
    ::chmod((dir / "real.prn").c_str(), 0640);
    r = print((dir / "link.prn").string(), {"--profile", kFour});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.prn"));
    EXPECT_TRUE(read(dir / "real.prn").footer);
    // A file newly created in place of the old one would get its mode from the umask, so 0640 has
    // to be carried over on purpose.
    EXPECT_EQ(std::filesystem::status(dir / "real.prn").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"link.prn", "real.prn"}));

    // Standard output takes the stream; the messages stay on standard error.
    r = run({"print", picture, "--width", "20mm", "--profile", kFour, "--out", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream stream(r.out);
    // Both jobs use the same picture, width and profile, so the rows must agree. A message that
    // strayed into standard output would also upset the parsing.
    EXPECT_EQ(summary(stream).rows, read(dir / "real.prn").rows);
    EXPECT_NE(r.err.find("bytes to standard output"), std::string::npos) << r.err;
    // Quiet: no summary, only what went wrong.
    r = print((dir / "quiet.prn").string(), {"--profile", kFour, "--quiet"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    std::filesystem::remove(dir / "quiet.prn");
}

TEST_F(RiphostJob, InterruptsEndTheJobAtAnyMoment) {
    test::writeFileBytes(dir / "job.prn", {'o', 'l', 'd'});
    const std::string file = (dir / "job.prn").string();
    // In the rows (the table built by a small print first): the stream is closed
    // with its footer and kept beside the earlier file.
    ASSERT_EQ(print((dir / "job.prn").string(), {"--profile", kFour}).exitCode, 0);
    test::writeFileBytes(dir / "job.prn", {'o', 'l', 'd'});
    test::CommandResult r = run({"print", picture, "--width", "1000mm", "--profile", kFour, "--out", file}, [&](pid_t pid) {
        test::waitForRows(dir / "job.prn");
        ::kill(pid, SIGTERM);
    });
    EXPECT_EQ(r.exitCode, 143) << r.err;
    EXPECT_NE(r.err.find("printing aborted after row"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("kept as " + file + ".partial"), std::string::npos) << r.err;
    EXPECT_EQ(test::readFileBytes(file), (std::vector<uint8_t>{'o', 'l', 'd'}));
    riphost::StreamSummary s = read(file + ".partial");
    EXPECT_TRUE(s.footer);
    EXPECT_GT(s.rows, 0);
    EXPECT_LT(s.rows, s.geometry.rasterHeight - 2);

    // In the lookup-table build (a cache of its own, so the table is built; on one
    // core, so the CPU time tells where it is): the job ends at once and nothing
    // is written.
    cpu_set_t cores, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof cores, &cores), 0);
    int first = 0;
    while (!CPU_ISSET(first, &cores)) ++first;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // riphost inherits it
    auto started = std::chrono::steady_clock::now();
    r = run({"print", picture, "--width", "20mm", "--profile", kSix, "--out", (dir / "early.prn").string()},
            [](pid_t pid) {
                test::waitForCpuTime(pid, 0.2);
                ::kill(pid, SIGINT);
            },
            {"XDG_CACHE_HOME=" + (dir / "cold").string()});
    ASSERT_EQ(sched_setaffinity(0, sizeof cores, &cores), 0);
    EXPECT_EQ(r.exitCode, 130) << r.err;
    EXPECT_EQ(r.err, "riphost: interrupted before printing; nothing was written\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "the build went on";
    EXPECT_FALSE(std::filesystem::exists(dir / "early.prn"));
    EXPECT_EQ(leftovers(), (std::vector<std::string>{"cold", "job.prn", "job.prn.partial"}));
}

}  // namespace
}  // namespace vz
