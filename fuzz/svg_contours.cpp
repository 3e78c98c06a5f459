// Cut drawings: any text parses and places its contours, or throws SvgError;
// what is placed lies on the media, every contour has two points or more, and
// however the drawing multiplies its shapes the points stay bounded.
#include <string>

#include "fuzz_support.h"
#include "host/svg_contours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(vz::fuzz::text(data, size));
    riphost::CutPlacement place;
    place.printWidthMm = 500;
    place.printHeightMm = 300;
    place.offsetMm = {2, 3};
    place.mediaWidthMm = 1600;
    // The last byte picks a layer now and then, so layer selection is reached.
    if (size > 0 && (data[size - 1] & 7) == 0) place.layer = "cut";
    try {
        const std::vector<riphost::Contour> contours = riphost::SvgDrawing::parse(text).contours(place);
        std::size_t points = 0;
        for (const riphost::Contour& c : contours) {
            VZ_FUZZ_CHECK(c.points.size() >= 2);
            points += c.points.size();
            for (const riphost::Point& p : c.points) {
                VZ_FUZZ_CHECK(p.x >= -0.0125 && p.x <= 502.0125);
                VZ_FUZZ_CHECK(p.y >= -0.0125 && p.y <= 303.0125);
            }
        }
        VZ_FUZZ_CHECK(points <= 2'000'000);
    } catch (const riphost::SvgError&) {
    }
    return 0;
}
