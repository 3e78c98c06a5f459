/*
 * Drives the riphost command line as a user would: a command runs as a child process, and its exit
 * code, output and files on disk are checked. Values stored by one run are read back by another,
 * as the runs of a test share a config folder of their own. Much of it is about refusals: bad
 * values, foreign settings blocks, special files and failed spool jobs must give an error and
 * leave what was there. One test calls the length parser directly, without a child process.
 */
#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "host/print_options.h"
#include "support/run_command.h"

namespace vz {
namespace {

struct Riphost : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";

    test::CommandResult run(const std::vector<std::string>& args) {
        return test::runCommand(bin / "riphost", args,
                                {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (dir / "cache").string()},
                                dir);
    }
};

TEST_F(Riphost, InfoPrintsThePrinterDescription) {
    test::CommandResult r = run({"info"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Name:            Vezezu DO Driver"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Settings block:  Vezezu_DO, 2240 bytes"), std::string::npos);
    EXPECT_NE(r.out.find("Media width:     1320 mm"), std::string::npos);
    EXPECT_NE(r.out.find("Resolution:      720 x 720 dpi"), std::string::npos);
}

TEST_F(Riphost, ASetLastsToTheNextRun) {
    // Stored by name with a fraction, read back by number 19 as a rounded 1220; name and number
    // reach the same setting.
    ASSERT_EQ(run({"set", "media-width", "1219.6"}).exitCode, 0);
    ASSERT_EQ(run({"set", "14", "/tmp/job.prn"}).exitCode, 0);
    EXPECT_EQ(run({"get", "19"}).out, "1220\n");
    EXPECT_EQ(run({"get", "output-file"}).out, "/tmp/job.prn\n");
    test::CommandResult info = run({"info"});
    EXPECT_NE(info.out.find("Media width:     1320 mm"), std::string::npos) << "roll media reports the carriage";
}

TEST_F(Riphost, BlocksSaveAndLoadThroughFiles) {
    ASSERT_EQ(run({"set", "17", "540"}).exitCode, 0);
    std::string saved = (dir / "job.block").string();
    ASSERT_EQ(run({"block", "save", saved}).exitCode, 0);
    EXPECT_EQ(std::filesystem::file_size(saved), 2240u);
    // Changed in between, so that the 540 read after loading can come from the file alone.
    ASSERT_EQ(run({"set", "17", "360"}).exitCode, 0);
    ASSERT_EQ(run({"block", "load", saved}).exitCode, 0);
    EXPECT_EQ(run({"get", "17"}).out, "540\n");

    // A file that is not a block of this driver is refused and changes nothing.
    std::vector<uint8_t> foreign = test::readFileBytes(saved);
    // One changed byte at the right size of 2240, so the refusal must come from the content;
    // big.block below is refused with one byte too many.
    foreign[5] = 'W';
    test::writeFileBytes(dir / "foreign.block", foreign);
    test::CommandResult r = run({"block", "load", (dir / "foreign.block").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not a settings block of this driver"), std::string::npos) << r.err;
    test::writeFileBytes(dir / "big.block", std::vector<uint8_t>(2241, 0));
    EXPECT_EQ(run({"block", "load", (dir / "big.block").string()}).exitCode, 1);
    EXPECT_EQ(run({"block", "load", (dir / "missing.block").string()}).exitCode, 1);
    // Read after all the refused loads, so a partly loaded block would show.
    EXPECT_EQ(run({"get", "17"}).out, "540\n");
}

TEST_F(Riphost, BadInputGivesOneClearLineAndAnError) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"set", "17", "fast"}, 1, "riphost: the driver rejected \"fast\" for data type 17"},
        {{"get", "colour"}, 1, "riphost: unknown data type \"colour\""},
        {{"--driver", (dir / "none.drv").string(), "info"}, 1, "riphost: driver library not found"},
        {{"--driver", "/bin/sh", "info"}, 1, "riphost: cannot load driver library /bin/sh"},
        {{"frobnicate"}, 2, ""},
        {{}, 2, ""},
    };
    // Code 1 goes with a request that was understood and failed, 2 with a command line that names
    // no known command.
    for (const Case& c : cases) {
        test::CommandResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    // The rejected "fast" left data type 17 at the 720 it had from the start.
    EXPECT_EQ(run({"get", "17"}).out, "720\n");
}

