// riphost's window commands without a display: one line, nothing changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/run_command.h"

namespace vz {
namespace {

TEST(RiphostWindows, WithoutADisplayTheySaySoAndChangeNothing) {
    test::TempFolder dir;
    const std::filesystem::path bin = std::getenv("VZ_BIN_DIR") ? std::getenv("VZ_BIN_DIR") : "bin";
    auto run = [&](const std::vector<std::string>& args) {
        return test::runCommand(bin / "riphost", args,
                                {"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                 "XDG_CACHE_HOME=" + (dir / "cache").string(), "VEZEZU_DO_HEADLESS=1"},
                                dir);
    };
    // Setting 17 first gives the config folder contents to compare, since iterating a folder that
    // does not exist throws. The 540 read back at the end also comes from here.
    ASSERT_EQ(run({"set", "17", "540"}).exitCode, 0);
    const std::filesystem::path config = dir / "config";
    // Paths are paired with file bytes, so a file added, removed or rewritten under config makes
    // two snapshots differ. The cache folder is not compared.
    auto snapshot = [&] {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(config))
            if (entry.is_regular_file()) files.emplace_back(entry.path().string(), test::readFileBytes(entry.path()));
        // Directory iteration has no fixed order; sorting makes equal contents compare equal.
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = snapshot();
    for (const char* command : {"blackgen", "paths"}) {
        SCOPED_TRACE(command);
        test::CommandResult r = run({command});
        EXPECT_EQ(r.exitCode, 1);
        // One newline means one line of message. The rfind from position 0 below matches at the
        // start of the text and nowhere later.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("riphost: no display: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(run({"get", "17"}).out, "540\n");
}

}  // namespace
}  // namespace vz
