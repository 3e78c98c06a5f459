// riphost profiles: without a display one line and nothing changed; the
// profile service's addresses stored for the driver to read.
#include <gtest/gtest.h>

#include "platform/settings_store.h"
#include "support/run_command.h"

namespace vz {
namespace {

struct RiphostProfiles : ::testing::Test {
    test::TempFolder dir;
    std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";

    test::CommandResult run(const std::vector<std::string>& args) {
        return test::runCommand(bin / "riphost", args,
                                {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (dir / "cache").string(),
                                 "XDG_DATA_HOME=" + (dir / "data").string()},
                                dir);
    }
};

TEST_F(RiphostProfiles, WithoutADisplayOneLineAndNothingChanged) {
    // A stored block must exist beforehand, or there would be nothing to compare after the failed
    // command.
    ASSERT_EQ(run({"set", "media-width", "1000"}).exitCode, 0);
    const std::vector<uint8_t> before = test::readFileBytes(dir / "config/riphost/Vezezu_DO.block");
    // Two empty reads would compare equal and make the last check pass for nothing.
    ASSERT_FALSE(before.empty());
    // --no-gui takes the place of a missing display, so the test makes no demand on the session it
    // runs in.
    const test::CommandResult r = run({"profiles", "--no-gui"});
    EXPECT_EQ(r.exitCode, 1);
    // The whole text is compared, so a second line, from Qt for instance, fails the test.
    EXPECT_EQ(r.err, "riphost: no display to show the profile manager on; the settings are unchanged\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::readFileBytes(dir / "config/riphost/Vezezu_DO.block"), before);
}

TEST_F(RiphostProfiles, StoresTheProfileServiceAddresses) {
    const test::CommandResult r = run({"profiles", "--web-update", "https://profiles.example/sign-in",
                                       "--upload-sender", "\"Sales\" <sales@example.org>"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A second run gives the third address alone; the checks below then show that it left the two
    // stored before in place.
    ASSERT_EQ(run({"profiles", "--upload-address", "upload@example.org"}).exitCode, 0);
    // The test opens the config folder through the store class once both runs have ended, so the
    // values must have reached the disk.
    FileSettingsStore store(dir / "config");
    const std::string key = "\\software\\Kestrawyn\\Profile Service";
    EXPECT_EQ(store.readString(key, "WebUpdate"), "https://profiles.example/sign-in");
    EXPECT_EQ(store.readString(key, "UploadSender"), "\"Sales\" <sales@example.org>");
    EXPECT_EQ(store.readString(key, "UploadAddress"), "upload@example.org");
}

}  // namespace
}  // namespace vz
