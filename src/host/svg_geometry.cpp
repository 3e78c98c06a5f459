/*
 * Turns the text of SVG transforms and path data into polylines in media millimetres.
 * parseTransform and flattenPath pull numbers, flags and letters from a NumberScanner, whose
 * cursor is the only parsing state. flattenPath drives a Flattener, which keeps its current point
 * in user units and applies the matrix as a point is stored, so setMatrix has to precede the
 * drawing calls it is meant for. Quadratics become cubics, and cubics and arcs become runs of
 * lineTo, so stored points pass through add and its count. A polyline reaches the output only
 * through finish, which moveTo and close call and which must also end an open shape.
 */
#include "host/svg_geometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

namespace riphost::svg {

// Takes the root of the larger eigenvalue of the matrix times its transpose, from the sum of
// squares t and the determinant. scale(3, 2) gives t = 13, det = 6, sqrt(169 - 144) = 5 and
// sqrt(18 / 2) = 3. For a pure rotation the inner difference is 0, and rounding may push it below;
// the max keeps that from becoming NaN.
double Matrix::maxStretch() const {
    double t = a * a + b * b + c * c + d * d, det = a * d - b * c;
    return std::sqrt((t + std::sqrt(std::max(0.0, t * t - 4 * det * det))) / 2);
}

void NumberScanner::skipSeparators() {
    while (pos_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ','))
        ++pos_;
}

// Looks at one character only: a lone "-" answers true, and number() then throws.
bool NumberScanner::atNumber() {
    skipSeparators();
    if (pos_ >= text_.size()) return false;
    char ch = text_[pos_];
    return std::isdigit(static_cast<unsigned char>(ch)) || ch == '-' || ch == '+' || ch == '.';
}

double NumberScanner::number() {
    skipSeparators();
    std::size_t start = pos_;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
    // A second dot or a sign ends the number and stays for the next call: "10-5" reads as 10 and
    // -5.
    bool dot = false;
    while (pos_ < text_.size()) {
        char ch = text_[pos_];
        if (std::isdigit(static_cast<unsigned char>(ch))) ++pos_;
        else if (ch == '.' && !dot) dot = true, ++pos_;
        else break;
    }
    // An 'e' belongs to the number only when digits follow. In "2em" the cursor goes back to the
    // 'e', so rest() still gives "em".
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        std::size_t save = pos_++;
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
        if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
            while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        else pos_ = save;
    }
    double value = 0;
    std::string_view token = text_.substr(start, pos_ - start);
    // from_chars accepts a leading minus but not a plus.
    if (!token.empty() && token[0] == '+') token.remove_prefix(1);
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    // Catches what the scan lets through: no digits at all ("-", "."), an empty text, and values
    // out of range such as 1e999.
    if (token.empty() || error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
        throw SvgError("bad number in \"" + std::string(text_.substr(0, 60)) + "\"");
    return value;
}

// Takes exactly one character. From "0110" two calls read 0 and 1 and leave "10" for the
// coordinate, where number() would swallow all four digits.
bool NumberScanner::flag() {
    skipSeparators();
    if (pos_ < text_.size() && (text_[pos_] == '0' || text_[pos_] == '1')) return text_[pos_++] == '1';
    throw SvgError("bad arc flag");
}

// Returns whatever letter is next, known or not; flattenPath refuses the unknown ones. Without a
// letter only separators are consumed.
std::optional<char> NumberScanner::command() {
    skipSeparators();
    if (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) return text_[pos_++];
    return std::nullopt;
}

bool NumberScanner::done() {
    skipSeparators();
    return pos_ >= text_.size();
}

