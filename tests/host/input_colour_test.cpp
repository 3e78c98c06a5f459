#include "host/input_colour.h"

#include <gtest/gtest.h>

#include "host/picture_fixtures.h"
#include "support/temp_folder.h"
#include "vezezu_do/vezezu_do.h"

namespace riphost {
namespace {

ImageInfo picture(ImageColours colours, std::vector<uint8_t> icc = {}) {
    ImageInfo info;
    info.width = 2;
    info.height = 1;
    info.colours = colours;
    info.iccProfile = std::move(icc);
    return info;
}

TEST(InputColour, EachKindOfPictureGoesToItsInputMode) {
    vz::test::TempFolder dir;
    const std::string cmykProfile = (dir / "press.icc").string();
    vz::test::writeFileBytes(cmykProfile, pressCmykProfile());
    struct Case {
        ImageInfo info;
        InputColourChoice choice;
        int32_t mode;
        const char* description;
    } cases[] = {
        {picture(ImageColours::Rgb), {}, VZ_INPUT_RGB, "untagged RGB"},
        {picture(ImageColours::Rgb, test::srgbProfile()), {}, VZ_INPUT_RGB, "embedded profile \"sRGB built-in\" to the driver's RGB"},
        {picture(ImageColours::Rgb, test::adobeRgbProfile()), {}, VZ_INPUT_LAB, "embedded profile"},
        {picture(ImageColours::Rgb, test::adobeRgbProfile()), {"none", false}, VZ_INPUT_RGB, "RGB numbers as they are"},
        {picture(ImageColours::Lab), {}, VZ_INPUT_LAB, "L*a*b*"},
        {picture(ImageColours::Cmyk), {}, VZ_INPUT_LAB, "CMYK without a profile, taken as \"riphost press CMYK"},
        {picture(ImageColours::Cmyk), {cmykProfile, false}, VZ_INPUT_LAB, "input profile"},
        {picture(ImageColours::Cmyk), {"", true}, VZ_INPUT_DIRECT_INKS, "exact ink amounts"},
        {picture(ImageColours::Cmyk), {"none", false}, VZ_INPUT_DIRECT_INKS, "exact ink amounts"},
    };
    for (const Case& c : cases) {
        InputColour colour(c.info, c.choice);
        EXPECT_EQ(colour.inputMode(), c.mode) << c.description;
        EXPECT_NE(colour.description().find(c.description), std::string::npos) << colour.description();
    }
}

TEST(InputColour, ProfilesThatDoNotFitAreRefused) {
    vz::test::TempFolder dir;
    vz::test::writeFileBytes(dir / "text.icc", {'n', 'o', 't', ' ', 'I', 'C', 'C'});
    vz::test::writeFileBytes(dir / "press.icc", pressCmykProfile());
    ImageInfo damaged = picture(ImageColours::Rgb);
    damaged.iccProblem = "its ICC profile markers do not fit together";
    struct Case {
        ImageInfo info;
        InputColourChoice choice;
        const char* message;
    } cases[] = {
        {picture(ImageColours::Rgb), {(dir / "text.icc").string(), false}, "is not a readable ICC profile"},
        {picture(ImageColours::Rgb), {(dir / "missing.icc").string(), false}, "cannot read the input profile"},
        {picture(ImageColours::Rgb), {(dir / "press.icc").string(), false}, "does not describe a RGB picture"},
        {picture(ImageColours::Cmyk, test::srgbProfile()), {}, "does not describe a CMYK picture"},
        {picture(ImageColours::Rgb), {"", true}, "--raw-inks prints CMYK pictures"},
        {picture(ImageColours::Lab), {(dir / "press.icc").string(), false}, "needs no --input-profile"},
        {damaged, {}, "markers do not fit together; give --input-profile"},
    };
    for (const Case& c : cases) {
        try {
            InputColour colour(c.info, c.choice);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const ImageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // The damaged tag does not stand in the way of a profile the user names.
    EXPECT_EQ(InputColour(damaged, {"none", false}).inputMode(), VZ_INPUT_RGB);
}

TEST(InputColour, ConvertedColoursKeepWhiteAndGreysNeutral) {
    // An sRGB picture fits in the driver's RGB space: white stays white and greys
    // stay neutral, sRGB's curve taken to the driver's 2.2 power law.
    InputColour srgb(picture(ImageColours::Rgb, test::srgbProfile()), {});
    const uint8_t rgb[6] = {255, 255, 255, 119, 119, 119};
    uint8_t out[6];
    srgb.convert(rgb, out);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], 255);
    for (int c = 3; c < 6; ++c) EXPECT_NEAR(out[c], 118, 1);  // linear 0.184 either way
    // A grey picture with a grey profile (its rows carry each grey three times).
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    ImageInfo grey = picture(ImageColours::Rgb, test::profileBytes(cmsCreateGrayProfile(cmsD50_xyY(), gamma)));
    cmsFreeToneCurve(gamma);
    grey.grey = true;
    InputColour greyColour(grey, {});
    EXPECT_EQ(greyColour.inputMode(), VZ_INPUT_RGB);
    greyColour.convert(rgb, out);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], 255);
    for (int c = 3; c < 6; ++c) EXPECT_NEAR(out[c], 119, 1);
    // Adobe RGB is wider: it reaches the driver as L*a*b*, white as L* 100 with
    // a* = b* = 0 exactly, so that it prints no ink, and greys neutral.
    InputColour adobe(picture(ImageColours::Rgb, test::adobeRgbProfile()), {});
    uint8_t lab[6];
    adobe.convert(rgb, lab);
    EXPECT_EQ(lab[0], 255);
    EXPECT_EQ(lab[1], 128);
    EXPECT_EQ(lab[2], 128);
    EXPECT_NEAR(lab[4], 128, 1);
    EXPECT_NEAR(lab[5], 128, 1);
    // The press CMYK space, relative to its paper: bare paper is white, all four
    // inks full are L* 0 (the printer's black), black alone is a little lighter,
    // cyan alone is a blue-green of press lightness.
    InputColour press(picture(ImageColours::Cmyk), {});
    const uint8_t paperAndBlack[8] = {0, 0, 0, 0, 0, 0, 0, 255}, fullAndCyan[8] = {255, 255, 255, 255, 255, 0, 0, 0};
    press.convert(paperAndBlack, lab);
    EXPECT_EQ(lab[0], 255);
    EXPECT_EQ(lab[1], 128);
    EXPECT_EQ(lab[2], 128);
    EXPECT_NEAR(lab[3] / 2.55, 12, 3);
    press.convert(fullAndCyan, lab);
    EXPECT_EQ(lab[0], 0);
    EXPECT_NEAR(lab[3] / 2.55, 57, 3);
    EXPECT_LT(lab[4], 128 - 30);
    EXPECT_LT(lab[5], 128 - 40);
}

}  // namespace
}  // namespace riphost
