// The tone graph of a profile's ink curves and the frame around profile pictures.
#include "profiles/profile_pictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "colour/colour_engine.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

using test::TempFolder;

// Builds the 256 entries of a flat curve. The comma goes in front of each entry but the first, so
// no empty entry trails at the end.
std::string constantCurve(int value) {
    std::string text;
    for (int i = 0; i < 256; ++i) {
        if (i) text += ',';
        text += std::to_string(value);
    }
    return text;
}

constexpr PixelColour kFace{212, 208, 200};
constexpr PixelColour kBlack{0, 0, 0}, kGrid{160, 160, 160}, kSilver{192, 192, 192};

TEST(ProfileToneGraph, GridIdentityLineAndFrameWithoutCurves) {
    TempFolder dir;
    // A missing file and a folder passed as the profile are both treated as a profile without
    // curves: the graph is still drawn and nothing is thrown.
    for (const std::filesystem::path& path : {dir / "missing.icc", dir.path()}) {
        Bitmap graph = ProfileToneGraph(path, kFace);
        ASSERT_EQ(graph.width(), 150);
        ASSERT_EQ(graph.height(), 150);
        ASSERT_EQ(graph.bitsPerPixel(), 24);
        // Rows count downwards, so the identity runs from the bottom left (2, 148) to the top
        // right (148, 2) through the middle (75, 75). The frame takes up the outermost pixels, 0
        // and 149.
        const struct { int32_t x, y; PixelColour colour; } pixels[] = {
            {0, 0, kBlack}, {149, 149, kBlack}, {0, 80, kBlack}, {80, 149, kBlack},  // frame
            {5, 5, kFace}, {140, 140, kFace},
            {15, 10, kGrid}, {135, 10, kGrid}, {10, 135, kGrid}, {60, 5, kGrid},
            {2, 148, kSilver}, {148, 2, kSilver}, {75, 75, kSilver},  // every curve is the identity; silver is last
        };
        for (const auto& p : pixels) EXPECT_EQ(pixelAt(graph.raw(), p.x, p.y), p.colour) << p.x << "," << p.y;
    }
}

TEST(ProfileToneGraph, CurvesInTheirColoursAndDrawingOrder) {
    TempFolder dir;
    std::ofstream(dir / "p.icc") << "[Curves]\nBlack=" << constantCurve(0) << "\nCyan=" << constantCurve(255)
                                 << "\nGreen=" << constantCurve(128) << "\nMagenta=" << constantCurve(128) << "\n";
    Bitmap graph = ProfileToneGraph(dir / "p.icc", kFace);
    // The curve's value sets the column and the entry's index the row, so a flat curve is a
    // vertical line. Values 0 to 255 span columns 2 to 148, which puts 128 at column 75.
    EXPECT_EQ(pixelAt(graph.raw(), 2, 75), kBlack);                          // all 0: the left edge
    EXPECT_EQ(pixelAt(graph.raw(), 148, 75), (PixelColour{0, 255, 255}));   // all 255: the right edge
    // Row 40 lies away from the diagonal, which crosses column 75 only at the middle. Green and
    // magenta share this column, so the pixel shows which of them is drawn later.
    EXPECT_EQ(pixelAt(graph.raw(), 75, 40), (PixelColour{128, 0, 128}));    // magenta over green
    EXPECT_EQ(pixelAt(graph.raw(), 75, 75), kSilver);                       // identity last of all
}

