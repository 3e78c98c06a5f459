#include "host/svg_contours.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <optional>

namespace riphost {

namespace {

// 2-D affine transform [a c e; b d f].
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Matrix operator*(const Matrix& m) const {
        return {a * m.a + c * m.b, b * m.a + d * m.b, a * m.c + c * m.d, b * m.c + d * m.d, a * m.e + c * m.f + e,
                b * m.e + d * m.f + f};
    }
    double scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
};

// Reads numbers out of attribute text: separated by blanks and commas, with
// signs and exponents, "1.5.5" as two numbers the way SVG allows.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : text_(text) {}
    void skipSeparators() {
        while (pos_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ','))
            ++pos_;
    }
    bool atNumber() {
        skipSeparators();
        if (pos_ >= text_.size()) return false;
        char ch = text_[pos_];
        return std::isdigit(static_cast<unsigned char>(ch)) || ch == '-' || ch == '+' || ch == '.';
    }
    double number() {
        skipSeparators();
        std::size_t start = pos_;
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
        bool dot = false;
        while (pos_ < text_.size()) {
            char ch = text_[pos_];
            if (std::isdigit(static_cast<unsigned char>(ch))) ++pos_;
            else if (ch == '.' && !dot) dot = true, ++pos_;
            else break;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            std::size_t save = pos_++;
            if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
            if (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_])))
                while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
            else pos_ = save;
        }
        double value = 0;
        std::string_view token = text_.substr(start, pos_ - start);
        if (!token.empty() && token[0] == '+') token.remove_prefix(1);
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (token.empty() || error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
            throw SvgError("bad number in \"" + std::string(text_.substr(0, 60)) + "\"");
        return value;
    }
    // An arc flag: a single 0 or 1, which may stand right before the next number.
    bool flag() {
        skipSeparators();
        if (pos_ < text_.size() && (text_[pos_] == '0' || text_[pos_] == '1')) return text_[pos_++] == '1';
        throw SvgError("bad arc flag");
    }
    std::optional<char> command() {
        skipSeparators();
        if (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) return text_[pos_++];
        return std::nullopt;
    }
    bool done() {
        skipSeparators();
        return pos_ >= text_.size();
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    bool selfClosing = false, closing = false;
    // A view into the element's own storage, valid as long as the element.
    std::string_view attribute(std::string_view key) const {
        for (const auto& [k, v] : attributes)
            if (k == key) return v;
        return {};
    }
};

// A small XML tag scanner: enough for drawings (no DTDs, entities are not needed
// inside the attributes we read).
class TagScanner {
public:
    explicit TagScanner(const std::string& text) : text_(text) {}
    std::optional<Element> next() {
        for (;;) {
            std::size_t open = text_.find('<', pos_);
            if (open == std::string::npos) return std::nullopt;
            if (text_.compare(open, 4, "<!--") == 0) {
                std::size_t end = text_.find("-->", open);
                if (end == std::string::npos) throw SvgError("comment without an end");
                pos_ = end + 3;
                continue;
            }
            if (text_.compare(open, 9, "<![CDATA[") == 0) {
                std::size_t end = text_.find("]]>", open);
                if (end == std::string::npos) throw SvgError("CDATA without an end");
                pos_ = end + 3;
                continue;
            }
            if (text_.compare(open, 2, "<?") == 0 || text_.compare(open, 2, "<!") == 0) {
                std::size_t end = text_.find('>', open);
                if (end == std::string::npos) throw SvgError("declaration without an end");
                pos_ = end + 1;
                continue;
            }
            return tag(open + 1);
        }
    }

private:
    Element tag(std::size_t at) {
        Element e;
        if (at < text_.size() && text_[at] == '/') e.closing = true, ++at;
        std::size_t nameEnd = at;
        while (nameEnd < text_.size() && !std::isspace(static_cast<unsigned char>(text_[nameEnd])) &&
               text_[nameEnd] != '>' && text_[nameEnd] != '/')
            ++nameEnd;
        e.name = text_.substr(at, nameEnd - at);
        if (auto colon = e.name.find(':'); colon != std::string::npos) e.name = e.name.substr(colon + 1);
        std::size_t p = nameEnd;
        for (;;) {
            while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
            if (p >= text_.size()) throw SvgError("tag <" + e.name + " without an end");
            if (text_[p] == '>') break;
            if (text_[p] == '/') {
                e.selfClosing = true;
                ++p;
                continue;
            }
            std::size_t keyEnd = text_.find_first_of("= \t\r\n>", p);
            if (keyEnd == std::string::npos) throw SvgError("attribute without an end");
            std::string key = text_.substr(p, keyEnd - p);
            p = keyEnd;
            while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
            if (p < text_.size() && text_[p] == '=') {
                ++p;
                while (p < text_.size() && std::isspace(static_cast<unsigned char>(text_[p]))) ++p;
                if (p >= text_.size() || (text_[p] != '"' && text_[p] != '\'')) throw SvgError("attribute " + key + " without quotes");
                char quote = text_[p];
                std::size_t close = text_.find(quote, p + 1);
                if (close == std::string::npos) throw SvgError("attribute " + key + " without an end");
                e.attributes.emplace_back(key, text_.substr(p + 1, close - p - 1));
                p = close + 1;
            } else {
                e.attributes.emplace_back(key, "");
            }
        }
        pos_ = p + 1;
        return e;
    }