Matrix parseTransform(std::string_view text) {
    Matrix m;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('(', pos);
        if (open == std::string_view::npos) {
            // Blanks and commas may trail the list, and an empty text gives the identity; other
            // leftovers are an error.
            if (text.find_first_not_of(" \t\r\n,", pos) != std::string_view::npos)
                throw SvgError("bad transform \"" + std::string(text.substr(0, 60)) + "\"");
            break;
        }
        std::size_t close = text.find(')', open);
        if (close == std::string_view::npos) throw SvgError("transform without ')'");
        std::string_view name = text.substr(pos, open - pos);
        while (!name.empty() && (std::isspace(static_cast<unsigned char>(name.front())) || name.front() == ',')) name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        NumberScanner s(text.substr(open + 1, close - open - 1));
        std::vector<double> v;
        while (s.atNumber()) v.push_back(s.number());
        if (!s.done()) throw SvgError("bad transform \"" + std::string(text.substr(0, 60)) + "\"");
        // Missing arguments take defaults: scale(2) scales both axes by 2, rotate(90) turns about
        // the origin.
        auto arg = [&](std::size_t i, double fallback) { return i < v.size() ? v[i] : fallback; };
        Matrix t;
        if (name == "matrix" && v.size() == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (name == "translate") t = Matrix::translate(arg(0, 0), arg(1, 0));
        else if (name == "scale") t = Matrix::scale(arg(0, 1), arg(1, arg(0, 1)));
        else if (name == "rotate") {
            double r = arg(0, 0) * std::numbers::pi / 180, cx = arg(1, 0), cy = arg(2, 0);
            // The rightmost matrix acts first: centre to the origin, turn, then back. rotate(90,
            // 10, 0) takes (11, 0) to (1, 0), (0, 1) and finally (10, 1).
            t = Matrix::translate(cx, cy) * Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0} *
                Matrix::translate(-cx, -cy);
        } else if (name == "skewX") t = {1, 0, std::tan(arg(0, 0) * std::numbers::pi / 180), 1, 0, 0};
        else if (name == "skewY") t = {1, std::tan(arg(0, 0) * std::numbers::pi / 180), 0, 1, 0, 0};
        else throw SvgError("unknown transform \"" + std::string(name) + "\"");
        // Multiplying on the right lets the last transform in the list act on the point first:
        // "translate(10) scale(2)" takes x = 3 to 6, then to 16.
        m = m * t;
        pos = close + 1;
    }
    return m;
}

namespace {

// Chords of a curve `size` mm across on the media (its control points' extent, or
// its radius) stray at most the tolerance from it, or a hundred-thousandth of its
// size when that is more: a curve far larger than any media (an error later, when
// the contours are checked against the media) gets a bounded number of chords.
double toleranceFor(double toleranceMm, double sizeMm) { return std::max(toleranceMm, sizeMm * 1e-5); }

// A chord count from its real-valued estimate, which may be huge, infinite, or
// NaN when the curve's size overflows: such a curve gets the most chords, whose
// points then show where it goes.
int chordCount(double estimate) {
    // Must come first: NaN fails both comparisons below, and converting it to int is undefined.
    if (std::isnan(estimate)) return 10000;
    if (estimate < 1) return 1;
    // The cap is tested while the value is still a double, since one too large for int cannot be
    // converted. Fractions round up, because rounding down would exceed the tolerance.
    return estimate >= 10000 ? 10000 : int(std::ceil(estimate));
}

}  // namespace

// points_ is never reset between contours, so the limit holds for the Flattener's whole life, and
// points of contours that finish drops count too.
void Flattener::add(Point p) {
    if (++points_ > maxPoints_)
        throw SvgError("the drawing makes more than " + std::to_string(maxPoints_) + " cut points");
    current_.points.push_back(m_.apply(p));
}

// An open contour before the move is kept as it stands, without a closing line.
void Flattener::moveTo(Point p) {
    finish();
    add(p);
    start_ = p;
    last_ = p;
}

void Flattener::lineTo(Point p) {
    // After close() the contour is empty but last_ is the closed shape's start. In "M0 0 L1 0 Z L5
    // 5" the second contour therefore begins at (0, 0).
    if (current_.points.empty()) add(last_);
    add(p);
    last_ = p;
}

