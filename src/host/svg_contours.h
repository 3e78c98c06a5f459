// Cut contours from an SVG drawing: paths, polylines, polygons, lines,
// rectangles, circles and ellipses, with their transforms, flattened into
// polylines in millimetres on the media (x across, y along the feed).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace riphost {

class SvgError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Point {
    double x = 0, y = 0;
};

struct Contour {
    std::vector<Point> points;  // at least two; a closed shape repeats its first point at the end
};

// Curves are flattened so that no chord strays more than `toleranceMm` from the curve.
std::vector<Contour> readSvgContours(const std::filesystem::path& file, double toleranceMm = 0.05);
std::vector<Contour> parseSvgContours(const std::string& text, double toleranceMm = 0.05);

}  // namespace riphost
