// Cut contours from an SVG drawing, placed on the printed picture.
//
// The drawing describes the picture it goes with: its outermost viewport (width
// and height, or the whole print when it gives neither) covers the printed
// picture, so a print made larger with --width makes the cuts larger with it.
// The viewBox is fitted into that viewport as preserveAspectRatio says.
// Contours come out in millimetres on the media: x across the media from the left
// edge of the printed picture, y along the feed from its first row, plus the
// offset. The device takes them like that: Plugin_PrintVector(flags, x, y) moves
// the knife to u = x, v = y and sends "PA v,u" / "PD v,u" in plotter units of
// 0.025 mm, the coordinate along the media first (the preview reads them back so).
//
// Read: paths, rectangles (with rx/ry), circles, ellipses, lines, polylines and
// polygons; groups, transforms, nested <svg> viewports, <use> of shapes, groups,
// <symbol> and <svg>, the first fitting child of <switch>; display, visibility and
// stroke (currentColor too) as attributes, in style or from <style> sheets with
// simple selectors (element, .class, #id), inherited as they are in SVG. Not
// drawn: <defs>, clip paths, masks, markers, patterns, text and pictures. Nothing
// is clipped: a cut follows its whole shape.
#pragma once

#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/error.h"

namespace riphost {

class SvgError : public vz::Error {
public:
    explicit SvgError(const std::string& message) : vz::Error(vz::ErrorKind::Damaged, message) {}
};

struct Point {
    double x = 0, y = 0;
};

struct Contour {
    std::vector<Point> points;  // at least two; a closed shape repeats its first point at the end
};

struct CutPlacement {
    double printWidthMm = 0, printHeightMm = 0;  // the printed picture
    Point offsetMm;                              // added to every point
    double mediaWidthMm = std::numeric_limits<double>::infinity();
    // Empty: every contour. Otherwise only shapes inside a group or element whose
    // id, inkscape:label or data-name is this name (any case), and shapes whose
    // stroke is this colour when it names one (a colour name or #rrggbb).
    std::string layer;
    double toleranceMm = 0.05;  // no chord strays further from its curve
};

class SvgDrawing {
public:
    // Throws SvgError for a file that cannot be read or is not well-formed SVG.
    static SvgDrawing read(const std::filesystem::path& file);
    static SvgDrawing parse(const std::string& text, const std::string& name = "the cut drawing");
    SvgDrawing(SvgDrawing&&) noexcept;
    SvgDrawing& operator=(SvgDrawing&&) noexcept;
    ~SvgDrawing();

    // The contours on the media. Throws SvgError, naming the drawing, for bad
    // drawing data, for a layer that is missing or hidden, and for contours that
    // leave the media: left of or above the picture's origin, beyond its width or
    // height plus the offset, or beyond the media width; the message says how far.
    std::vector<Contour> contours(const CutPlacement& placement) const;

private:
    struct Document;
    explicit SvgDrawing(std::unique_ptr<Document> document);
    std::unique_ptr<Document> document_;
};

// "X,Y": two lengths as --width takes them, each may be negative or 0 ("2mm,-1.5mm").
std::optional<Point> parseCutOffset(const std::string& text);

}  // namespace riphost