void Flattener::cubicTo(Point c1, Point c2, Point p) {
    // An affine map takes a Bezier curve to the Bezier curve of the mapped control
    // points, so the chord count is worked out on the media: with n chords a cubic
    // strays at most 3/4 * max|P[i] - 2 P[i+1] + P[i+2]| / n^2 from them.
    Point q0 = m_.apply(last_), q1 = m_.apply(c1), q2 = m_.apply(c2), q3 = m_.apply(p);
    double bend = std::max(std::hypot(q0.x - 2 * q1.x + q2.x, q0.y - 2 * q1.y + q2.y),
                           std::hypot(q1.x - 2 * q2.x + q3.x, q1.y - 2 * q2.y + q3.y));
    const double size = std::max(std::max({q0.x, q1.x, q2.x, q3.x}) - std::min({q0.x, q1.x, q2.x, q3.x}),
                                 std::max({q0.y, q1.y, q2.y, q3.y}) - std::min({q0.y, q1.y, q2.y, q3.y}));
    // Control points (0,0), (0,10), (10,10), (10,0) on the media bend by 14.14; at 0.05 mm that is
    // sqrt(0.75 * 14.14 / 0.05) = 14.6, so 15 chords.
    int n = chordCount(std::sqrt(0.75 * bend / toleranceFor(tolerance_, size)));
    // A copy is needed, as lineTo moves last_ with each chord.
    Point p0 = last_;
    for (int i = 1; i <= n; ++i) {
        double t = double(i) / n, u = 1 - t;
        // The last chord ends on p itself, not on a computed value, so rounding leaves no gap
        // before the next segment.
        if (i == n) lineTo(p);
        else
            lineTo({u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p.x,
                    u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p.y});
    }
    last_ = p;
}

void Flattener::quadTo(Point c, Point p) {
    Point p0 = last_;
    // The same curve written as a cubic: each control point lies two thirds of the way from its
    // end to c. Ends (0,0) and (6,0) with c = (3,6) give (2,4) and (4,4).
    cubicTo({p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)},
            {p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y)}, p);
}

void Flattener::arcTo(double rx, double ry, double angle, bool large, bool sweep, Point p) {
    // Endpoint to centre parameters of an elliptical arc.
    Point p0 = last_;
    rx = std::fabs(rx), ry = std::fabs(ry);
    // A zero radius or coincident ends would divide by zero further down.
    if (rx == 0 || ry == 0 || (p0.x == p.x && p0.y == p.y)) return lineTo(p);
    double phi = angle * std::numbers::pi / 180, cs = std::cos(phi), sn = std::sin(phi);
    // Half the chord, turned into the ellipse's own axes with the chord's midpoint as origin: the
    // arc runs from (x1, y1) to (-x1, -y1).
    double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
    double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
    double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    // Radii too short to span the chord grow by one common factor. Radii of 1 between points 4
    // apart give lambda = 4 and become 2, with the centre at the midpoint.
    if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
    double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Two ellipses fit the ends, and the sign picks the centre the flags ask for. After the radii
    // have grown num is about 0 and may round below it, hence the max.
    double k = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
    double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    double cx = cs * cx1 - sn * cy1 + (p0.x + p.x) / 2, cy = sn * cx1 + cs * cy1 + (p0.y + p.y) / 2;
    double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
    double dt = t1 - t0;
    // The difference of two atan2 angles may go the wrong way round. From 170 to -170 degrees it
    // is -340: with sweep it becomes +20, without it stays.
    if (sweep && dt < 0) dt += 2 * std::numbers::pi;
    if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
    // The arc is the affine image of a unit circle; a chord over the angle s strays
    // from a circle of radius r by r (1 - cos(s / 2)), and no radius on the media
    // exceeds the larger radius stretched by the matrix.
    double r = std::max(rx, ry) * m_.maxStretch();
    // For r = 10 and 0.05 mm the step is 2 * acos(0.995) = 0.2 rad, so a half circle takes 16
    // chords. The clamp covers radii smaller than half the tolerance, where a full turn per chord
    // is allowed.
    double step = 2 * std::acos(std::clamp(1 - toleranceFor(tolerance_, r) / r, -1.0, 1.0));
    int n = chordCount(std::fabs(dt) / std::max(step, 1e-9));
    for (int i = 1; i <= n; ++i) {
        double t = t0 + dt * i / n;
        if (i == n) lineTo(p);
        else lineTo({cx + rx * std::cos(t) * cs - ry * std::sin(t) * sn, cy + rx * std::cos(t) * sn + ry * std::sin(t) * cs});
    }
    last_ = p;
}

