/*
 * Starts the riphost settings dialog as a child process in three situations without a usable
 * display and checks that it gives up with one message, fails with 1 and leaves the stored block
 * byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "support/run_command.h"

namespace vz {
namespace {

TEST(RiphostSettings, WithoutADisplayItSaysSoAndChangesNothing) {
    test::TempFolder dir;
    const std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    // Emptying WAYLAND_DISPLAY and QT_QPA_PLATFORM keeps Qt from being pointed to another screen
    // than the DISPLAY given.
    auto run = [&](std::vector<std::string> args, std::string display) {
        return test::runCommand(bin / "riphost", args,
                                {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (dir / "cache").string(), "DISPLAY=" + display,
                                 "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
                                dir);
    };
    // 540 differs from the 720 that a new config folder answers, so a reset to the defaults would
    // show in the last check.
    ASSERT_EQ(run({"set", "17", "540"}, "").exitCode, 0);
    const std::filesystem::path block = dir / "config" / "riphost" / "Vezezu_DO.block";
    const std::vector<uint8_t> kept = test::readFileBytes(block);
    // no display at all, a display that is not there, and --no-gui
    for (const auto& [args, display] : {std::pair{std::vector<std::string>{"settings"}, std::string()},
                                        std::pair{std::vector<std::string>{"settings"}, std::string(":987")},
                                        std::pair{std::vector<std::string>{"--no-gui", "settings"}, std::string()}}) {
        test::CommandResult r = run(args, display);
        EXPECT_EQ(r.exitCode, 1) << display;
        EXPECT_EQ(r.err, "riphost: no display: the printer settings dialog needs one; nothing changed\n") << display;
    }
    EXPECT_EQ(test::readFileBytes(block), kept);
    EXPECT_EQ(run({"get", "17"}, "").out, "540\n");
}

}  // namespace
}  // namespace vz
