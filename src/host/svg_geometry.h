// The geometry under the SVG cut reader: affine transforms, the number syntax of
// attributes, the transform list, path data, and a flattener that turns lines,
// curves and arcs into polylines within a tolerance on the media.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "host/svg_contours.h"

namespace riphost::svg {

// 2-D affine transform [a c e; b d f].
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Matrix operator*(const Matrix& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
                b * m.e + d * m.f + f};
    }
    // The most any length is stretched (the larger singular value).
    double maxStretch() const;
    static Matrix translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
};

// Reads numbers out of attribute text: separated by blanks and commas, with
// signs and exponents, "1.5.5" as two numbers the way SVG allows.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : text_(text) {}
    void skipSeparators();
    bool atNumber();
    double number();
    // An arc flag: a single 0 or 1, which may stand right before the next number.
    bool flag();
    std::optional<char> command();
    bool done();
    // What follows the last number read (a unit, say).
    std::string_view rest() const { return text_.substr(pos_); }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A transform attribute's list: matrix, translate, scale, rotate, skewX, skewY.
Matrix parseTransform(std::string_view text);

// Collects polylines in media millimetres from shapes drawn in user units through
// the current matrix. Curves get as many chords as keep every chord within the
// tolerance of the curve after the transform (a curve far larger than any media
// gets a coarser one). More than `maxPoints` points in all throw SvgError.
class Flattener {
public:
    Flattener(std::vector<Contour>& out, double toleranceMm, std::size_t maxPoints)
        : out_(out), tolerance_(toleranceMm), maxPoints_(maxPoints) {}

    void setMatrix(const Matrix& m) { m_ = m; }
    void moveTo(Point p);
    void lineTo(Point p);
    void cubicTo(Point c1, Point c2, Point p);
    void quadTo(Point c, Point p);
    void arcTo(double rx, double ry, double angle, bool large, bool sweep, Point p);
    void close();
    void finish();
    Point last() const { return last_; }

private:
    void add(Point p);

    std::vector<Contour>& out_;
    double tolerance_;
    std::size_t maxPoints_, points_ = 0;
    Matrix m_;
    Contour current_;
    Point start_, last_;
};

// Path data ("M 0 0 L 10 0 ..."); throws SvgError on anything malformed.
void flattenPath(std::string_view d, Flattener& f);

}  // namespace riphost::svg