TEST(FramePreview, CopiesTheTopLeftWithWhiteAsBackgroundInABlackFrame) {
    constexpr PixelColour white{255, 255, 255}, red{255, 0, 0}, background{10, 20, 30};
    // Wider and lower than the 150 by 150 frame, so one picture covers both cutting off columns
    // and filling the rows it lacks.
    Bitmap picture(200, 100, 32);
    // The fourth byte is neither 0 nor 255, so a comparison of whole 32-bit pixels would miss this
    // white and leave it in place.
    fillBitmap(picture.raw(), {255, 255, 255, 77});
    setPixel(picture.raw(), 10, 10, {255, 0, 0, 5});
    setPixel(picture.raw(), 160, 10, red);  // beyond the 150 columns

    Bitmap framed = FramePreview(background, &picture.raw());
    ASSERT_EQ(framed.width(), 150);
    ASSERT_EQ(framed.height(), 150);
    ASSERT_EQ(framed.bitsPerPixel(), 24);
    EXPECT_EQ(pixelAt(framed.raw(), 10, 10), red);
    EXPECT_EQ(pixelAt(framed.raw(), 20, 20), background);   // white whatever its fourth byte
    EXPECT_EQ(pixelAt(framed.raw(), 20, 120), background);  // below the picture
    EXPECT_EQ(pixelAt(framed.raw(), 0, 0), kBlack);
    EXPECT_EQ(pixelAt(framed.raw(), 149, 10), kBlack);
    // Column 148 already shows the background, so the frame is one pixel wide.
    EXPECT_EQ(pixelAt(framed.raw(), 148, 10), background);

    // Without a picture the result is just the background inside its frame.
    Bitmap none = FramePreview(white, nullptr);
    EXPECT_EQ(pixelAt(none.raw(), 75, 75), white);
    EXPECT_EQ(pixelAt(none.raw(), 75, 149), kBlack);

    // Only this copy's stride is changed. A row of 200 pixels at 32 bits takes 800 bytes, so a
    // stride of 4 cannot be right and must be refused before any pixel is read.
    VzBitmap broken = picture.raw();
    broken.stride = 4;
    EXPECT_THROW(FramePreview(background, &broken), BitmapError);
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(ProfileGamutPreview, ChartForAProfileWithATableAndTheFallbacks) {
    test::TempFolder dir;
    ColourEngine engine(dir.path());
    // A missing profile gives an empty result, not the fallback picture or an exception.
    EXPECT_FALSE(ProfileGamutPreview(dir / "missing.icc", engine));

    // No device table and no "NotFound.PrvBMP": nothing; with the picture: the picture.
    std::ofstream(dir / "Plain.icc") << "[Profile Info]\n";
    EXPECT_FALSE(ProfileGamutPreview(dir / "Plain.icc", engine));
    // The marker's odd size of 3 by 2 tells the fallback picture from the 150 by 150 chart.
    Bitmap marker(3, 2, 24);
    fillBitmap(marker.raw(), {1, 2, 3});
    writeBmp(dir / "NotFound.PrvBMP", marker.raw());
    std::optional<Bitmap> shown = ProfileGamutPreview(dir / "Plain.icc", engine);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 3);

    // A profile that names its table gets the chart, and leaves the engine empty.
    std::ofstream(dir / "Vinyl.icc") << "[Lookup Tables]\nCIECAM97LUT=Vinyl.lut\n";
    // Naming the table is what selects the chart over the fallback picture, which is still in the
    // folder; the test writes no file called Vinyl.lut.
    std::optional<Bitmap> chart = ProfileGamutPreview(dir / "Vinyl.icc", engine);
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->width(), 150);
    EXPECT_EQ(chart->height(), 150);
    // The engine belongs to the caller, so a preview must not leave its profile loaded there.
    EXPECT_FALSE(engine.profileLoaded());
    // A 24-bit pixel takes three bytes, so this points at column 75 of row 10, on the vertical
    // axis. The three bytes are added as ints, and a sum of 0 means that each is 0, so the axis is
    // black.
    const uint8_t* axis = chart->row(10) + 3 * 75;
    EXPECT_EQ(axis[0] + axis[1] + axis[2], 0);

    // Only when the build folder is known are the pictures also saved there for viewing. Nothing
    // in this block is checked by an expectation, so the test passes without the variable too.
    if (const char* build = std::getenv("VZ_BUILD_DIR")) {
        std::filesystem::path screens = std::filesystem::path(build) / "screens";
        std::filesystem::create_directories(screens);
        writeBmp(screens / "profile_gamut.bmp", FramePreview({236, 233, 216}, &chart->raw()).raw());
        std::ofstream(dir / "Curves.icc") << "[Curves]\nCyan=" << constantCurve(128) << "\n";
        writeBmp(screens / "profile_tone_graph.bmp", ProfileToneGraph(dir / "Curves.icc").raw());
    }
}

}  // namespace
}  // namespace vz