    const std::string& text_;
    std::size_t pos_ = 0;
};

Matrix parseTransform(std::string_view text) {
    Matrix m;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t open = text.find('(', pos);
        if (open == std::string_view::npos) break;
        std::size_t close = text.find(')', open);
        if (close == std::string_view::npos) throw SvgError("transform without ')'");
        std::string_view name = text.substr(pos, open - pos);
        while (!name.empty() && (std::isspace(static_cast<unsigned char>(name.front())) || name.front() == ',')) name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
        NumberScanner s(text.substr(open + 1, close - open - 1));
        std::vector<double> v;
        while (s.atNumber()) v.push_back(s.number());
        auto arg = [&](std::size_t i, double fallback) { return i < v.size() ? v[i] : fallback; };
        Matrix t;
        if (name == "matrix" && v.size() == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (name == "translate") t = {1, 0, 0, 1, arg(0, 0), arg(1, 0)};
        else if (name == "scale") t = {arg(0, 1), 0, 0, arg(1, arg(0, 1)), 0, 0};
        else if (name == "rotate") {
            double r = arg(0, 0) * std::numbers::pi / 180, cx = arg(1, 0), cy = arg(2, 0);
            t = Matrix{1, 0, 0, 1, cx, cy} * Matrix{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0} *
                Matrix{1, 0, 0, 1, -cx, -cy};
        } else if (name == "skewX") t = {1, 0, std::tan(arg(0, 0) * std::numbers::pi / 180), 1, 0, 0};
        else if (name == "skewY") t = {1, std::tan(arg(0, 0) * std::numbers::pi / 180), 0, 1, 0, 0};
        else throw SvgError("unknown transform \"" + std::string(name) + "\"");
        m = m * t;
        pos = close + 1;
    }
    return m;
}

// A length with its unit, in millimetres; user units without a viewBox are CSS
// pixels (96 per inch).
std::optional<double> lengthMm(std::string_view text) {
    if (text.empty()) return std::nullopt;
    NumberScanner s(text);
    double v = s.number();
    std::string unit;
    for (char ch : text)
        if (std::isalpha(static_cast<unsigned char>(ch)) || ch == '%') unit += ch;
    if (unit == "mm") return v;
    if (unit == "cm") return v * 10;
    if (unit == "in") return v * 25.4;
    if (unit == "pt") return v * 25.4 / 72;
    if (unit == "pc") return v * 25.4 / 6;
    if (unit.empty() || unit == "px") return v * 25.4 / 96;
    return std::nullopt;  // percentages and other units: let the viewBox decide
}

class Flattener {
public:
    Flattener(std::vector<Contour>& out, double tolerance) : out_(out), tolerance_(tolerance) {}