TEST(RiphostOptions, LengthsTakeTheirUnitInAnyCase) {
    const struct {
        const char* text;
        // nullopt stands for text the parser must refuse: no number, a minus sign, a space before
        // the unit.
        std::optional<double> mm;
    } cases[] = {
        {"1320", 1320}, {"1320mm", 1320}, {"1320MM", 1320}, {"132Cm", 1320}, {"1.32M", 1320},
        {"52in", 1320.8}, {"52IN", 1320.8}, {"52\"", 1320.8}, {"wide", std::nullopt}, {"-5mm", std::nullopt},
        {"5 mm", std::nullopt}, {"mm", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<double> mm = riphost::parseLengthMm(c.text);
        // Settles first that both or neither hold a value, since reading an empty optional with *
        // is undefined.
        ASSERT_EQ(mm.has_value(), c.mm.has_value()) << c.text;
        if (mm) {
            // A tolerance, because 1.32 * 1000 or 52 * 25.4 need not be exact in binary.
            EXPECT_NEAR(*mm, *c.mm, 1e-9) << c.text;
        }
    }
}

TEST_F(Riphost, TheConventionsOfUnixTools) {
    test::CommandResult r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // rfind at position 0 tests for a prefix, so the version number that follows may change
    // freely.
    EXPECT_EQ(r.out.rfind("riphost ", 0), 0u) << r.out;

    r = run({"info", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.front(), '{');
    EXPECT_NE(r.out.find("\"name\": \"Vezezu DO Driver\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"mediaWidthMm\": 1320, \"mediaLengthMm\": 0, \"roll\": true"), std::string::npos) << r.out;
    r = run({"queues", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.front(), '[');
    // The list must end with a bracket and a line end, whatever queues the machine has.
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "]\n");

    // The man page and the bash completion name every command riphost has.
    std::filesystem::path docs = std::filesystem::path(VZ_SOURCE_DIR) / "docs";
    std::vector<uint8_t> page = test::readFileBytes(docs / "riphost.1");
    std::vector<uint8_t> completion = test::readFileBytes(docs / "riphost.bash-completion");
    std::string man(page.begin(), page.end()), bash(completion.begin(), completion.end());
    for (const char* command : {"info", "get", "set", "block", "print", "preview", "spool", "queues", "flush-cache", "profiles"}) {
        std::string escaped;  // roff writes a hyphen as "\-"
        // flush-cache becomes flush\-cache for the page; the completion file is searched for the
        // plain name.
        for (const char* c = command; *c; ++c) escaped += *c == '-' ? std::string("\\-") : std::string(1, *c);
        EXPECT_NE(man.find(".B " + escaped), std::string::npos) << command;
        EXPECT_NE(bash.find(command), std::string::npos) << command;
    }
}

TEST_F(Riphost, FilesAreNeverReplacedByWhatTheyAreNot) {
    // block save writes a regular file or a new one, never over a FIFO, a link or a folder.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    test::writeFileBytes(dir / "target", {'k', 'e', 'e', 'p'});
    // The link points at an ordinary file that a save may replace by its own name further down;
    // through the link it must not.
    std::filesystem::create_symlink(dir / "target", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    for (const char* name : {"fifo", "link", "folder"}) {
        test::CommandResult r = run({"block", "save", (dir / name).string()});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    }
    // A save that deleted the old entry and wrote a new file would fail here, as the type must be
    // unchanged.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link"));
    EXPECT_EQ(test::readFileBytes(dir / "target"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(run({"block", "save", (dir / "target").string()}).exitCode, 0);
    EXPECT_EQ(std::filesystem::file_size(dir / "target"), 2240u);

    // spool sends print streams only, unless told.
    test::writeFileBytes(dir / "notes.txt", {'h', 'i'});
    test::CommandResult r = run({"spool", (dir / "notes.txt").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("does not start as a print stream; give --force"), std::string::npos) << r.err;

    // A damaged stored copy of the settings is said and kept aside, not silently reset.
    ASSERT_EQ(run({"set", "17", "540"}).exitCode, 0);
    std::filesystem::path stored = dir / "config" / "riphost" / "Vezezu_DO.block";
    std::filesystem::resize_file(stored, 1000);
    r = run({"get", "17"});
    // Damage is no failure: get answers the default 720 on standard output and the complaint goes
    // to standard error, so a script still gets a usable value.
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "720\n");
    EXPECT_NE(r.err.find("are damaged (1000 bytes instead of 2240); moved to " + stored.string() + ".damaged"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::filesystem::file_size(stored.string() + ".damaged"), 1000u);
    // Reading alone must not write a new block in the old one's place.
    EXPECT_FALSE(std::filesystem::exists(stored));
}

TEST_F(Riphost, HeadlessMessagesArePrintedOnceAndQtStaysQuiet) {
    // The driver's own message of a failed spool is the reason riphost prints.
    test::writeFileBytes(dir / "job.prn", {0x1b, 'E', 0x1b, '%', '-', '1', '2', '3', '4', '5', 'X'});
    ASSERT_EQ(run({"set", "printer-index", "57"}).exitCode, 0);
    // No display at all, and one where nobody listens: Qt is quiet about either.
    for (const char* display : {"DISPLAY=", "DISPLAY=:97"}) {
        test::CommandResult r = test::runCommand(
            bin / "riphost", {"spool", (dir / "job.prn").string()},
            {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_CACHE_HOME=" + (dir / "cache").string(), display,
             "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
            dir);
        EXPECT_EQ(r.exitCode, 1);
        // One line end means one message: a line from Qt or a repeat of the driver's text would
        // make it two.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << display << ": " << r.err;
        EXPECT_EQ(r.err.rfind("riphost: the print file was not sent: Spooling Print File: Unable to Print!", 0), 0u)
            << r.err;
    }
}

}  // namespace
}  // namespace vz
