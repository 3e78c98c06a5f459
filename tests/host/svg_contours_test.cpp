/*
 * Checks how SVG drawings become cut contours, lists of points in millimetres on the media. As a
 * rule a test wraps a fragment with drawing(), passes it with a CutPlacement through cuts(), which
 * parses the text and then places it, and compares the points or the number of contours. Refusals
 * go through cutError(), which turns the SvgError into its message. The runaway-curve test also
 * drives the flattener directly, to choose its tolerance and point limit, and the last test covers
 * the parsing of cut offsets. The tests share no state, so they can run in any order.
 */
#include "host/svg_contours.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "host/svg_geometry.h"

namespace riphost {
namespace {

// A drawing of 100 x 50 mm whose user units are millimetres, printed at that size.
std::string drawing(const std::string& body, const std::string& root = "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"") {
    // The xlink prefix is declared here because one of the use cases below writes xlink:href. A
    // caller's root replaces the size and viewBox together; an empty root leaves the drawing with
    // neither.
    return "<?xml version=\"1.0\"?>\n<!-- cut lines -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + root + ">" + body + "</svg>";
}

// The default print matches the default drawing, 100 x 50 mm, so coordinates in a body can be read
// directly as millimetres on the media. Offset, media width and layer keep the defaults of
// CutPlacement until a test sets them.
CutPlacement print(double width = 100, double height = 50) {
    CutPlacement p;
    p.printWidthMm = width;
    p.printHeightMm = height;
    return p;
}

// Parsing and placing both happen here, so an SvgError from either stage reaches the caller.
std::vector<Contour> cuts(const std::string& svg, const CutPlacement& p = print()) {
    return SvgDrawing::parse(svg).contours(p);
}

// An empty result means the drawing was accepted. Other exception types are not caught and fail
// the test.
std::string cutError(const std::string& svg, const CutPlacement& p = print()) {
    try {
        cuts(svg, p);
    } catch (const SvgError& e) {
        return e.what();
    }
    return "";
}

// The largest distance of the vertices and chord middles from a circle.
double maxRadiusError(const Contour& c, Point centre, double r) {
    // A chord between two points of a circle strays furthest at its middle, so t = 0 and t = 0.5
    // are enough. With fewer than two points the loop does not run and the result is 0, which is
    // why callers assert the number of contours or points first. Writing i + 1 < size avoids the
    // wrap that size - 1 would give for an empty contour.
    double worst = 0;
    for (std::size_t i = 0; i + 1 < c.points.size(); ++i) {
        Point a = c.points[i], b = c.points[i + 1];
        for (double t : {0.0, 0.5}) {
            double x = a.x + (b.x - a.x) * t - centre.x, y = a.y + (b.y - a.y) * t - centre.y;
            worst = std::max(worst, std::fabs(std::hypot(x, y) - r));
        }
    }
    return worst;
}

TEST(SvgContours, ShapesComeOutInMillimetres) {
    // 200 x 100 user units onto 100 x 50 mm: half a millimetre each.
    auto contours = cuts(drawing(
        "<rect x=\"20\" y=\"10\" width=\"40\" height=\"20\"/>"
        "<polyline points=\"0,0 10,0 10,10\"/>"
        "<g transform=\"translate(100,0) scale(2)\"><line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"5\"/></g>"
        "<path d=\"M 10 90 h 20 v -10 z m 50 0 l 10 0\"/>"
        "<defs><rect width=\"5\" height=\"5\"/></defs>",
        "width=\"100mm\" height=\"50mm\" viewBox=\"0 0 200 100\""));
    // The rectangle, polyline and line give one contour each and the path two, one per subpath.
    // The rectangle in defs adds none.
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
    // In user units the corners are (10,90), (30,90) and (30,80); halved, the second has x 15 and
    // the third y 40. The fourth point is the return to the start made by z.
    const Contour& triangle = contours[3];
    ASSERT_EQ(triangle.points.size(), 4u);
    EXPECT_DOUBLE_EQ(triangle.points[1].x, 15);
    EXPECT_DOUBLE_EQ(triangle.points[2].y, 40);
    // After 'z' a relative move starts from the closed subpath's start.
    EXPECT_DOUBLE_EQ(contours[4].points[0].x, 30);
    // 10 + 50 = 60 units is 30 mm, and 10 more is 35 mm. Counted from the last corner at x 30
    // instead, the move would have landed at 40 mm.
    EXPECT_DOUBLE_EQ(contours[4].points[1].x, 35);
}

TEST(SvgContours, CurvesStayWithinTheTolerance) {
    const double r = 20, tolerance = 0.05;
    // The ends of this arc are about 6.9 mm apart while the arc itself is about 119 mm long, so a
    // chord count taken from the distance between the ends would be far too small.
    const double end = 340 * std::numbers::pi / 180;
    auto contours = cuts(drawing(
        "<circle cx=\"50\" cy=\"25\" r=\"20\"/>"
        "<path d=\"M 30 25 A 20 20 0 0 1 70 25\"/>"
        // A cubic approximation of a quarter circle.
        "<path d=\"M70,25C70,36.0457 61.0457,45 50,45\"/>"
        // An arc of 340 degrees: its chords are counted by angle, not by length.
        "<path d=\"M 70 25 A 20 20 0 1 1 " + std::to_string(50 + r * std::cos(end)) + " " +
        std::to_string(25 + r * std::sin(end)) + "\"/>"));
    ASSERT_EQ(contours.size(), 4u);
    // At radius 20 a chord may span about 8.1 degrees before its middle is 0.05 mm inside the
    // circle, so the full circle needs at least 45 chords. The 1e-9 allows for rounding.
    EXPECT_LE(maxRadiusError(contours[0], {50, 25}, r), tolerance + 1e-9);
    EXPECT_LE(maxRadiusError(contours[1], {50, 25}, r), tolerance + 1e-9);
    double minY = 1e9;  // the half arc from (30, 25) to (70, 25) goes over the top
    // Both halves of the circle would pass the radius check, so the direction is tested apart. The
    // upper half reaches 25 - 20 = 5, since y grows downwards.
    for (Point p : contours[1].points) minY = std::min(minY, p.y);
    EXPECT_NEAR(minY, 5, tolerance);
    // The cubic itself strays 0.005 mm from the circle.
    EXPECT_LE(maxRadiusError(contours[2], {50, 25}, r), tolerance + 0.006);
    // The last point must be the end written in the path, not one that is merely within the
    // tolerance of it.
    EXPECT_DOUBLE_EQ(contours[2].points.back().x, 50);
    EXPECT_DOUBLE_EQ(contours[2].points.back().y, 45);
    // A wider margin than above, because std::to_string writes the end of the arc with six
    // decimals.
    EXPECT_LE(maxRadiusError(contours[3], {50, 25}, r), tolerance + 1e-6);
}

// For a square viewBox of 100 on a 200 x 100 print, meet scales by 1 and leaves 100 mm spare, so
// xMid starts at 50. Slice scales by 2 and overflows by 100 mm in height, so YMid puts y 25 at 25
// * 2 - 50 = 0. With none, x is scaled by 2 and y by 1.
TEST(SvgContours, TheDrawingsViewportCoversThePrint) {
    struct Case {
        const char* root;
        double printWidth, printHeight;
        Point offset, from, to;          // a line from..to in user units
        Point expectFrom, expectTo;      // on the media, mm
    } cases[] = {
        // The drawing's size and viewBox give millimetres; a larger print scales them.
        {"width=\"60mm\" height=\"40mm\" viewBox=\"0 0 60 40\"", 60, 40, {}, {5, 5}, {55, 35}, {5, 5}, {55, 35}},
        {"width=\"60mm\" height=\"40mm\" viewBox=\"0 0 60 40\"", 120, 80, {}, {5, 5}, {55, 35}, {10, 10}, {110, 70}},
        {"width=\"6cm\" height=\"40mm\" viewBox=\"10 10 60 40\"", 60, 40, {3, 2}, {15, 15}, {70, 50}, {8, 7}, {63, 42}},
        // Without a viewBox user units are CSS pixels of the drawing's size.
        {"width=\"1in\" height=\"1in\"", 50.8, 25.4, {}, {0, 0}, {96, 96}, {0, 0}, {50.8, 25.4}},
        {"", 300, 300, {}, {0, 0}, {96, 48}, {0, 0}, {25.4, 12.7}},
        // One side given: the other follows the viewBox.
        {"width=\"50mm\" viewBox=\"0 0 100 50\"", 100, 50, {}, {0, 0}, {100, 50}, {0, 0}, {100, 50}},
        {"width=\"100%\" height=\"100%\" viewBox=\"0 0 10 10\"", 30, 30, {}, {0, 0}, {10, 10}, {0, 0}, {30, 30}},
        // No size: the viewBox is fitted into a wide print as preserveAspectRatio says.
        {"viewBox=\"0 0 100 100\"", 200, 100, {}, {0, 0}, {100, 100}, {50, 0}, {150, 100}},
        {"viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMid meet\"", 200, 100, {}, {0, 0}, {100, 100}, {0, 0}, {100, 100}},
        {"viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMin\"", 200, 100, {}, {0, 0}, {100, 100}, {100, 0}, {200, 100}},
        {"viewBox=\"0 0 100 100\" preserveAspectRatio=\"defer xMaxYMax meet\"", 200, 100, {}, {0, 0}, {100, 100}, {100, 0}, {200, 100}},
        {"viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMidYMin slice\"", 200, 100, {}, {0, 0}, {100, 50}, {0, 0}, {200, 100}},
        {"viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMinYMid slice\"", 200, 100, {}, {0, 25}, {100, 75}, {0, 0}, {200, 100}},
        {"viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMax slice\"", 200, 100, {}, {0, 50}, {100, 100}, {0, 0}, {200, 100}},
        {"viewBox=\"0 0 100 100\" preserveAspectRatio=\"none\"", 200, 100, {}, {0, 0}, {100, 100}, {0, 0}, {200, 100}},
        // A size and a viewBox of other proportions: fitted into the drawing, then onto the print.
        {"width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 100\" preserveAspectRatio=\"xMaxYMid\"", 200, 100, {},
         {0, 0}, {100, 100}, {100, 0}, {200, 100}},
    };
    for (const Case& c : cases) {
        // The offset is added after the viewBox origin is taken off: with viewBox "10 10 60 40"
        // and offset (3, 2), the point (15, 15) lands at (15 - 10 + 3, 15 - 10 + 2) = (8, 7). In
        // the last case the viewBox first fills x 50 to 100 of the 100 mm drawing, and doubling
        // for the print makes that 100 to 200.
        CutPlacement p = print(c.printWidth, c.printHeight);
        p.offsetMm = c.offset;
        std::string body = "<line x1=\"" + std::to_string(c.from.x) + "\" y1=\"" + std::to_string(c.from.y) +
                           "\" x2=\"" + std::to_string(c.to.x) + "\" y2=\"" + std::to_string(c.to.y) + "\"/>";
        auto contours = cuts(drawing(body, c.root), p);
        ASSERT_EQ(contours.size(), 1u) << c.root;
        EXPECT_NEAR(contours[0].points[0].x, c.expectFrom.x, 1e-6) << c.root;
        EXPECT_NEAR(contours[0].points[0].y, c.expectFrom.y, 1e-6) << c.root;
        EXPECT_NEAR(contours[0].points[1].x, c.expectTo.x, 1e-6) << c.root;
        EXPECT_NEAR(contours[0].points[1].y, c.expectTo.y, 1e-6) << c.root;
    }
}

// The offset moves the contours and the right edge of the print together: a line ending at 100
// with offset 10 reaches 110 and is accepted. The left limit stays at 0, so x 2 with offset -5 is
// 3.0 mm out. On media 90 mm wide, x 95 is refused although the print itself is 100 wide.
TEST(SvgContours, ContoursOffTheMediaAreRefusedSayingHowFar) {
    struct Case {
        const char* body;
        Point offset;
        double mediaWidth;
        const char* message;  // empty: on the media
    } cases[] = {
        {"<rect x=\"0\" y=\"0\" width=\"100\" height=\"50\"/>", {}, 1320, ""},
        {"<rect x=\"-2\" y=\"0\" width=\"10\" height=\"10\"/>", {}, 1320, "reach 2.0 mm left of the print"},
        {"<line x1=\"5\" y1=\"-1\" x2=\"5\" y2=\"5\"/>", {}, 1320, "reach 1.0 mm above the start of the print"},
        {"<line x1=\"5\" y1=\"5\" x2=\"112.5\" y2=\"5\"/>", {}, 1320,
         "reach 12.5 mm past the print's right edge (x 112.5 mm; the print and its offset end at 100.0 mm)"},
        {"<circle cx=\"50\" cy=\"50\" r=\"3\"/>", {}, 1320, "reach 3.0 mm past the end of the print"},
        {"<line x1=\"2\" y1=\"5\" x2=\"10\" y2=\"5\"/>", {-5, 0}, 1320, "reach 3.0 mm left of the print"},
        {"<line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"50\"/>", {10, 4}, 1320, ""},
        {"<line x1=\"0\" y1=\"0\" x2=\"95\" y2=\"5\"/>", {}, 90, "reach 5.0 mm past the media's right edge"},
    };
    for (const Case& c : cases) {
        CutPlacement p = print();
        p.offsetMm = c.offset;
        p.mediaWidthMm = c.mediaWidth;
        std::string error = cutError(drawing(c.body), p);
        // The empty message needs its own branch: find("") succeeds in every string, so an
        // unexpected refusal would go unnoticed.
        if (*c.message == 0) EXPECT_EQ(error, "") << c.body;
        else EXPECT_NE(error.find(c.message), std::string::npos) << c.body << ": " << error;
    }
}

// Curves far larger than any media flatten into a bounded number of chords (the
// tolerance grows to a hundred-thousandth of their size), control points at
// 1e99 or beyond any number included, and are then refused as off the media; no
// drawing makes more than two million points.
TEST(SvgContours, RunawayCurvesAreBounded) {
    std::vector<Contour> out;
    // The arguments are the list that receives the contours, the tolerance in the units of the
    // points, and the largest number of points allowed.
    svg::Flattener f(out, 0.05, 2'000'000);
    const double r = 1e6;
    f.moveTo({r, -1});
    f.arcTo(std::hypot(r, 1), std::hypot(r, 1), 0, true, true, {r, 1});  // nearly a whole circle 2 km across
    f.finish();
    ASSERT_EQ(out.size(), 1u);
    // Holding 0.05 on this radius would take about 9,900 chords. Straying by up to 10, a
    // hundred-thousandth of the radius, needs about 700.
    EXPECT_LT(out[0].points.size(), 1000u);
    // Two circles of this radius pass through both end points, centred at (0, 0) and (2r, 0).
    // Which one is drawn depends on the sweep direction, so the better fit of the two is judged.
    EXPECT_LT(std::min(maxRadiusError(out[0], {0, 0}, std::hypot(r, 1)), maxRadiusError(out[0], {2 * r, 0}, std::hypot(r, 1))),
              r * 1e-5);
    for (const char* d : {"M0 0Q1e99 0 1 1", "M0 0C1e308 1e308 -1e308 1e308 1 1", "M0 0Q1e999 0 1 1"}) {
        // The list is reused, so it is emptied before the next flattener; otherwise the count of
        // one contour below would include older ones.
        out.clear();
        svg::Flattener g(out, 0.05, 2'000'000);
        try {
            svg::flattenPath(d, g);
            ASSERT_EQ(out.size(), 1u) << d;
            // Either outcome is accepted here: at most 10,000 chords, or an SvgError for a number
            // such as 1e999 that no double holds.
            EXPECT_LE(out[0].points.size(), 10001u) << d;
        } catch (const SvgError&) {  // a number beyond any double
        }
        EXPECT_NE(cutError(drawing(std::string("<path d=\"") + d + "\"/>")), "") << d;
    }
    // The 38 KB drawing of huge arcs: refused for where its cuts go.
    std::string arcs = "M50 25";
    while (arcs.size() < 38000) arcs += " A1e7 1e7 0 1 1 51 25 A1e7 1e7 0 1 1 50 25";
    // About 1,800 arcs, each nearly a full circle 20 km across. The message must name where the
    // contours reach, which shows that the point limit was not the reason for the refusal.
    EXPECT_NE(cutError(drawing("<path d=\"" + arcs + "\"/>")).find("the cut contours reach"), std::string::npos);
    out.clear();
    // With a limit of 100 the small square fits, and the long run of arcs fed to the same
    // flattener must then go over it.
    svg::Flattener h(out, 0.05, 100);
    svg::flattenPath("M0 0 h1 v1 h-1 z", h);
    EXPECT_THROW(svg::flattenPath(arcs, h), SvgError);
}

// A nested svg or a symbol with a viewBox scales its content into its own box: 20 x 10 mm over a
// viewBox of 2 x 1 is 10 mm a unit, so (2, 1) lands at (10 + 20, 10 + 10). For slice, the larger
// of 40 / 10 and 20 / 10 applies, and 5 units become 20 mm.
TEST(SvgContours, NestedViewportsAndUse) {
    struct Case {
        const char* body;
        Point first, last;  // of the single contour, mm
    } cases[] = {
        {"<svg x=\"10\" y=\"10\" width=\"20\" height=\"10\" viewBox=\"0 0 2 1\"><line x1=\"0\" y1=\"0\" x2=\"2\" y2=\"1\"/></svg>",
         {10, 10}, {30, 20}},
        // Percentages are of the nearest viewport.
        {"<svg x=\"50\" width=\"40\" height=\"20\"><line x1=\"0\" y1=\"0\" x2=\"50%\" y2=\"100%\"/></svg>", {50, 0}, {70, 20}},
        {"<svg x=\"50\" width=\"40\" height=\"20\" viewBox=\"0 0 10 10\" preserveAspectRatio=\"xMinYMin slice\">"
         "<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/></svg>", {50, 0}, {70, 20}},
        {"<defs><line id=\"l\" x1=\"0\" y1=\"0\" x2=\"4\" y2=\"2\"/></defs><use href=\"#l\" x=\"10\" y=\"20\"/>", {10, 20}, {14, 22}},
        {"<defs><g id=\"g\"><line x1=\"1\" y1=\"0\" x2=\"2\" y2=\"0\"/></g></defs>"
         "<use xlink:href=\"#g\" transform=\"translate(30,0)\" x=\"1\"/>", {32, 0}, {33, 0}},
        {"<symbol id=\"s\" viewBox=\"0 0 1 1\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></symbol>"
         "<use href=\"#s\" x=\"60\" y=\"10\" width=\"10\" height=\"10\"/>", {60, 10}, {70, 20}},
        {"<defs><g id=\"a\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"/></g><use id=\"b\" href=\"#a\" x=\"5\"/></defs>"
         "<use href=\"#b\" y=\"5\"/>", {5, 5}, {6, 5}},
    };
    // The x and y of a use are added inside its transform: 30 from translate, 1 from x and 1 from
    // the line itself give 32. Chained uses add up as well, x 5 from the inner one and y 5 from
    // the outer.
    for (const Case& c : cases) {
        auto contours = cuts(drawing(c.body));
        ASSERT_EQ(contours.size(), 1u) << c.body;
        EXPECT_NEAR(contours[0].points.front().x, c.first.x, 1e-9) << c.body;
        EXPECT_NEAR(contours[0].points.front().y, c.first.y, 1e-9) << c.body;
        EXPECT_NEAR(contours[0].points.back().x, c.last.x, 1e-9) << c.body;
        EXPECT_NEAR(contours[0].points.back().y, c.last.y, 1e-9) << c.body;
    }
    // References that never end, or end nowhere, are refused.
    EXPECT_NE(cutError(drawing("<g id=\"a\"><use href=\"#a\"/></g>")).find("draws itself"), std::string::npos);
    // Neither element contains itself here; the loop shows when the references are followed from a
    // to b and back.
    EXPECT_NE(cutError(drawing("<use id=\"a\" href=\"#b\"/><use id=\"b\" href=\"#a\"/>")).find("draws itself"),
              std::string::npos);
    EXPECT_NE(cutError(drawing("<use href=\"#missing\"/>")).find("does not hold"), std::string::npos);
    // Ten uses of ten uses of ... : 10^9 lines are refused, not drawn.
    std::string fan = "<defs><line id=\"g0\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/>";
    // Each level multiplies by ten, so 90 use elements in a short text stand for 10^9 lines. There
    // is no loop to detect, so the refusal has to come from a limit on the amount.
    for (int level = 1; level <= 9; ++level) {
        fan += "<g id=\"g" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i) fan += "<use href=\"#g" + std::to_string(level - 1) + "\"/>";
        fan += "</g>";
    }
    fan += "</defs><use href=\"#g9\"/>";
    EXPECT_NE(cutError(drawing(fan)).find("too many"), std::string::npos);
}

TEST(SvgContours, HiddenElementsAreNotCut) {
    // The leading space lets this follow an attribute or the bare element name.
    const std::string r = " x=\"1\" y=\"1\" width=\"2\" height=\"2\"";
    struct Case {
        std::string body;
        std::size_t contours;
    } cases[] = {
        {"<rect display=\"none\"" + r + "/>", 0},
        {"<rect style=\"fill:red; display : none\"" + r + "/>", 0},
        {"<rect style=\"display:none\" display=\"inline\"" + r + "/>", 0},  // style wins
        {"<g style=\"display:none\"><g><rect" + r + "/></g></g>", 0},
        {"<g visibility=\"hidden\"><rect" + r + "/></g>", 0},
        {"<g style=\"visibility:hidden\"><rect visibility=\"visible\"" + r + "/><rect" + r + "/></g>", 1},
        {"<defs><rect" + r + "/></defs><symbol><rect" + r + "/></symbol><clipPath><rect" + r + "/></clipPath>", 0},
        {"<defs><rect id=\"h\" display=\"none\"" + r + "/></defs><use href=\"#h\"/>", 0},
        // An instance takes its visibility from where it is used, not from where it is defined.
        {"<g display=\"none\"><rect id=\"v\"" + r + "/></g><use href=\"#v\"/>", 1},
        {"<g visibility=\"hidden\"><use href=\"#v\"/></g><defs><rect id=\"v\"" + r + "/></defs>", 0},
        {"<x:layer xmlns:x=\"urn:editor\"><rect" + r + "/></x:layer><text>ABC</text>", 0},
        {"<svg:rect xmlns:svg=\"http://www.w3.org/2000/svg\"" + r + "/>", 1},
        {"<switch><foreignObject requiredExtensions=\"urn:x\"/><rect" + r + "/><rect" + r + "/></switch>", 1},
    };
    // Display none removes a whole subtree, while a child can set visibility back to visible,
    // hence the single contour in that case. A prefix bound to the SVG namespace counts as SVG; an
    // element of a foreign namespace is skipped with its content. In the switch, the child asking
    // for an unknown extension is passed over, the first rectangle is drawn and the second is not.
    for (const Case& c : cases) EXPECT_EQ(cuts(drawing(c.body)).size(), c.contours) << c.body;
}

TEST(SvgContours, ACutLayerByNameOrStrokeColour) {
    // Each of the six lines starts at its own x, so the list of starts tells exactly which ones
    // were cut.
    const std::string body =
        "<g id=\"Artwork\"><line x1=\"0\" y1=\"1\" x2=\"5\" y2=\"1\" stroke=\"#000\"/></g>"
        "<g id=\"CutContour_1_\" data-name=\"CutContour\"><line x1=\"20\" y1=\"1\" x2=\"25\" y2=\"1\"/></g>"
        "<g xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" inkscape:label=\"Thru-cut\">"
        "<line x1=\"40\" y1=\"1\" x2=\"45\" y2=\"1\"/></g>"
        "<path d=\"M 60 1 h 5\" style=\"stroke: #FF00FF\"/>"
        "<g stroke=\"rgb(100%, 0%, 100%)\"><path d=\"M 70 1 h 5\"/><path d=\"M 80 1 h 5\" stroke=\"black\"/></g>";
    struct Case {
        const char* layer;
        std::vector<double> starts;  // x of each contour cut
    } cases[] = {
        {"", {0, 20, 40, 60, 70, 80}},
        {"CutContour", {20}},
        {"cutcontour_1_", {20}},
        {"Thru-cut", {40}},
        {"magenta", {60, 70}},
        {"#ff00ff", {60, 70}},
        {"black", {0, 80}},
    };
    // A layer name is compared without regard to case with an id, a data-name or an Inkscape
    // label. Otherwise it can be a colour, matched by value: magenta finds both #FF00FF and
    // rgb(100%, 0%, 100%). The line at 80 sets its own black over the magenta of its group, and
    // lines without a stroke do not count as black.
    for (const Case& c : cases) {
        CutPlacement p = print();
        p.layer = c.layer;
        std::vector<double> starts;
        for (const Contour& contour : cuts(drawing(body), p)) starts.push_back(contour.points[0].x);
        EXPECT_EQ(starts, c.starts) << c.layer;
    }
    CutPlacement p = print();
    p.layer = "CutContour";
    // Cutting the text off before the second group leaves the artwork line alone, so the named
    // layer is really absent.
    EXPECT_NE(cutError(drawing(body.substr(0, body.find("<g id=\"CutContour"))), p).find("there is no cut layer \"CutContour\""),
              std::string::npos);
    // A layer that exists but is not displayed gets a message of its own, so the user is not told
    // that it is missing.
    EXPECT_NE(cutError(drawing("<g id=\"CutContour\" style=\"display:none\"><rect width=\"3\" height=\"3\"/></g>"), p)
                  .find("is hidden"),
              std::string::npos);
}

// Colours from a style sheet must select a layer just as attributes do, so the stroke is worked
// out by the cascade first. Class names match whole words: .a.off needs both classes and leaves
// off2 alone. The currentColor stroke takes the color of the enclosing group.
TEST(SvgContours, StyleSheetsGiveStrokeAndDisplay) {
    const std::string line = " d=\"M 1 1 h 5\"";
    struct Case {
        std::string body;
        const char* layer;
        std::size_t contours;
    } cases[] = {
        // As a drawing program writes its spot colour for cutting.
        {"<style type=\"text/css\"><![CDATA[ .st0{fill:none;stroke:#EC008C;stroke-width:0.25} ]]></style>"
         "<path class=\"st0\"" + line + "/><path class=\"st1\"" + line + "/>", "#ec008c", 1},
        {"<style>/* hidden */ .a.off { display: none } @media print { .a { display: inline } }</style>"
         "<path class=\"a off\"" + line + "/><path class=\"a\"" + line + "/><path class=\"off2\"" + line + "/>", "", 2},
        // An id beats a class, a later rule an earlier one, the style attribute every rule.
        {"<style>#k{stroke:red} .c{stroke:blue} path{stroke:blue}</style><path id=\"k\" class=\"c\"" + line + "/>", "red", 1},
        {"<style>.c{stroke:blue} .c{stroke:red}</style><path class=\"c\"" + line + "/>", "red", 1},
        {"<style>.c{stroke:red}</style><path class=\"c\" style=\"stroke:blue\"" + line + "/>", "red", 0},
        {"<style>* { stroke: red } g > path { stroke: blue }</style><g><path" + line + "/></g>", "red", 1},
        {"<g color=\"#f00\"><path stroke=\"currentColor\"" + line + "/></g>", "red", 1},
        // A selector "." names no class and matches nothing (it once never ended).
        {"<style>.{stroke:red} . c{stroke:red}</style><path class=\"c\"" + line + "/>", "red", 0},
    };
    for (const Case& c : cases) {
        CutPlacement p = print();
        p.layer = c.layer;
        // When a layer is named and nothing matches it, the result is an error and not an empty
        // list, so a count of 0 stands for a refusal.
        if (c.contours == 0) EXPECT_NE(cutError(drawing(c.body), p), "") << c.body;
        else EXPECT_EQ(cuts(drawing(c.body), p).size(), c.contours) << c.body;
    }
}

// A missing or auto radius takes the value of the other one. Each is then limited to half its
// side: rx 30 gives 30 for both, cut down to 10 across and 5 down on a 20 x 10 rectangle.
TEST(SvgContours, RoundedRectangles) {
    struct Case {
        const char* radii;
        double rx, ry;  // what they come to on a 20 x 10 rectangle
    } cases[] = {
        {"rx=\"2\"", 2, 2},     {"ry=\"3\"", 3, 3},          {"rx=\"2\" ry=\"1\"", 2, 1},
        {"rx=\"30\"", 10, 5},   {"rx=\"auto\" ry=\"2\"", 2, 2}, {"rx=\"0\" ry=\"2\"", 0, 0},
    };
    const double x0 = 10, y0 = 10, w = 20, h = 10;
    for (const Case& c : cases) {
        auto contours = cuts(drawing("<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" " + std::string(c.radii) + "/>"));
        ASSERT_EQ(contours.size(), 1u) << c.radii;
        const std::vector<Point>& pts = contours[0].points;
        EXPECT_DOUBLE_EQ(pts.front().x, pts.back().x) << c.radii;  // closed
        EXPECT_DOUBLE_EQ(pts.front().y, pts.back().y) << c.radii;
        // A zero rx turns the rounding off even though ry is 2, which leaves the four corners and
        // the repeated start.
        if (c.rx == 0) {
            EXPECT_EQ(pts.size(), 5u) << c.radii;
            continue;
        }
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (Point p : pts) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            // Inside a corner's box a point lies on that corner's ellipse.
            double cx = p.x < x0 + c.rx ? x0 + c.rx : p.x > x0 + w - c.rx ? x0 + w - c.rx : p.x;
            // (cx, cy) is the centre of the corner's ellipse when the point lies in a corner box;
            // between the corners one coordinate equals the point's own, and the point must then
            // be on a side. For radii 2 and 1, the point (10.8, 10.2) has centre (12, 11), and
            // (-1.2 / 2, -0.8 / 1) has length 1.
            double cy = p.y < y0 + c.ry ? y0 + c.ry : p.y > y0 + h - c.ry ? y0 + h - c.ry : p.y;
            if (cx != p.x && cy != p.y)
                EXPECT_NEAR(std::hypot((p.x - cx) / c.rx, (p.y - cy) / c.ry), 1, 1e-9) << c.radii;
            else
                EXPECT_TRUE(std::fabs(p.x - x0) < 1e-9 || std::fabs(p.x - x0 - w) < 1e-9 || std::fabs(p.y - y0) < 1e-9 ||
                            std::fabs(p.y - y0 - h) < 1e-9)
                    << c.radii << ": " << p.x << "," << p.y;
        }
        // The checks on single points would also pass for a contour with a part missing, so the
        // extent has to reach the four sides.
        EXPECT_NEAR(minX, x0, 1e-9);
        EXPECT_NEAR(maxX, x0 + w, 1e-9);
        EXPECT_NEAR(minY, y0, 1e-9);
        EXPECT_NEAR(maxY, y0 + h, 1e-9);
    }
}

TEST(SvgContours, BadDrawingsAreRefused) {
    // These cover a wrong root element, broken path data, an unknown transform, unit or alignment,
    // malformed XML, an empty viewBox and a reference into another file. In the last one the width
    // 1e-320 is above zero, but dividing a print width of 100 by it goes beyond the largest
    // double.
    const char* bad[] = {
        "<html></html>",
        "<svg><path d=\"10 10 L 5 5\"/></svg>",
        "<svg><path d=\"M 10 x\"/></svg>",
        "<svg><path d=\"M 0 0 Q 1\"/></svg>",
        "<svg><g transform=\"spin(3)\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></g></svg>",
        "<svg><rect width=\"3",
        "<svg><g></svg>",
        "<svg viewBox=\"0 0 0 0\"></svg>",
        "<svg viewBox=\"0 0 10 10\" preserveAspectRatio=\"xLeftYTop\"></svg>",
        "<svg><rect width=\"3furlongs\" height=\"1\"/></svg>",
        "<svg><use href=\"other.svg#a\"/></svg>",
        "<svg viewBox=\"0 0 1e-320 1\" preserveAspectRatio=\"none\"><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\"/></svg>",
    };
    for (const char* text : bad) EXPECT_THROW(cuts(text), SvgError) << text;
    // Broken XML is reported with its byte position, so the message is checked and not just the
    // exception type.
    EXPECT_NE(cutError("<svg><g></svg>").find("not well-formed XML at byte"), std::string::npos);
    // A file that cannot be opened raises the same SvgError as bad content, so a caller has one
    // type to catch.
    EXPECT_THROW(SvgDrawing::read("/no/such/file.svg"), SvgError);
    // A drawing without shapes is valid and cuts nothing.
    EXPECT_TRUE(cuts(drawing("")).empty());
}

// Results are in millimetres: 1in is 25.4 and -0.5cm is -5. A plain 0 needs no unit. Two readable
// lengths around a comma are required; with one missing or unreadable there is no offset at all,
// not a half-filled one.
TEST(SvgContours, CutOffsetsAreSignedLengths) {
    struct Case {
        const char* text;
        std::optional<Point> offset;
    } cases[] = {
        {"2mm,-1.5mm", Point{2, -1.5}}, {"0,1in", Point{0, 25.4}}, {"-0.5cm,0mm", Point{-5, 0}},
        {"3", std::nullopt},             {"2mm,wide", std::nullopt}, {",", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<Point> got = parseCutOffset(c.text);
        // Stops the test when one side has a value and the other has none, so that both can be
        // dereferenced below.
        ASSERT_EQ(got.has_value(), c.offset.has_value()) << c.text;
        if (got) {
            EXPECT_DOUBLE_EQ(got->x, c.offset->x) << c.text;
            EXPECT_DOUBLE_EQ(got->y, c.offset->y) << c.text;
        }
    }
}

}  // namespace
}  // namespace riphost