    void setMatrix(const Matrix& m) { m_ = m; }
    void moveTo(Point p) {
        finish();
        current_.points.push_back(m_.apply(p));
        start_ = p;
        last_ = p;
    }
    void lineTo(Point p) {
        if (current_.points.empty()) current_.points.push_back(m_.apply(last_));
        current_.points.push_back(m_.apply(p));
        last_ = p;
    }
    void cubicTo(Point c1, Point c2, Point p) {
        int n = segmentsFor(std::hypot(c1.x - last_.x, c1.y - last_.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                            std::hypot(p.x - c2.x, p.y - c2.y));
        Point p0 = last_;
        for (int i = 1; i <= n; ++i) {
            double t = double(i) / n, u = 1 - t;
            lineTo({u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p.x,
                    u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p.y});
        }
        last_ = p;
    }
    void quadTo(Point c, Point p) {
        Point p0 = last_;
        cubicTo({p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)},
                {p.x + 2.0 / 3 * (c.x - p.x), p.y + 2.0 / 3 * (c.y - p.y)}, p);
    }
    void arcTo(double rx, double ry, double angle, bool large, bool sweep, Point p) {
        // Endpoint to centre parameters of an elliptical arc.
        Point p0 = last_;
        rx = std::fabs(rx), ry = std::fabs(ry);
        if (rx == 0 || ry == 0 || (p0.x == p.x && p0.y == p.y)) return lineTo(p);
        double phi = angle * std::numbers::pi / 180, cs = std::cos(phi), sn = std::sin(phi);
        double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
        double x1 = cs * dx + sn * dy, y1 = -sn * dx + cs * dy;
        double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        double k = std::sqrt(std::max(0.0, num / den)) * (large == sweep ? -1 : 1);
        double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        double cx = cs * cx1 - sn * cy1 + (p0.x + p.x) / 2, cy = sn * cx1 + cs * cy1 + (p0.y + p.y) / 2;
        double t0 = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
        double t1 = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
        double dt = t1 - t0;
        if (sweep && dt < 0) dt += 2 * std::numbers::pi;
        if (!sweep && dt > 0) dt -= 2 * std::numbers::pi;
        int n = segmentsFor(std::fabs(dt) * std::max(rx, ry));
        for (int i = 1; i <= n; ++i) {
            double t = t0 + dt * i / n;
            if (i == n) lineTo(p);
            else lineTo({cx + rx * std::cos(t) * cs - ry * std::sin(t) * sn, cy + rx * std::cos(t) * sn + ry * std::sin(t) * cs});
        }
        last_ = p;
    }
    void close() {
        if (!current_.points.empty()) lineTo(start_);
        finish();
        last_ = start_;
    }
    void finish() {
        if (current_.points.size() >= 2) out_.push_back(std::move(current_));
        current_ = {};
    }
    Point last() const { return last_; }
    Point start() const { return start_; }

private:
    // Chords of a curve of this length (in user units) so that the sagitta stays
    // within the tolerance (in millimetres, after the transform).
    int segmentsFor(double length) const {
        double mm = length * m_.scale();
        int n = int(std::ceil(std::sqrt(mm / (8 * tolerance_)) * 2));
        return std::clamp(n, 1, 10000);
    }

    std::vector<Contour>& out_;
    double tolerance_;
    Matrix m_;
    Contour current_;
    Point start_, last_;
};

void flattenPath(std::string_view d, Flattener& f) {
    NumberScanner s(d);
    char cmd = 0;
    Point lastControl;
    char previous = 0;
    while (!s.done()) {
        if (auto c = s.command()) cmd = *c;
        else if (cmd == 0) throw SvgError("path data must start with a command");
        bool rel = std::islower(static_cast<unsigned char>(cmd));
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
                lastControl = c;
                break;
            }
            case 'A': {
                double rx = s.number(), ry = s.number(), angle = s.number();
                bool large = s.flag(), sweep = s.flag();
                f.arcTo(rx, ry, angle, large, sweep, pt());
                break;
            }
            case 'Z': f.close(); break;
            default: throw SvgError(std::string("unknown path command '") + cmd + "'");
        }
        previous = up;
        if (up == 'Z') cmd = 0;
        if (up == 'Z' && s.atNumber()) throw SvgError("numbers after a closing 'Z'");
    }
    f.finish();
}

