#include <gtest/gtest.h>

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
    ASSERT_EQ(run({"set", "17", "360"}).exitCode, 0);
    ASSERT_EQ(run({"block", "load", saved}).exitCode, 0);
    EXPECT_EQ(run({"get", "17"}).out, "540\n");

    // A file that is not a block of this driver is refused and changes nothing.
    std::vector<uint8_t> foreign = test::readFileBytes(saved);
    foreign[5] = 'W';
    test::writeFileBytes(dir / "foreign.block", foreign);
    test::CommandResult r = run({"block", "load", (dir / "foreign.block").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not a settings block of this driver"), std::string::npos) << r.err;
    test::writeFileBytes(dir / "big.block", std::vector<uint8_t>(2241, 0));
    EXPECT_EQ(run({"block", "load", (dir / "big.block").string()}).exitCode, 1);
    EXPECT_EQ(run({"block", "load", (dir / "missing.block").string()}).exitCode, 1);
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
    for (const Case& c : cases) {
        test::CommandResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(run({"get", "17"}).out, "720\n");
}

}  // namespace
}  // namespace vz
