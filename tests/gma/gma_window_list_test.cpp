// Window files, the cascade offset and the arrangement of GMA windows.
#include <fstream>

#include <gtest/gtest.h>

#include "gma/gma_window_list.h"
#include "platform/ini_file.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

TEST(GmaWindowFile, RoundTripKeepsEveryRecordInOrderWithTheOriginal) {
    test::TempFolder dir;
    std::filesystem::path file = dir / "set.gmw";
    std::ofstream(file) << "[OLD]\nJUNK=1\n";  // the writer starts from an empty file
    GmaRecord original;
    original.desc = "Original";
    original.method = kOriginalWindowMethod;
    GmaRecord photo;
    photo.desc = "Photo";
    photo.intent = 3;
    photo.global = {0.0, 0.9, 0.12345, 0.6, 0.4, 0.37};
    photo.hues[9].params = {-0.44, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    WriteGmaWindowFile(file, {original, photo}, "VEZEZU_SOL_CMYK_NORMAL.icc");

    IniFile ini(file);
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"GMW_0", "GMW_1", "GMA WINDOWS"}));

    GmaRecord base;
    base.global[0] = 0.5;  // carries over: it is never stored
    GmaWindowFile read = ReadGmaWindowFile(file, base);
    EXPECT_EQ(read.profileName, "VEZEZU_SOL_CMYK_NORMAL.icc");
    ASSERT_EQ(read.count, 2);
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].method, kOriginalWindowMethod);
    EXPECT_EQ(read.records[0].desc, "Original");
    EXPECT_EQ(read.records[1].desc, "Photo");
    EXPECT_EQ(read.records[1].intent, 3);
    EXPECT_NEAR(read.records[1].global[2], 0.1235, 1e-12);  // four decimals
    EXPECT_EQ(read.records[1].global[0], 0.0);  // the stored value wins when present
    EXPECT_EQ(read.records[1].hues[9].params, photo.hues[9].params);
    EXPECT_EQ(read.records[1].hues[9].name, "Blue");
}

TEST(GmaWindowFile, EmptyAndMissingFilesHoldNoWindows) {
    test::TempFolder dir;
    WriteGmaWindowFile(dir / "none.gmw", {}, "P.icc");
    EXPECT_EQ(ReadGmaWindowFile(dir / "none.gmw", GmaRecord{}).count, 0);
    EXPECT_TRUE(ReadGmaWindowFile(dir / "missing.gmw", GmaRecord{}).records.empty());
}

TEST(GmaWindowFile, ProfileNamesCompareWithoutCase) {
    EXPECT_EQ(ProfileMismatchText("vinyl.ICC", "VINYL.icc"), "");
    EXPECT_EQ(ProfileMismatchText("A.icc", "B.icc"),
              "These GMA Windows where created for a different profile!\r\rA.icc\rB.icc");
}

TEST(GmaWindowList, CascadeOffsetRunsAndFallsBack) {
    int offset = 0;
    std::vector<int> seen;
    for (int added = 1; added <= 6; ++added) seen.push_back(offset = NextCascadeOffset(offset, added, 300));
    EXPECT_EQ(seen, (std::vector<int>{18, 36, 54, 72, 90, 0}));
    EXPECT_EQ(NextCascadeOffset(54, 0, 300), 0);
}

TEST(GmaWindowList, TileAndCascade) {
    // Two of 100 x 80 then one of 150 x 60 in a panel 260 wide.
    std::vector<WindowRect> windows{{0, 0, 100, 80}, {0, 0, 100, 80}, {0, 0, 150, 60}, {0, 0, 50, 50}};
    EXPECT_EQ(TileWindows(windows, 260), (std::vector<WindowRect>{{0, 0, 100, 80}, {100, 0, 100, 80},
                                                                  {0, 60, 150, 60}, {150, 60, 50, 50}}));
    // Windows wider than the panel each start a new row.
    std::vector<WindowRect> wide{{0, 0, 300, 40}, {0, 0, 300, 40}, {0, 0, 300, 40}};
    EXPECT_EQ(TileWindows(wide, 200), (std::vector<WindowRect>{{0, 0, 300, 40}, {0, 40, 300, 40}, {0, 80, 300, 40}}));
    EXPECT_EQ(CascadeWindows(windows)[3], (WindowRect{150, 150, 50, 50}));
}

TEST(GmaWindowList, DraggedWindowSnapsToNeighbours) {
    const std::vector<WindowRect> other{{100, 100, 80, 60}};
    struct Case {
        WindowRect proposed, snapped;
    } cases[] = {
        {{183, 104, 50, 40}, {180, 100, 50, 40}},  // beside its right edge, tops aligned
        {{45, 98, 50, 40}, {50, 100, 50, 40}},     // beside its left edge
        {{103, 163, 50, 40}, {100, 160, 50, 40}},  // below it, left edges aligned
        {{300, 300, 50, 40}, {300, 300, 50, 40}},  // far away: untouched
        {{-5, -9, 50, 40}, {0, 0, 50, 40}},        // never beyond the panel's top left
    };
    for (const Case& c : cases) EXPECT_EQ(SnapWindow(c.proposed, other), c.snapped) << c.proposed.x;
}

}  // namespace
}  // namespace vz