double number(const Element& e, const char* key, double fallback = 0) {
    std::string_view v = e.attribute(key);
    if (v.empty()) return fallback;
    NumberScanner s(v);
    return s.number();
}

// Draws one shape element into the flattener with the matrix already set.
void drawShape(const Element& e, Flattener& f) {
    const std::string& n = e.name;
    if (n == "path") {
        flattenPath(e.attribute("d"), f);
    } else if (n == "polyline" || n == "polygon") {
        NumberScanner s(e.attribute("points"));
        bool first = true;
        while (s.atNumber()) {
            double x = s.number(), y = s.number();
            if (first) f.moveTo({x, y}), first = false;
            else f.lineTo({x, y});
        }
        if (n == "polygon") f.close();
        else f.finish();
    } else if (n == "line") {
        f.moveTo({number(e, "x1"), number(e, "y1")});
        f.lineTo({number(e, "x2"), number(e, "y2")});
        f.finish();
    } else if (n == "rect") {
        double x = number(e, "x"), y = number(e, "y"), w = number(e, "width"), h = number(e, "height");
        if (w > 0 && h > 0) {
            f.moveTo({x, y});
            f.lineTo({x + w, y});
            f.lineTo({x + w, y + h});
            f.lineTo({x, y + h});
            f.close();
        }
    } else if (n == "circle" || n == "ellipse") {
        double cx = number(e, "cx"), cy = number(e, "cy");
        double rx = n == "circle" ? number(e, "r") : number(e, "rx");
        double ry = n == "circle" ? rx : number(e, "ry");
        if (rx > 0 && ry > 0) {
            f.moveTo({cx + rx, cy});
            f.arcTo(rx, ry, 0, false, true, {cx - rx, cy});
            f.arcTo(rx, ry, 0, false, true, {cx + rx, cy});
            f.close();
        }
    }
}

}  // namespace

std::vector<Contour> parseSvgContours(const std::string& text, double tolerance) {
    std::vector<Contour> out;
    Flattener f(out, tolerance);
    TagScanner tags(text);
    struct Level {
        Matrix m;
        bool hidden;  // inside definitions that are not drawn where they stand
    };
    std::vector<Level> stack;
    bool sawSvg = false;
    while (auto e = tags.next()) {
        if (e->closing) {
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        Matrix m = stack.empty() ? Matrix{} : stack.back().m;
        bool hidden = !stack.empty() && stack.back().hidden;
        const std::string& n = e->name;
        if (n == "defs" || n == "clipPath" || n == "mask" || n == "symbol" || n == "marker" || n == "pattern")
            hidden = true;
        if (e->name == "svg" && !sawSvg) {
            sawSvg = true;
            // The outermost drawing's size and viewBox give millimetres.
            std::optional<double> w = lengthMm(e->attribute("width")), h = lengthMm(e->attribute("height"));
            std::string_view vb = e->attribute("viewBox");
            if (!vb.empty()) {
                NumberScanner s(vb);
                double x = s.number(), y = s.number(), vw = s.number(), vh = s.number();
                if (vw <= 0 || vh <= 0) throw SvgError("viewBox with no size");
                double sx = w ? *w / vw : 25.4 / 96, sy = h ? *h / vh : (w ? *w / vw : 25.4 / 96);
                m = Matrix{sx, 0, 0, sy, -x * sx, -y * sy};
            } else {
                m = Matrix{25.4 / 96, 0, 0, 25.4 / 96, 0, 0};
            }
        }
        std::string_view transform = e->attribute("transform");
        if (!transform.empty()) m = m * parseTransform(transform);
        f.setMatrix(m);
        if (!hidden) drawShape(*e, f);
        if (!e->selfClosing) stack.push_back({m, hidden});
    }
    if (!sawSvg) throw SvgError("not an SVG drawing (no <svg> element)");
    return out;
}

std::vector<Contour> readSvgContours(const std::filesystem::path& file, double tolerance) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw SvgError("cannot read " + file.string());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return parseSvgContours(text, tolerance);
    } catch (const SvgError& e) {
        throw SvgError(file.string() + ": " + e.what());
    }
}

}  // namespace riphost
