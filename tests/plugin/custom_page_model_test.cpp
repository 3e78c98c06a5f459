#include "plugin/custom_page_model.h"

#include <gtest/gtest.h>

namespace vz {
namespace {

DriverState customised() {
    DriverState state;
    state.setDeviceDefaults();
    state.setNarrowCarriage(true);
    state.setRollMedia(false);
    state.setInkSet(3);
    state.setDotStyle(4);
    state.setPasses(6);
    state.setResolutionX(540);
    state.setResolutionY(360);
    state.setPrinterIndex(2);
    state.setMediaWidth(600.0f);
    state.setMediaLength(900.0f);
    return state;
}

TEST(CustomPage, StandardSizesAndOrientation) {
    ASSERT_EQ(standardSizeCount(), 41);
    EXPECT_EQ(standardSizeItem(0), "ANSI A\t8.5\t11\ti");
    EXPECT_EQ(standardSizeItem(39), "2A\t1189\t1682\tm");
    EXPECT_EQ(standardSizeItem(40), "Custom");
    CustomPageFields f = showCustomPage(customised());
    ASSERT_TRUE(chooseStandardSize(f, 0, false));
    EXPECT_FLOAT_EQ(f.widthMm, 215.9f);
    EXPECT_FLOAT_EQ(f.lengthMm, 279.4f);
    ASSERT_TRUE(chooseStandardSize(f, 0, true));
    EXPECT_FLOAT_EQ(f.widthMm, 279.4f);
    EXPECT_FLOAT_EQ(f.lengthMm, 215.9f);
    // the orientation buttons exchange whatever produced the values
    exchangeOrientation(f);
    EXPECT_FLOAT_EQ(f.widthMm, 215.9f);
    EXPECT_FLOAT_EQ(f.lengthMm, 279.4f);
    ASSERT_TRUE(chooseStandardSize(f, 5, false));  // ISO A4 in millimetres
    EXPECT_FLOAT_EQ(f.widthMm, 210.0f);
    EXPECT_FLOAT_EQ(f.lengthMm, 297.0f);
    EXPECT_FALSE(chooseStandardSize(f, 40, false));  // "Custom" changes nothing
    EXPECT_FLOAT_EQ(f.widthMm, 210.0f);
    // parts split at blanks, tabs and commas
    EXPECT_EQ(standardSizeOf("Own\t10, 20 i", false), (std::pair{254.0f, 508.0f}));
    EXPECT_EQ(standardSizeOf("Own\t10\t20", false), std::nullopt);
}

TEST(CustomPage, ShowAndTake) {
    const DriverState state = customised();
    CustomPageFields f = showCustomPage(state);
    EXPECT_TRUE(f.narrowCarriage);
    EXPECT_FALSE(f.roll);
    EXPECT_EQ(f.inkSetItem, 3);
    EXPECT_EQ(f.dotStyleItem, 4);
    EXPECT_EQ(f.dpiX, "540");
    DriverState taken;
    taken.setDeviceDefaults();
    takeCustomPage(f, taken);
    EXPECT_EQ(taken.bytes(), [&] {
        DriverState expected = state;
        expected.setPrinterIndex(-1);  // not a field of the form
        return expected.bytes();
    }());

    // an ink set the form does not offer shows no item; a dot style out of range shows item 0, stored as 0
    DriverState odd = state;
    odd.setInkSet(5);
    odd.setDotStyle(9);
    f = showCustomPage(odd);
    EXPECT_EQ(f.inkSetItem, -1);
    EXPECT_EQ(f.inkSetNumber, 5);
    EXPECT_EQ(f.dotStyleItem, 0);
    takeCustomPage(f, odd);
    EXPECT_EQ(odd.dotStyle(), 0);
    EXPECT_EQ(odd.inkSet(), 5);

    // letters in "dpi x": the device defaults, the queue too
    f = showCustomPage(state);
    f.dpiX = "72O";
    DriverState reset = state;
    takeCustomPage(f, reset);
    DriverState defaults = state;
    defaults.setDeviceDefaults();
    EXPECT_EQ(reset.bytes(), defaults.bytes());
}

TEST(CustomPage, CarriageChoosesARollOfItsWidth) {
    CustomPageFields f = showCustomPage(customised());
    chooseCarriage(f, false);
    EXPECT_FALSE(f.narrowCarriage);
    EXPECT_TRUE(f.roll);
    EXPECT_FLOAT_EQ(f.widthMm, 1350.0f);
    EXPECT_FLOAT_EQ(f.lengthMm, 0.0f);
    chooseCarriage(f, true);
    EXPECT_FLOAT_EQ(f.widthMm, 1066.0f);
}

}  // namespace
}  // namespace vz
