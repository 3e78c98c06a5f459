// Screen selection by mode: the file-name search in the data folder and the
// fallback to "FINEDITHER1" for missing or malformed screen files.
#include "output/screen_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "output/builtin_screens.h"
#include "platform/byte_io.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// The first 60 bytes act as the header, with the width at byte 52 and the height at byte 56, and
// the thresholds start at byte 60. The other header bytes hold fill as well. A size below 60 would
// make writeI32 write past the vector.
std::vector<uint8_t> screenFile(int32_t w, int32_t h, uint8_t fill, std::size_t size = kScreenFileSize) {
    std::vector<uint8_t> bytes(size, fill);
    writeI32(bytes.data() + 52, w);
    writeI32(bytes.data() + 56, h);
    return bytes;
}

struct ScreenSelection : ::testing::Test {
    test::TempFolder folder;
    ScreenSet screens;
    ScreenSearch search{folder.path().string() + "/", 720, 360};
    // Hands the current screens back in as the previous job's, so successive calls in one test
    // behave like successive jobs.
    void select(int mode) { screens = SelectScreens(ScreenMode(mode), screens, search); }
    void put(const std::string& name, const std::vector<uint8_t>& bytes) { test::writeFileBytes(folder / name, bytes); }
    // Size alone could match by chance, so the matrix is also compared with the built-in file's
    // bytes after its 60-byte header.
    bool isFallback() const {
        const ThresholdScreen& s = screens.common;
        return s.width() == 120 && s.height() == 120 &&
               std::equal(s.thresholds(), s.thresholds() + kMatrixBytes, builtinScreen("FINEDITHER1").begin() + 60);
    }
};

TEST_F(ScreenSelection, CustomScreenPrefersTheResolutionSpecificFile) {
    EXPECT_EQ(customScreenFileName(search), search.dataFolder + "CustomScreen.dmx");
    put("CustomScreen.dmx", screenFile(5, 6, 1));
    put("VEZEZU_SOL.dmx", screenFile(7, 8, 2));
    EXPECT_EQ(customScreenFileName(search), search.dataFolder + "VEZEZU_SOL.dmx");
    // All three candidates now exist, so the 9 by 10 size and the fill of 3 prove which one was
    // loaded.
    put("VEZEZU_SOL720x360.dmx", screenFile(9, 10, 3));
    select(4);
    EXPECT_EQ(screens.common.width(), 9);
    EXPECT_EQ(screens.common.height(), 10);
    EXPECT_EQ(screens.common.thresholds()[0], 3);
}

TEST_F(ScreenSelection, CustomFilesOutsideTheFormatFallBack) {
    select(4);  // no file at all
    EXPECT_TRUE(isFallback());
    // One byte short, one byte long, zero width, height just over 256, negative width, and an
    // empty file.
    const std::vector<std::vector<uint8_t>> bad = {
        screenFile(16, 16, 1, kScreenFileSize - 1), screenFile(16, 16, 1, kScreenFileSize + 1),
        screenFile(0, 16, 1), screenFile(16, 257, 1), screenFile(-3, 16, 1), {}};
    for (std::size_t i = 0; i < bad.size(); ++i) {
        put("CustomScreen.dmx", bad[i]);
        // Mode 1 first replaces the common screen with a 16-wide one. Without it, the fallback
        // left by the previous round would satisfy the check even if mode 4 had changed nothing.
        select(1);
        select(4);
        EXPECT_TRUE(isFallback()) << "case " << i;
    }
    std::filesystem::remove(folder / "CustomScreen.dmx");
    std::filesystem::create_directory(folder / "CustomScreen.dmx");  // exists, but cannot be read as a file
    select(4);
    EXPECT_TRUE(isFallback());
}

TEST_F(ScreenSelection, MultiScreenTakesEachPlanesFileOrTheFallback) {
    put("MultiScreen_0.dmx", screenFile(3, 4, 7));
    // With a resolution in the name, the plane number comes after it.
    put("VEZEZU_SOL720x360_2.dmx", screenFile(5, 5, 9));
    select(5);
    EXPECT_EQ(screens.common.width(), 3);  // plane 0's screen is also the common one
    EXPECT_EQ(screens.common.thresholds()[0], 7);
    EXPECT_EQ(screens.perPlane[0]->width(), 3);
    EXPECT_EQ(screens.perPlane[2]->width(), 5);
    for (std::size_t plane : {1, 3, 4, 5, 6, 7}) {
        ASSERT_TRUE(screens.perPlane[plane]);
        EXPECT_EQ(screens.perPlane[plane]->width(), 120) << plane;
    }
    // a later job in mode 2 has no per-plane screens and loads "FINEDITHER"
    select(2);
    EXPECT_FALSE(screens.perPlane[0]);
    EXPECT_EQ(screens.common.width(), 128);
}

TEST_F(ScreenSelection, ModesPickTheirScreens) {
    struct Case {
        int mode, w;
    };
    // Modes 12 and -1 lie outside the known range and end up with the same width as mode 2.
    const Case cases[] = {{0, 16}, {1, 16}, {2, 128}, {3, 8}, {6, 128}, {12, 128}, {-1, 128}};
    for (const Case& c : cases) {
        select(c.mode);
        EXPECT_EQ(screens.common.width(), c.w) << "mode " << c.mode;
    }
    select(3);
    select(11);  // the previous job's screen stays
    EXPECT_EQ(screens.common.width(), 8);
    // Rows lie 256 entries apart even for this 8-wide screen, so the index means row 3, column 3.
    EXPECT_EQ(screens.common.thresholds()[3 * 256 + 3], 0);  // the clustered dot's centre
}

}  // namespace
}  // namespace vz
