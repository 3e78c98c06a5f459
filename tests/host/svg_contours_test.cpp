#include "host/svg_contours.h"

#include <cmath>

#include <gtest/gtest.h>

namespace riphost {
namespace {

std::string drawing(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<!-- cut lines -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" "
           "height=\"50mm\" viewBox=\"0 0 200 100\">" + body + "</svg>";
}

double maxRadiusError(const Contour& c, Point centre, double r) {
    double worst = 0;
    for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
        Point a = c.points[i], b = c.points[i + 1];
        for (double t : {0.0, 0.5}) {  // the vertices and the middle of each chord
            double x = a.x + (b.x - a.x) * t - centre.x, y = a.y + (b.y - a.y) * t - centre.y;
            worst = std::max(worst, std::fabs(std::hypot(x, y) - r));
        }
    }
    return worst;
}

TEST(SvgContours, ShapesComeOutInMillimetres) {
    // The viewBox maps 200 x 100 user units onto 100 x 50 mm: half a millimetre each.
    auto contours = parseSvgContours(drawing(
        "<rect x=\"20\" y=\"10\" width=\"40\" height=\"20\"/>"
        "<polyline points=\"0,0 10,0 10,10\"/>"
        "<g transform=\"translate(100,0) scale(2)\"><line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\"/></g>"
        "<path d=\"M 10 90 h 20 v -10 z m 50 0 l 10 0\"/>"
        "<defs><rect width=\"5\" height=\"5\"/></defs>"));
    ASSERT_EQ(contours.size(), 5u);
    const Contour& rect = contours[0];
    ASSERT_EQ(rect.points.size(), 5u);
    EXPECT_DOUBLE_EQ(rect.points[0].x, 10);
    EXPECT_DOUBLE_EQ(rect.points[0].y, 5);
    EXPECT_DOUBLE_EQ(rect.points[2].x, 30);
    EXPECT_DOUBLE_EQ(rect.points[2].y, 15);
    EXPECT_DOUBLE_EQ(rect.points[4].x, 10);  // closed: back at the start
    EXPECT_EQ(contours[1].points.size(), 3u);
    EXPECT_DOUBLE_EQ(contours[2].points[1].x, 60);  // (100 + 2 * 10) / 2
    EXPECT_DOUBLE_EQ(contours[2].points[1].y, 5);
    const Contour& triangle = contours[3];
    ASSERT_EQ(triangle.points.size(), 4u);
    EXPECT_DOUBLE_EQ(triangle.points[1].x, 15);
    EXPECT_DOUBLE_EQ(triangle.points[2].y, 40);
    // After 'z' a relative move starts from the closed subpath's start.
    EXPECT_DOUBLE_EQ(contours[4].points[0].x, 30);
    EXPECT_DOUBLE_EQ(contours[4].points[1].x, 35);
}

TEST(SvgContours, CurvesStayWithinTheTolerance) {
    auto contours = parseSvgContours(
        drawing("<circle cx=\"100\" cy=\"50\" r=\"40\"/>"
                "<path d=\"M 60 50 A 40 40 0 0 1 140 50\"/>"
                // A cubic approximation of a quarter circle of radius 40 around (100, 50).
                "<path d=\"M140,50C140,72.091 122.091,90 100,90\"/>"),
        0.05);
    ASSERT_EQ(contours.size(), 3u);
    EXPECT_LT(maxRadiusError(contours[0], {50, 25}, 20), 0.06);
    EXPECT_LT(maxRadiusError(contours[1], {50, 25}, 20), 0.06);
    // The arc from (30, 25) over the top to (70, 25) mm: its middle point is at the top.
    const Contour& arc = contours[1];
    double minY = 1e9;
    for (Point p : arc.points) minY = std::min(minY, p.y);
    EXPECT_NEAR(minY, 5, 0.06);
    EXPECT_LT(maxRadiusError(contours[2], {50, 25}, 20), 0.06);
    EXPECT_DOUBLE_EQ(contours[2].points.back().x, 50);
    EXPECT_DOUBLE_EQ(contours[2].points.back().y, 45);
}

TEST(SvgContours, BadDrawingsAreRefused) {
    const char* bad[] = {
        "<html></html>",
        "<svg><path d=\"10 10 L 5 5\"/></svg>",
        "<svg><path d=\"M 10 x\"/></svg>",
        "<svg><path d=\"M 0 0 Q 1\"/></svg>",
        "<svg><g transform=\"spin(3)\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></g></svg>",
        "<svg><rect width=\"3",
        "<svg viewBox=\"0 0 0 0\"></svg>",
    };
    for (const char* text : bad) EXPECT_THROW(parseSvgContours(text), SvgError) << text;
    EXPECT_THROW(readSvgContours("/no/such/file.svg"), SvgError);
    // A drawing without shapes is valid and cuts nothing.
    EXPECT_TRUE(parseSvgContours(drawing("")).empty());
}

}  // namespace
}  // namespace riphost
