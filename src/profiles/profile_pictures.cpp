/*
 * Renders a profile's gamut chart and its ink curves, and frames a finished picture for display.
 * The gamut path needs the shared colour engine, with load, draw and free in that order, while the
 * tone graph parses the curves from the profile file by itself. Framing takes a bitmap from the
 * caller and knows nothing of profiles. Nothing is kept here between calls.
 */
#include "profiles/profile_pictures.h"

#include <array>

#include "colour/colour_engine.h"
#include "colour/gamut_chart.h"
#include "colour/profile_paths.h"
#include "colour/profile_tables.h"
#include "platform/ini_file.h"

namespace vz {

namespace {

constexpr PixelColour kBlack{0, 0, 0};
constexpr PixelColour kWhite{255, 255, 255};

}  // namespace

std::optional<Bitmap> ProfileGamutPreview(const std::filesystem::path& profilePath, ColourEngine& engine) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(profilePath, ec)) return std::nullopt;
    // Without a device lookup table no chart is drawn; the substitute picture in the profile's
    // folder is tried, and one that cannot be read counts the same as a missing one.
    if (ProfileDeviceLutPath(profilePath).empty()) {
        std::filesystem::path notFound = profilePath.parent_path() / "NotFound.PrvBMP";
        if (!std::filesystem::is_regular_file(notFound, ec)) return std::nullopt;
        try {
            return readBmp(notFound);
        } catch (const BitmapError&) {
            return std::nullopt;
        }
    }
    engine.LoadProfile(profilePath.string(), false, 0.0);
    Bitmap chart = GamutComparisonChart(engine, kProfilePictureSize, kProfilePictureSize);
    engine.FreeProfile();
    return chart;
}

Bitmap ProfileToneGraph(const std::filesystem::path& profilePath, PixelColour face) {
    // The curves are read as the colour engine reads them for printing (gamma 0:
    // the profile's own curves), without loading the profile into the engine, so
    // showing a graph never unloads the profile a job is using.
    IniFile profile(profilePath);
    const InkCurves inks = InkCurves::read(valuesOf(profile), 0.0);

    constexpr int32_t W = kProfilePictureSize, H = kProfilePictureSize;
    Bitmap graph(W, H, 24);
    fillBitmap(graph.raw(), face);
    constexpr PixelColour grid{160, 160, 160};
    for (int32_t i = 1; i <= 9; ++i) {
        drawLine(graph.raw(), i * W / 10, 0, i * W / 10, H - 1, grid);
        drawLine(graph.raw(), 0, i * H / 10, W - 1, i * H / 10, grid);
    }

    struct Curve {
        const ByteTable* table;  // nullptr: the identity line
        PixelColour colour;
    };
    const std::array<Curve, 7> curves{{
        {&inks.curves[InkCurves::green], {0, 128, 0}},
        {&inks.curves[InkCurves::orange], {255, 0, 0}},
        {&inks.curves[InkCurves::yellow], {255, 255, 0}},
        {&inks.curves[InkCurves::magenta], {128, 0, 128}},
        {&inks.curves[InkCurves::cyan], {0, 255, 255}},
        {&inks.curves[InkCurves::black], kBlack},
        {nullptr, {192, 192, 192}},
    }};
    for (const Curve& curve : curves) {
        int32_t lastX = 0, lastY = 0;
        for (int32_t i = 0; i < 256; ++i) {
            const int32_t out = curve.table ? (*curve.table)[std::size_t(i)] : i;
            // Multiplying before dividing keeps the precision. Values 0 to 255 land on 2 to 148 in
            // x and on 148 down to 2 in y, clear of the frame; 128 gives 18688 / 255 = 73, so x
            // and y are both 75.
            const int32_t x = (W - 4) * out / 255 + 2;
            const int32_t y = H - i * (H - 4) / 255 - 2;
            if (i > 0) drawLine(graph.raw(), lastX, lastY, x, y, curve.colour);
            lastX = x;
            lastY = y;
        }
    }
    drawRectangle(graph.raw(), 0, 0, W, H, kBlack);
    return graph;
}

Bitmap FramePreview(PixelColour background, const VzBitmap* picture) {
    if (picture) checkBitmap(*picture);
    constexpr int32_t W = kProfilePictureSize, H = kProfilePictureSize;
    Bitmap framed(W, H, 24);
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
            PixelColour colour = kWhite;
            if (picture && x < picture->width && y < picture->height) {
                colour = pixelAt(*picture, x, y);
                // Cleared so that whatever the picture carries in this byte reaches neither the
                // comparison with kWhite nor the framed copy.
                colour.spare = 0;
            }
            // Positions outside the picture are still kWhite here and take the background too;
            // 254, 255, 255 is not pure white and stays.
            setPixel(framed.raw(), x, y, colour == kWhite ? background : colour);
        }
    drawRectangle(framed.raw(), 0, 0, W, H, kBlack);
    return framed;
}

}  // namespace vz