void Flattener::close() {
    if (!current_.points.empty()) lineTo(start_);
    finish();
    // Drawing may go on after a close without a move, and then starts from here.
    last_ = start_;
}

// Keeps the promise that a Contour has at least two points: a lone move leaves nothing. A second
// call does nothing, as current_ is emptied explicitly after the move.
void Flattener::finish() {
    if (current_.points.size() >= 2) out_.push_back(std::move(current_));
    current_ = {};
}

void flattenPath(std::string_view d, Flattener& f) {
    NumberScanner s(d);
    char cmd = 0;
    Point lastControl;
    char previous = 0;
    while (!s.done()) {
        // Without a new letter the former command repeats with the next numbers.
        if (auto c = s.command()) cmd = *c;
        else if (cmd == 0) throw SvgError("path data must start with a command");
        bool rel = std::islower(static_cast<unsigned char>(cmd));
        // Fixed once per segment, so both control points and the end of a relative curve are
        // measured from the segment's start.
        Point o = rel ? f.last() : Point{};
        char up = char(std::toupper(static_cast<unsigned char>(cmd)));
        auto pt = [&] {
            double x = s.number();
            double y = s.number();
            return Point{o.x + x, o.y + y};
        };
        switch (up) {
            case 'M':
                f.moveTo(pt());
                cmd = rel ? 'l' : 'L';  // further pairs are line-tos
                break;
            case 'L': f.lineTo(pt()); break;
            case 'H': f.lineTo({(rel ? f.last().x : 0) + s.number(), f.last().y}); break;
            case 'V': f.lineTo({f.last().x, (rel ? f.last().y : 0) + s.number()}); break;
            case 'C': {
                Point c1 = pt(), c2 = pt(), p = pt();
                f.cubicTo(c1, c2, p);
                lastControl = c2;
                break;
            }
            case 'S': {
                // The control point is mirrored through the current point only after another
                // cubic: at (10, 0) with the last one at (8, 3) it becomes (12, -3).
                Point c1 = (previous == 'C' || previous == 'S')
                               ? Point{2 * f.last().x - lastControl.x, 2 * f.last().y - lastControl.y}
                               : f.last();
                Point c2 = pt(), p = pt();
                f.cubicTo(c1, c2, p);
                lastControl = c2;
                break;
            }
            case 'Q': {
                Point c = pt(), p = pt();
                f.quadTo(c, p);
                lastControl = c;
                break;
            }
            case 'T': {
                Point c = (previous == 'Q' || previous == 'T')
                              ? Point{2 * f.last().x - lastControl.x, 2 * f.last().y - lastControl.y}
                              : f.last();
                Point p = pt();
                f.quadTo(c, p);
                // The mirrored point is stored too, so a chain of T commands keeps mirroring.
                lastControl = c;
                break;
            }
            case 'A': {
                // Separate declarators are evaluated left to right, so the reads follow the text;
                // the order of arguments within one call is not fixed.
                double rx = s.number(), ry = s.number(), angle = s.number();
                bool large = s.flag(), sweep = s.flag();
                f.arcTo(rx, ry, angle, large, sweep, pt());
                break;
            }
            case 'Z': f.close(); break;
            default: throw SvgError(std::string("unknown path command '") + cmd + "'");
        }
        // Kept in upper case, so 'c' followed by 'S' counts as a cubic before it.
        previous = up;
        // 'Z' consumes no numbers: were it to repeat, the loop would never advance past a number
        // behind it.
        if (up == 'Z') cmd = 0;
        if (up == 'Z' && s.atNumber()) throw SvgError("numbers after a closing 'Z'");
    }
    // Hands over a path that ends without 'Z'.
    f.finish();
}

}  // namespace riphost::svg
