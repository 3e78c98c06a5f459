// The installation: `cmake --install` into a prefix of its own, and the Debian
// package CPack makes, installed into a root folder of its own with dpkg. The
// programs run from there find their driver, profiles and PPD in the installed
// layout.
#include <gtest/gtest.h>

#include "cups_test_support.h"

namespace vz {
namespace {

struct Installation : ::testing::Test {
    test::TempFolder dir;
    std::vector<std::string> userFolders() const {
        return {"XDG_CONFIG_HOME=" + (dir / "config").string(), "XDG_CACHE_HOME=" + (dir / "cache").string(),
                "XDG_DATA_HOME=" + (dir / "data").string(), "VEZEZU_DO_HEADLESS=1"};
    }

    // The installed layout under `usr`, checked by running what a user runs.
    void checkInstalledLayout(const std::filesystem::path& usr) {
        for (const char* file : {"lib/vezezu-do/vezezu_do.drv", "lib/vezezu-do/riphost", "lib/vezezu-do/compile-profile",
                                 "lib/cups/filter/rastertovezezu", "share/ppd/vezezu/vezezu-do540.ppd",
                                 "share/vezezu-do/Profiles/VEZEZU_SOL_CMYK_NORMAL.icc",
                                 "share/vezezu-do/Profiles/VEZEZU_SOL_CMYK_NORMAL.LUT", "share/vezezu-do/Data/Vezezu_DO.ini",
                                 "share/vezezu-do/Images/vezezu_test_picture.png", "share/vezezu-do/README.md"})
            EXPECT_TRUE(std::filesystem::is_regular_file(usr / file)) << file;
        for (const char* command : {"riphost", "compile-profile", "vz-ink-test", "vz-virtual-printer"})
            EXPECT_EQ(std::filesystem::read_symlink(usr / "bin" / command), std::filesystem::path("../lib/vezezu-do") / command);

        // riphost through its link finds the driver in lib/vezezu-do and the
        // profile in share/vezezu-do/Profiles.
        test::CommandResult r = test::runCommand(
            usr / "bin" / "riphost",
            {"print", (usr / "share/vezezu-do/Images/vezezu_test_picture.png").string(), "--width", "30mm", "--profile",
             "VEZEZU_SOL_CMYK_NORMAL.icc", "--out", (dir / "riphost.prn").string()},
            userFolders(), dir);
        EXPECT_EQ(r.exitCode, 0) << r.err;

        // The installed filter with the installed PPD prints as the build's filter.
        test::RasterPage page;
        page.width = 90, page.height = 30;
        page.pixel = [](unsigned x, unsigned y, unsigned c) { return uint16_t(((x * 7 + y * 3 + c * 50) % 256) * 257); };
        test::writeRasterFile(dir / "page.ras", {page});
        std::vector<std::string> env = test::filterEnvironment(dir);
        env.back() = "PPD=" + (usr / "share/ppd/vezezu/vezezu-do540.ppd").string();
        r = test::runCommand(usr / "lib/cups/filter/rastertovezezu",
                             {"1", "user", "title", "1", "ColorProfile=VEZEZU_SOL_CMYK_NORMAL", (dir / "page.ras").string()},
                             env, dir);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<uint8_t> installed = test::readFileBytes(dir / "stdout.txt");
        r = test::runFilter(dir, dir / "page.ras", "ColorProfile=VEZEZU_SOL_CMYK_NORMAL", dir / "build.prn");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(installed, test::readFileBytes(dir / "build.prn"));
        // CUPS's own check of the PPD, its filter found in the installation (the
        // warnings left are the names of the roll and borderless sizes).
        r = test::runProgram("cupstestppd", {"-R", usr.parent_path().string(),
                                             (usr / "share/ppd/vezezu/vezezu-do540.ppd").string()}, dir);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_NE(r.out.find(": PASS"), std::string::npos) << r.out;
        std::vector<uint8_t> ppd = test::readFileBytes(usr / "share/ppd/vezezu/vezezu-do540.ppd");
        EXPECT_NE(std::string(ppd.begin(), ppd.end()).find("*ColorProfile VEZEZU_SOL_CMYK_OrGr_NORMAL/"), std::string::npos);
    }
};

TEST_F(Installation, ThePpdOffersTheDriversOptions) {
    for (const char* option : {"*OpenUI *ColorProfile/", "*ColorProfile VEZEZU_SOL_CMYK_NORMAL/", "*OpenUI *InkSet/",
                               "*OpenUI *Resolution/", "*OpenUI *Passes/", "*OpenUI *Screen/", "*OpenUI *DotStyle/",
                               "*OpenUI *Intent/", "*OpenUI *MediaSupply/", "*OpenUI *MediaWidth/", "*OpenUI *Carriage/",
                               "*CustomPageSize True:", "*PageSize Roll42x1m/",
                               "*cupsFilter2: \"application/vnd.cups-raster application/vnd.vezezu-do 0 rastertovezezu\""}) {
        std::vector<uint8_t> ppd = test::readFileBytes(test::buildBin() / "ppd" / "vezezu-do540.ppd");
        EXPECT_NE(std::string(ppd.begin(), ppd.end()).find(option), std::string::npos) << option;
    }
}

TEST_F(Installation, CmakeInstallPutsEverythingInItsPlace) {
    test::CommandResult r = test::runProgram("cmake", {"--install", test::buildDir().string(), "--prefix", (dir / "usr").string()}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    checkInstalledLayout(dir / "usr");
}

TEST_F(Installation, TheDebianPackageInstallsIntoARootFolder) {
    test::CommandResult r = test::runProgram(
        "cpack", {"-G", "DEB", "--config", (test::buildDir() / "CPackConfig.cmake").string(), "-B", (dir / "pkg").string()}, dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    std::filesystem::path deb;
    for (const auto& e : std::filesystem::directory_iterator(dir / "pkg"))
        if (e.path().extension() == ".deb") deb = e.path();
    ASSERT_FALSE(deb.empty()) << r.out;

    r = test::runProgram("dpkg-deb", {"-c", deb.string()}, dir);
    for (const char* entry : {"./usr/lib/vezezu-do/vezezu_do.drv", "./usr/bin/riphost -> ../lib/vezezu-do/riphost",
                              "./usr/lib/cups/filter/rastertovezezu", "./usr/share/ppd/vezezu/vezezu-do540.ppd",
                              "./usr/share/vezezu-do/Profiles/VEZEZU_SOL_CMYK_NORMAL.icc"})
        EXPECT_NE(r.out.find(entry), std::string::npos) << entry << "\n" << r.out;
    r = test::runProgram("dpkg-deb", {"-f", deb.string(), "Depends"}, dir);
    for (const char* dependency : {"cups-filters", "ghostscript", "libcups2", "libcupsimage2", "libqt6widgets6"})
        EXPECT_NE(r.out.find(dependency), std::string::npos) << dependency << ": " << r.out;

    // dpkg into an empty root: the package's dependencies are the host's, and its
    // scripts (CPack's ldconfig call) run outside the root, which has no shell.
    std::filesystem::path root = dir / "root";
    for (const char* folder : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        std::filesystem::create_directories(root / folder);
    test::writeFileBytes(root / "var/lib/dpkg/status", {});
    r = test::runProgram("dpkg", {"--root=" + root.string(), "--force-depends", "--force-script-chrootless", "-i", deb.string()},
                         dir);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    r = test::runProgram("dpkg", {"--root=" + root.string(), "-s", "vezezu-do"}, dir);
    EXPECT_NE(r.out.find("Status: install ok installed"), std::string::npos) << r.out << r.err;
    checkInstalledLayout(root / "usr");
}

}  // namespace
}  // namespace vz
