/*
 * Turns the cut shapes of an SVG drawing into contours in millimetres on the print. read() and
 * parse() load and check the XML; contours() then builds a Walker, which first gathers ids and
 * style rules from the whole document and then walks the tree from the root. Each element works on
 * its own copy of State, with the matrix, viewport and inherited properties, and shapes of the
 * wanted layer go through the Flattener into the result. Last, checkOnMedia() refuses contours
 * outside the print. Failures travel as SvgError, and contours() puts the drawing's name before
 * the message.
 */
#include "host/svg_contours.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "host/print_options.h"
#include "host/svg_geometry.h"

namespace riphost {

namespace {

using svg::Flattener;
using svg::Matrix;
using svg::NumberScanner;

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";
// An inch is 96 CSS pixels or 25.4 mm, so a pixel is about 0.2646 mm.
constexpr double kMmPerPx = 25.4 / 96;  // user units are CSS pixels
// A drawing's <use> elements may multiply its shapes; past these it is refused.
constexpr int kMaxDepth = 200;
constexpr std::size_t kMaxElements = 1'000'000;
// Two million points are kilometres of cuts; past them a drawing is refused.
constexpr std::size_t kMaxPoints = 2'000'000;

// The sizes are compared first because std::equal() reads as many characters from b as a has. The
// casts keep negative char values away from tolower(), which is undefined for them.
bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The result points into the text passed in, so that text has to outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

using Rgb = std::array<int, 3>;

// "#rgb", "#rrggbb", "rgb(r, g, b)" (numbers or percentages) or a colour name.
std::optional<Rgb> parseColour(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text[0] == '#') {
        auto hex = [](char c) {
            c = char(std::tolower(static_cast<unsigned char>(c)));
            return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        };
        std::string_view h = text.substr(1);
        // A sign that is no hex digit gives -1 and refuses the text before any digit is used. A
        // bare "#" passes here but fits neither length below.
        if (!std::all_of(h.begin(), h.end(), [&](char c) { return hex(c) >= 0; })) return std::nullopt;
        // A single digit stands for itself doubled: f is 15 * 17 = 255 and 8 is 8 * 17 = 136, so
        // "#f80" reads as 255, 136, 0.
        if (h.size() == 3) return Rgb{hex(h[0]) * 17, hex(h[1]) * 17, hex(h[2]) * 17};
        if (h.size() == 6) return Rgb{hex(h[0]) * 16 + hex(h[1]), hex(h[2]) * 16 + hex(h[3]), hex(h[4]) * 16 + hex(h[5])};
        return std::nullopt;
    }
    if (text.size() > 5 && equalNoCase(text.substr(0, 4), "rgb(") && text.back() == ')') {
        std::string_view inside = text.substr(4, text.size() - 5);
        Rgb rgb{};
        std::size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            // The first two parts must end at a comma; the third runs up to the closing bracket.
            std::size_t comma = i < 2 ? inside.find(',', start) : inside.size();
            if (comma == std::string_view::npos) return std::nullopt;
            std::string_view part = trim(inside.substr(start, comma - start));
            bool percent = !part.empty() && part.back() == '%';
            if (percent) part.remove_suffix(1);
            try {
                NumberScanner s(part);
                double v = s.number();
                if (!s.done()) return std::nullopt;
                // 20% becomes 20 * 2.55 = 51, and a plain 300 is held at 255.
                rgb[std::size_t(i)] = std::clamp(int(std::lround(percent ? v * 2.55 : v)), 0, 255);
            } catch (const SvgError&) {
                return std::nullopt;
            }
            start = comma + 1;
        }
        return rgb;
    }
    struct Named {
        std::string_view name;
        Rgb rgb;
    };
    static constexpr Named names[] = {
        {"black", {0, 0, 0}},       {"white", {255, 255, 255}}, {"red", {255, 0, 0}},      {"lime", {0, 255, 0}},
        {"green", {0, 128, 0}},     {"blue", {0, 0, 255}},      {"yellow", {255, 255, 0}}, {"cyan", {0, 255, 255}},
        {"aqua", {0, 255, 255}},    {"magenta", {255, 0, 255}}, {"fuchsia", {255, 0, 255}}, {"gray", {128, 128, 128}},
        {"grey", {128, 128, 128}},  {"silver", {192, 192, 192}}, {"maroon", {128, 0, 0}},  {"olive", {128, 128, 0}},
        {"navy", {0, 0, 128}},      {"purple", {128, 0, 128}},  {"teal", {0, 128, 128}},   {"orange", {255, 165, 0}},
    };
    for (const Named& n : names)
        if (equalNoCase(text, n.name)) return n.rgb;
    // Words such as "none" and references such as "url(#a)" end here, as they name no plain
    // colour.
    return std::nullopt;
}

// The last declaration of a property in CSS declarations ("stroke: red; ...").
std::optional<std::string_view> declared(std::string_view declarations, std::string_view name) {
    // Later declarations overwrite earlier ones: "stroke: red; stroke: blue" gives "blue". A value
    // is cut at "!", so "red !important" gives "red". The result points into declarations.
    std::optional<std::string_view> found;
    while (!declarations.empty()) {
        std::size_t semi = declarations.find(';');
        std::string_view declaration = declarations.substr(0, semi);
        declarations = semi == std::string_view::npos ? std::string_view{} : declarations.substr(semi + 1);
        std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos || !equalNoCase(trim(declaration.substr(0, colon)), name)) continue;
        std::string_view value = trim(declaration.substr(colon + 1));
        if (std::size_t bang = value.find('!'); bang != std::string_view::npos) value = trim(value.substr(0, bang));
        found = value;
    }
    return found;
}

// One rule of a <style> sheet with a simple selector: an element name, classes
// and an id ("path.cut", ".st0", "#CutContour", "*"). Selectors with combinators,
// attributes or pseudo-classes are left out.
struct CssRule {
    // The rule owns its strings, because the sheet's text is gone once parsed. An empty tag, an
    // empty id or an empty class list restricts nothing, so "*" is kept as an empty tag.
    std::string tag, id;
    std::vector<std::string> classes;
    // An element name counts 1, a class 100 and an id 10000: "path.cut" weighs 101, less than
    // "#a".
    int specificity = 0;
    std::string declarations;
};

std::vector<CssRule> parseStyleSheet(std::string css) {
    // Comments go first, so that a brace inside one is not taken for the sheet's own. One that is
    // never closed takes the rest of the sheet with it.
    for (std::size_t open; (open = css.find("/*")) != std::string::npos;) {
        std::size_t close = css.find("*/", open + 2);
        css.erase(open, close == std::string::npos ? std::string::npos : close + 2 - open);
    }
    std::vector<CssRule> rules;
    std::string_view rest = css;
    while (!(rest = trim(rest)).empty()) {
        if (rest.front() == '@') {  // @media, @font-face, @import...: not for cutting
            std::size_t semi = rest.find(';'), brace = rest.find('{');
            // A semicolon before any brace ends a statement such as @import; otherwise a block
            // follows and has to be skipped whole.
            if (brace == std::string_view::npos || (semi != std::string_view::npos && semi < brace)) {
                rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
                continue;
            }
            // Blocks nest, as rules do inside @media, so braces are counted until the first one is
            // closed again.
            int depth = 0;
            std::size_t i = brace;
            for (; i < rest.size(); ++i)
                if (rest[i] == '{') ++depth;
                else if (rest[i] == '}' && --depth == 0) break;
            rest = i < rest.size() ? rest.substr(i + 1) : std::string_view{};
            continue;
        }
        std::size_t open = rest.find('{'), close = rest.find('}', open == std::string_view::npos ? 0 : open);
        // A rule cut off before its closing brace is dropped, and parsing ends.
        if (open == std::string_view::npos || close == std::string_view::npos) break;
        std::string_view selectors = rest.substr(0, open), block = rest.substr(open + 1, close - open - 1);
        rest = rest.substr(close + 1);
        while (!selectors.empty()) {
            std::size_t comma = selectors.find(',');
            std::string_view selector = trim(selectors.substr(0, comma));
            selectors = comma == std::string_view::npos ? std::string_view{} : selectors.substr(comma + 1);
            // A selector that is left out does not affect its neighbours: of "g path, .cut" only
            // ".cut" becomes a rule.
            if (selector.empty() || selector.find_first_of(" \t\r\n>+~[:") != std::string_view::npos) continue;
            // Selectors of one list share a block but differ in weight, so each gets a rule with
            // its own copy of the declarations.
            CssRule rule;
            rule.declarations = block;
            std::size_t pos = 0;
            // Reads up to the next "." or "#". The search starts one past pos, so the marker a
            // word begins with does not end it: "path.cut" gives "path", then ".cut".
            auto word = [&] {
                std::size_t end = selector.find_first_of(".#", pos + 1);
                std::string_view w = selector.substr(pos, end - pos);
                pos = end == std::string_view::npos ? selector.size() : end;
                return std::string(w);
            };
            if (selector[0] != '.' && selector[0] != '#') {
                rule.tag = word();
                if (rule.tag == "*") rule.tag.clear();
                else rule.specificity += 1;
            }
            while (pos < selector.size()) {
                char kind = selector[pos];
                std::string w = word().substr(1);
                if (kind == '.') rule.classes.push_back(w), rule.specificity += 100;
                else rule.id = w, rule.specificity += 10000;
            }
            rules.push_back(std::move(rule));
        }
    }
    return rules;
}

// The side of the viewport a percentage refers to; Other is for lengths along neither, such as a
// circle's radius.
enum class Axis { X, Y, Other };

struct Viewport {
    double width = 0, height = 0;  // user units, for percentages
    // Other uses SVG's normalised diagonal: a viewport of 100 by 700 gives sqrt((10000 + 490000) /
    // 2) = 500.
    double along(Axis axis) const {
        return axis == Axis::X ? width : axis == Axis::Y ? height : std::sqrt((width * width + height * height) / 2);
    }
};

// A percentage stays unresolved here, as its meaning depends on the axis and the viewport, which
// only the callers of parseLength() know.
struct Length {
    double value = 0;
    bool percent = false;
};

// A length with its unit, in user units (CSS pixels) or as a percentage.
std::optional<Length> parseLength(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    NumberScanner s(text);
    double v = s.number();
    std::string_view unit = trim(s.rest());
    struct Unit {
        std::string_view name;
        double px;
    };
    // Factors to CSS pixels: 10mm is 10 * 96 / 25.4, about 37.8, and 36pt is 48. No font size is
    // tracked, so em and ex are fixed.
    static constexpr Unit units[] = {{"", 1},          {"px", 1},   {"mm", 1 / kMmPerPx}, {"cm", 10 / kMmPerPx},
                                     {"in", 96},       {"pt", 96.0 / 72}, {"pc", 16},     {"em", 16},
                                     {"ex", 8}};
    if (unit == "%") return Length{v, true};
    for (const Unit& u : units)
        if (equalNoCase(unit, u.name)) return Length{v * u.px, false};
    throw SvgError("unknown unit in \"" + std::string(text.substr(0, 40)) + "\"");
}

// pugixml reads a missing attribute as empty text, which gives the fallback, while an unknown unit
// throws. "50%" along X in a viewport 200 wide is 100.
double length(const pugi::xml_node& node, const char* name, Axis axis, const Viewport& vp, double fallback = 0) {
    std::optional<Length> l = parseLength(node.attribute(name).value());
    if (!l) return fallback;
    return l->percent ? l->value / 100 * vp.along(axis) : l->value;
}

struct ViewBox {
    double x, y, width, height;
};

std::optional<ViewBox> parseViewBox(const pugi::xml_node& node) {
    std::string_view text = node.attribute("viewBox").value();
    if (trim(text).empty()) return std::nullopt;
    NumberScanner s(text);
    // Braces guarantee that the four calls run from left to right; the arguments of a function
    // call would not.
    ViewBox vb{s.number(), s.number(), s.number(), s.number()};
    if (!s.done()) throw SvgError("bad viewBox \"" + std::string(text) + "\"");
    // Later code divides by both sides, so neither may be zero.
    if (vb.width <= 0 || vb.height <= 0) throw SvgError("viewBox with no size");
    return vb;
}

// The transform that fits a viewBox into a viewport as preserveAspectRatio says
// ("xMidYMid meet" when it says nothing).
Matrix fitViewBox(const ViewBox& vb, double x, double y, double width, double height, std::string_view aspect) {
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos < aspect.size();) {
        std::size_t start = aspect.find_first_not_of(" \t\r\n", pos);
        if (start == std::string_view::npos) break;
        std::size_t end = aspect.find_first_of(" \t\r\n", start);
        words.push_back(aspect.substr(start, end - start));
        pos = end == std::string_view::npos ? aspect.size() : end;
    }
    if (!words.empty() && words.front() == "defer") words.erase(words.begin());
    std::string_view align = words.empty() ? "xMidYMid" : words[0];
    std::string_view fit = words.size() > 1 ? words[1] : "meet";
    if (words.size() > 2 || (fit != "meet" && fit != "slice"))
        throw SvgError("bad preserveAspectRatio \"" + std::string(aspect) + "\"");
    // A viewBox of 100 by 50 in a space of 200 by 200 gives sx 2 and sy 4. With xMidYMid, "meet"
    // takes 2 and moves the picture down by 50 to centre it; "slice" takes 4 and moves it left by
    // 100, so it sticks out evenly on both sides.
    double sx = width / vb.width, sy = height / vb.height;
    // With "none" each axis gets its own scale and no space is left to share out, so "meet" and
    // "slice" make no difference.
    if (align == "none") return Matrix{sx, 0, 0, sy, x - vb.x * sx, y - vb.y * sy};
    // The part of the leftover space that goes before the picture. In "xMidYMax" the word for x
    // starts at index 1 and the one for y at index 5.
    auto share = [&](std::string_view a, char axis) -> double {
        if (a.size() != 8 || a[0] != 'x' || a[4] != 'Y') throw SvgError("bad preserveAspectRatio \"" + std::string(aspect) + "\"");
        std::string_view part = axis == 'x' ? a.substr(1, 3) : a.substr(5, 3);
        if (part == "Min") return 0;
        if (part == "Mid") return 0.5;
        if (part == "Max") return 1;
        throw SvgError("bad preserveAspectRatio \"" + std::string(aspect) + "\"");
    };
    double s = fit == "meet" ? std::min(sx, sy) : std::max(sx, sy);
    double tx = x - vb.x * s + share(align, 'x') * (width - vb.width * s);
    double ty = y - vb.y * s + share(align, 'y') * (height - vb.height * s);
    return Matrix{s, 0, 0, s, tx, ty};
}

// The element's name when it is an SVG element, else empty: elements of other
// namespaces (an editor's own data) are not drawn. A file that declares no
// namespace at all is taken as SVG.
std::string_view svgName(const pugi::xml_node& node) {
    std::string_view name = node.name();
    std::size_t colon = name.find(':');
    std::string declaration = colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
    // The nearest declaration going up the tree decides, since an inner one overrides an outer
    // one. For a name without a prefix colon is npos, and npos + 1 wraps to 0, so substr() returns
    // the whole name.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (pugi::xml_attribute a = n.attribute(declaration.c_str()))
            return a.value() == kSvgNamespace ? name.substr(colon + 1) : std::string_view{};
    }
    return colon == std::string_view::npos ? name : std::string_view{};
}

std::string_view href(const pugi::xml_node& node) {
    for (pugi::xml_attribute a : node.attributes()) {
        std::string_view n = a.name();
        // Any prefix is accepted, so "xlink:href" counts like "href"; the first such attribute of
        // the element wins.
        if (n == "href" || (n.size() > 5 && n.substr(n.size() - 5) == ":href")) return trim(a.value());
    }
    return {};
}

// What an element hands down to its content.
struct State {
    // Maps the element's user units to millimetres on the print. Transforms are multiplied on the
    // right, so the innermost acts first.
    Matrix m;
    Viewport vp;
    bool displayed = true;         // no display:none on the way
    bool visible = true;           // the inherited visibility
    std::optional<Rgb> stroke;     // the inherited stroke colour; none when not a plain colour
    std::optional<Rgb> colour;     // the inherited "color", which currentColor names
    bool inNamedLayer = false;     // inside the element the layer names
};

class Walker {
public:
    Walker(const pugi::xml_document& doc, const CutPlacement& placement, std::vector<Contour>& out)
        : placement_(placement), flattener_(out, placement.toleranceMm, kMaxPoints) {
        // This pass must be complete before root() runs, because a <use> may name an element
        // further on and a <style> may stand after the shapes it governs. It moves along the tree
        // without recursion, so deep nesting costs no stack here.
        for (pugi::xml_node n = doc.document_element(); n;) {
            // emplace() leaves an existing entry alone, so with a repeated id a <use> finds the
            // first element that has it.
            if (pugi::xml_attribute id = n.attribute("id")) ids_.emplace(id.value(), n);
            if (n.type() == pugi::node_element && svgName(n) == "style") {
                std::string css;
                // The text of a sheet may be split over several text and CDATA nodes, so it is
                // joined before parsing.
                for (pugi::xml_node text : n.children()) css += text.value();
                for (CssRule& rule : parseStyleSheet(css)) rules_.push_back(std::move(rule));
            }
            // Goes down first, then sideways, else up to the nearest ancestor with a next sibling.
            // Above the document node n becomes empty and the loop ends.
            if (n.first_child()) n = n.first_child();
            else {
                while (n && !n.next_sibling()) n = n.parent();
                if (n) n = n.next_sibling();
            }
        }
        // When the layer's name also reads as a colour, shapes can be chosen by their stroke;
        // otherwise layerColour_ stays empty.
        if (!placement.layer.empty()) layerColour_ = parseColour(placement.layer);
    }

    // The root does not pass through element(), because its viewport is measured against the print
    // and not against a parent. Its style and transform still count for everything below it.
    void root(const pugi::xml_node& svgNode) {
        State s = rootState(svgNode);
        classify(svgNode, s);
        if (std::string_view t = svgNode.attribute("transform").value(); !t.empty()) s.m = s.m * svg::parseTransform(t);
        children(svgNode, s, 0);
    }

    // Shapes of the layer that were not drawn because they are hidden.
    std::size_t hiddenLayerShapes() const { return hiddenLayerShapes_; }

private:
    // The outermost viewport covers the printed picture: its width and height
    // (in the drawing's units) are stretched onto the print's, a missing one
    // following the viewBox's proportions; with neither, the viewBox is fitted
    // into the print itself. Without a viewBox user units are CSS pixels.
    State rootState(const pugi::xml_node& svgNode) const {
        std::optional<ViewBox> vb = parseViewBox(svgNode);
        std::optional<Length> w = parseLength(svgNode.attribute("width").value());
        std::optional<Length> h = parseLength(svgNode.attribute("height").value());
        if ((w && !w->percent && w->value <= 0) || (h && !h->percent && h->value <= 0))
            throw SvgError("the drawing has no size (width or height zero)");
        const double pw = placement_.printWidthMm, ph = placement_.printHeightMm;
        bool absW = w && !w->percent, absH = h && !h->percent;
        double kx = 1, ky = 1, vw = 0, vh = 0;  // drawing mm to print mm; the viewport in drawing mm
        if (absW) vw = w->value * kMmPerPx;
        if (absH) vh = h->value * kMmPerPx;
        if (absW && absH) {
            // Each side gets its own scale: a drawing of 100 by 50 mm on a print of 200 by 150 mm
            // has kx 2 and ky 3.
            kx = pw / vw, ky = ph / vh;
        } else if (absW || absH) {
            kx = ky = absW ? pw / vw : ph / vh;
            double& missing = absW ? vh : vw;
            const std::optional<Length>& other = absW ? h : w;
            double printSide = absW ? ph : pw;
            // Dividing by kx turns print mm back into drawing mm. With kx 2, a height of 50% on a
            // print 300 mm high is 150 / 2 = 75, which the scale makes 150 again.
            if (other) missing = other->value / 100 * printSide / kx;
            else if (vb) missing = absW ? vw * vb->height / vb->width : vh * vb->width / vb->height;
            else missing = printSide / kx;
        } else {
            // With no absolute side kx and ky stay 1, so drawing mm are print mm here, and a
            // missing side counts as 100%.
            vw = (w ? w->value / 100 : 1) * pw;
            vh = (h ? h->value / 100 : 1) * ph;
        }
        State s;
        Matrix inner = vb ? fitViewBox(*vb, 0, 0, vw, vh, svgNode.attribute("preserveAspectRatio").value())
                          : Matrix::scale(kMmPerPx, kMmPerPx);
        // Read from right to left: user units become drawing mm, those are stretched onto the
        // print, and the offset is added last, so it is not scaled.
        s.m = Matrix::translate(placement_.offsetMm.x, placement_.offsetMm.y) * Matrix::scale(kx, ky) * inner;
        // Percentages further in are shares of the viewBox if there is one, since it sets the user
        // units; otherwise the viewport goes back from mm to pixels.
        s.vp = vb ? Viewport{vb->width, vb->height} : Viewport{vw / kMmPerPx, vh / kMmPerPx};
        return s;
    }

    // The value of a property: the style attribute wins over the style sheets,
    // whose most specific (then latest) rule wins over the presentation attribute.
    std::string_view property(const pugi::xml_node& node, std::string_view name) const {
        if (std::optional<std::string_view> v = declared(node.attribute("style").value(), name)) return *v;
        const CssRule* best = nullptr;
        std::optional<std::string_view> value;
        if (!rules_.empty()) {
            std::string_view tag = svgName(node), id = node.attribute("id").value(), classes = node.attribute("class").value();
            // Finds whole words only: "cut" matches in "st0 cut" but not in "cutter".
            auto hasClass = [&](const std::string& c) {
                if (c.empty()) return false;  // a selector "." names no class
                for (std::size_t pos = 0; (pos = classes.find(c, pos)) != std::string_view::npos; pos += c.size()) {
                    bool start = pos == 0 || std::isspace(static_cast<unsigned char>(classes[pos - 1]));
                    std::size_t end = pos + c.size();
                    if (start && (end == classes.size() || std::isspace(static_cast<unsigned char>(classes[end])))) return true;
                }
                return false;
            };
            for (const CssRule& rule : rules_) {
                if ((!rule.tag.empty() && rule.tag != tag) || (!rule.id.empty() && rule.id != id) ||
                    !std::all_of(rule.classes.begin(), rule.classes.end(), hasClass))
                    continue;
                std::optional<std::string_view> v = declared(rule.declarations, name);
                // With ">=" a later rule replaces an earlier one of equal weight, which relies on
                // rules_ keeping the order of the sheets. A matching rule that does not declare
                // the property is passed over.
                if (v && (!best || rule.specificity >= best->specificity)) best = &rule, value = v;
            }
        }
        if (value) return *value;
        // pugixml wants a zero-terminated name, which a string_view does not promise, hence the
        // copy. The returned view points into the document, not into that copy.
        return trim(node.attribute(std::string(name).c_str()).value());
    }

    // Display, visibility, stroke and layer membership of one element.
    void classify(const pugi::xml_node& node, State& s) const {
        // Nothing sets displayed back to true, so content cannot undo a parent's display:none,
        // whereas "visible" does show an element inside a hidden parent.
        if (property(node, "display") == "none") s.displayed = false;
        std::string_view visibility = property(node, "visibility");
        if (visibility == "hidden" || visibility == "collapse") s.visible = false;
        else if (visibility == "visible") s.visible = true;
        // The colour is settled before the stroke, because currentColor has to name this element's
        // own colour and not its parent's.
        std::string_view colour = property(node, "color");
        if (!colour.empty() && colour != "inherit") s.colour = parseColour(colour);
        // An empty value or "inherit" keeps the stroke handed down, while "none" or a paint that
        // parseColour() does not know clears it.
        std::string_view stroke = property(node, "stroke");
        if (equalNoCase(stroke, "currentColor")) s.stroke = s.colour;
        else if (!stroke.empty() && stroke != "inherit") s.stroke = parseColour(stroke);
        // Once an ancestor has matched, all its content belongs to the layer and the names further
        // in no longer matter.
        if (!placement_.layer.empty() && !s.inNamedLayer)
            for (const char* key : {"id", "inkscape:label", "data-name", "serif:id"})
                if (equalNoCase(node.attribute(key).value(), placement_.layer)) s.inNamedLayer = true;
    }

    void children(const pugi::xml_node& node, const State& s, int depth) {
        for (pugi::xml_node child : node.children())
            if (child.type() == pugi::node_element) element(child, s, depth + 1);
    }

    // State comes by value, so changes reach the element's content but not its siblings. user is
    // the <use> that draws this element, empty when it is met in its own place.
    void element(const pugi::xml_node& node, State s, int depth, const pugi::xml_node& user = {}) {
        if (depth > kMaxDepth) throw SvgError("the drawing nests more than " + std::to_string(kMaxDepth) + " levels deep");
        // Visits are counted, not nodes: a target drawn by ten <use> elements counts ten times.
        // Nested <use> can multiply a few nodes enormously while the depth stays small.
        if (++elements_ > kMaxElements) throw SvgError("the drawing expands to too many elements (<use> within <use>?)");
        std::string_view name = svgName(node);
        // An element of another namespace is left out together with its content.
        if (name.empty()) return;
        classify(node, s);
        if (std::string_view t = node.attribute("transform").value(); !t.empty()) s.m = s.m * svg::parseTransform(t);
        if (name == "g" || name == "a") {
            children(node, s, depth);
        } else if (name == "switch") {
            // Only the first child whose conditions hold is drawn; no extension is supported.
            for (pugi::xml_node child : node.children())
                if (child.type() == pugi::node_element && !svgName(child).empty() && !child.attribute("requiredExtensions")) {
                    element(child, s, depth + 1);
                    break;
                }
        } else if (name == "svg" || (name == "symbol" && user)) {
            // A <symbol> comes here only when drawn by a <use>; where it stands in the tree, user
            // is empty and nothing is cut.
            viewport(node, s, depth, user);
        } else if (name == "use") {
            use(node, s, depth);
        } else if (name == "path" || name == "rect" || name == "circle" || name == "ellipse" || name == "line" ||
                   name == "polyline" || name == "polygon") {
            // Without a layer name all shapes are cut. layerColour_ itself must be tested too: two
            // empty optionals compare equal, so a shape with no stroke colour would otherwise
            // match a layer name that is no colour.
            bool inLayer = placement_.layer.empty() || s.inNamedLayer || (layerColour_ && s.stroke == layerColour_);
            if (!inLayer) return;
            if (!s.displayed || !s.visible) {
                // Counted only after the layer test, so that contours() can tell a hidden layer
                // from one that does not exist.
                ++hiddenLayerShapes_;
                return;
            }
            // One Flattener serves the whole walk, so the matrix has to be set again for each
            // shape.
            flattener_.setMatrix(s.m);
            shape(node, name, s.vp);
        }
        // Everything else (defs, symbols where they stand, clip paths, masks,
        // markers, patterns, text, pictures, metadata) cuts nothing.
    }

    // A nested <svg>, or a <symbol> or <svg> drawn by <use>, whose width and height
    // then come from the <use> when it gives them.
    void viewport(const pugi::xml_node& node, State s, int depth, const pugi::xml_node& user) {
        // A size on the <use> wins over the target's own, and with neither the new viewport is as
        // large as the surrounding one.
        auto size = [&](const char* key, Axis axis) {
            if (user && user.attribute(key)) return length(user, key, axis, s.vp);
            return length(node, key, axis, s.vp, s.vp.along(axis));
        };
        // These are measured against the outer viewport, so they have to be read before s.vp is
        // replaced below. For a <use>, its x and y are already in s.m.
        double x = user ? 0 : length(node, "x", Axis::X, s.vp), y = user ? 0 : length(node, "y", Axis::Y, s.vp);
        double w = size("width", Axis::X), h = size("height", Axis::Y);
        if (w <= 0 || h <= 0) return;  // a viewport of no size draws nothing
        std::optional<ViewBox> vb = parseViewBox(node);
        if (vb) {
            s.m = s.m * fitViewBox(*vb, x, y, w, h, node.attribute("preserveAspectRatio").value());
            s.vp = {vb->width, vb->height};
        } else {
            s.m = s.m * Matrix::translate(x, y);
            s.vp = {w, h};
        }
        children(node, s, depth);
    }

    void use(const pugi::xml_node& node, State s, int depth) {
        std::string_view ref = href(node);
        if (ref.empty()) return;
        if (ref.front() != '#') throw SvgError("<use> of another file (\"" + std::string(ref) + "\") is not read");
        auto found = ids_.find(std::string(ref.substr(1)));
        if (found == ids_.end()) throw SvgError("<use> of \"" + std::string(ref) + "\", which the drawing does not hold");
        const pugi::xml_node& target = found->second;
        // active_ holds the targets being drawn right now, so a hit means a loop, direct or
        // through other elements. One target used twice side by side passes, because it is popped
        // in between.
        if (std::find(active_.begin(), active_.end(), target) != active_.end())
            throw SvgError("<use> of \"" + std::string(ref) + "\" draws itself");
        // element() has already applied the transform of the <use>, so x and y move the target
        // within the transformed space.
        s.m = s.m * Matrix::translate(length(node, "x", Axis::X, s.vp), length(node, "y", Axis::Y, s.vp));
        active_.push_back(target);
        element(target, s, depth + 1, node);
        active_.pop_back();
    }

    void shape(const pugi::xml_node& e, std::string_view n, const Viewport& vp) {
        Flattener& f = flattener_;
        auto len = [&](const char* key, Axis axis) { return length(e, key, axis, vp); };
        if (n == "path") {
            svg::flattenPath(e.attribute("d").value(), f);
        } else if (n == "polyline" || n == "polygon") {
            NumberScanner s(e.attribute("points").value());
            bool first = true;
            while (s.atNumber()) {
                double x = s.number(), y = s.number();
                if (first) f.moveTo({x, y}), first = false;
                else f.lineTo({x, y});
            }
            if (n == "polygon") f.close();
            else f.finish();
        } else if (n == "line") {
            f.moveTo({len("x1", Axis::X), len("y1", Axis::Y)});
            f.lineTo({len("x2", Axis::X), len("y2", Axis::Y)});
            f.finish();
        } else if (n == "rect") {
            double x = len("x", Axis::X), y = len("y", Axis::Y), w = len("width", Axis::X), h = len("height", Axis::Y);
            if (w <= 0 || h <= 0) return;
            // A missing or "auto" corner radius takes the other one; both stop at half the side.
            auto radius = [&](const char* key, Axis axis) -> std::optional<double> {
                std::string_view v = trim(e.attribute(key).value());
                if (v.empty() || v == "auto") return std::nullopt;
                return std::max(0.0, len(key, axis));
            };
            // A missing radius takes the other as given, before the cut to half a side: a 40 by
            // 100 rectangle with only rx 30 gets rx 20 and ry 30.
            std::optional<double> rxGiven = radius("rx", Axis::X), ryGiven = radius("ry", Axis::Y);
            double rx = std::min(rxGiven.value_or(ryGiven.value_or(0)), w / 2);
            double ry = std::min(ryGiven.value_or(rxGiven.value_or(0)), h / 2);
            // A zero radius on either axis makes all four corners square.
            if (rx == 0 || ry == 0) {
                f.moveTo({x, y});
                f.lineTo({x + w, y});
                f.lineTo({x + w, y + h});
                f.lineTo({x, y + h});
                f.close();
                return;
            }
            // Clockwise from the top edge; sides shrunk to nothing are left out.
            auto side = [&](Point p) {
                // With w equal to 2 * rx the top side starts and ends at the same point; without
                // this test it would add a line of no length.
                if (p.x != f.last().x || p.y != f.last().y) f.lineTo(p);
            };
            f.moveTo({x + rx, y});
            side({x + w - rx, y});
            f.arcTo(rx, ry, 0, false, true, {x + w, y + ry});
            side({x + w, y + h - ry});
            f.arcTo(rx, ry, 0, false, true, {x + w - rx, y + h});
            side({x + rx, y + h});
            f.arcTo(rx, ry, 0, false, true, {x, y + h - ry});
            side({x, y + ry});
            f.arcTo(rx, ry, 0, false, true, {x + rx, y});
            f.close();
        } else if (n == "circle" || n == "ellipse") {
            double cx = len("cx", Axis::X), cy = len("cy", Axis::Y);
            // The radius of a circle follows neither axis, so a percentage is taken of the
            // viewport's diagonal measure.
            double rx = n == "circle" ? len("r", Axis::Other) : len("rx", Axis::X);
            double ry = n == "circle" ? rx : len("ry", Axis::Y);
            if (rx > 0 && ry > 0) {
                f.moveTo({cx + rx, cy});
                // Two half turns are needed, since an SVG arc that ends where it starts draws
                // nothing.
                f.arcTo(rx, ry, 0, false, true, {cx - rx, cy});
                f.arcTo(rx, ry, 0, false, true, {cx + rx, cy});
                f.close();
            }
        }
    }

    // Held by reference, so the placement must outlive the walker; contours() uses both within one
    // call.
    const CutPlacement& placement_;
    Flattener flattener_;
    std::unordered_map<std::string, pugi::xml_node> ids_;
    std::optional<Rgb> layerColour_;
    std::vector<CssRule> rules_;          // of the drawing's <style> sheets, in their order
    std::vector<pugi::xml_node> active_;  // the targets of the <use> elements being drawn
    std::size_t elements_ = 0, hiddenLayerShapes_ = 0;
};

std::string mm(double v) {
    // snprintf() cuts a number too long for the buffer instead of writing past it.
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", v);
    return text;
}

// Every point must lie on the media: not left of or above the picture's origin,
// not beyond the picture's size plus the offset, not beyond the media's width.
// Half a plotter unit of slack lets an edge that rounds onto the border pass.
void checkOnMedia(const std::vector<Contour>& contours, const CutPlacement& p) {
    constexpr double slack = 0.0125;
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    if (contours.empty()) return;
    for (const Contour& c : contours)
        for (Point q : c.points) {
            // This has to come before the minimum and maximum: a NaN makes their comparisons false
            // and would go unnoticed.
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) throw SvgError("the cut contours hold points at no finite place");
            minX = std::min(minX, q.x), minY = std::min(minY, q.y);
            maxX = std::max(maxX, q.x), maxY = std::max(maxY, q.y);
        }
    // The nearer of the two right edges counts: a 200 mm print with offset 10 on media 205 mm wide
    // ends at 205. mediaEdge then makes the message name the media.
    const double endX = std::min(p.printWidthMm + p.offsetMm.x, p.mediaWidthMm);
    const double endY = p.printHeightMm + p.offsetMm.y;
    struct Excess {
        double by;
        std::string what;
    };
    const bool mediaEdge = p.mediaWidthMm < p.printWidthMm + p.offsetMm.x;
    // Each entry says how far the contours pass one border and is negative while they stay inside.
    // Only the largest excess is reported.
    Excess worst[] = {
        {-minX, "left of the print (x " + mm(minX) + ")"},
        {-minY, "above the start of the print (y " + mm(minY) + ")"},
        {maxX - endX, mediaEdge ? "past the media's right edge (x " + mm(maxX) + "; the media is " + mm(endX) + " wide)"
                                : "past the print's right edge (x " + mm(maxX) + "; the print and its offset end at " +
                                      mm(endX) + ")"},
        {maxY - endY, "past the end of the print (y " + mm(maxY) + "; the print and its offset end at " + mm(endY) + ")"},
    };
    const Excess* most = std::max_element(std::begin(worst), std::end(worst),
                                          [](const Excess& a, const Excess& b) { return a.by < b.by; });
    if (most->by > slack) throw SvgError("the cut contours reach " + mm(most->by) + " " + most->what);
}

}  // namespace

// Defined before the members below, because the unique_ptr in SvgDrawing needs the complete type
// to destroy a Document.
struct SvgDrawing::Document {
    pugi::xml_document xml;
    std::string name;
};

SvgDrawing::SvgDrawing(std::unique_ptr<Document> document) : document_(std::move(document)) {}
SvgDrawing::SvgDrawing(SvgDrawing&&) noexcept = default;
SvgDrawing& SvgDrawing::operator=(SvgDrawing&&) noexcept = default;
SvgDrawing::~SvgDrawing() = default;

namespace {

void checkLoaded(const pugi::xml_parse_result& result, const pugi::xml_document& xml, const std::string& name) {
    // File errors are told apart first, since a byte offset means nothing for a file that could
    // not be read.
    if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error)
        throw SvgError("cannot read " + name);
    if (!result)
        throw SvgError(name + ": not well-formed XML at byte " + std::to_string(result.offset) + ": " +
                       result.description());
    // An empty document also ends here, as the name of its absent root is empty.
    if (svgName(xml.document_element()) != "svg") throw SvgError(name + ": not an SVG drawing (no <svg> element)");
}

}  // namespace

SvgDrawing SvgDrawing::read(const std::filesystem::path& file) {
    auto document = std::make_unique<Document>();
    document->name = file.string();
    std::error_code ec;
    // With an error_code the check does not throw, so a missing file, a directory and an
    // unreadable path all give the same SvgError.
    if (!std::filesystem::is_regular_file(file, ec)) throw SvgError("cannot read " + document->name);
    checkLoaded(document->xml.load_file(file.c_str()), document->xml, document->name);
    return SvgDrawing(std::move(document));
}

SvgDrawing SvgDrawing::parse(const std::string& text, const std::string& name) {
    auto document = std::make_unique<Document>();
    document->name = name;
    // load_buffer() parses a copy of the text, so the caller's string need not outlive the
    // drawing.
    checkLoaded(document->xml.load_buffer(text.data(), text.size()), document->xml, name);
    return SvgDrawing(std::move(document));
}

std::vector<Contour> SvgDrawing::contours(const CutPlacement& placement) const {
    const std::string& name = document_->name;
    // Written as a negated "all above zero" so that NaN is refused too, as its comparisons are
    // false. It stands outside the try block, where the name would be added a second time.
    if (!(placement.printWidthMm > 0 && placement.printHeightMm > 0 && placement.toleranceMm > 0))
        throw SvgError(name + ": the cuts need the print's size");
    std::vector<Contour> out;
    try {
        // The walker writes into out as it goes. It is built anew for each call, so its element
        // count and rules start fresh.
        Walker walker(document_->xml, placement, out);
        walker.root(document_->xml.document_element());
        // With no layer named, an empty result is allowed. With one, a result without contours is
        // an error, and the count of hidden shapes picks the message.
        if (!placement.layer.empty() && out.empty()) {
            if (walker.hiddenLayerShapes() > 0)
                throw SvgError("the cut layer \"" + placement.layer + "\" is hidden (display:none or visibility:hidden)");
            throw SvgError("there is no cut layer \"" + placement.layer +
                           "\" (no group or shape with that id or label, no stroke of that colour)");
        }
        checkOnMedia(out, placement);
    } catch (const SvgError& e) {
        throw SvgError(name + ": " + e.what());
    }
    return out;
}

std::optional<Point> parseCutOffset(const std::string& text) {
    auto signedLength = [](std::string part) -> std::optional<double> {
        // The sign is taken off here and put back at the end, so parseLengthMm() sees the length
        // without it.
        bool negative = !part.empty() && part[0] == '-';
        if (negative) part.erase(0, 1);
        std::string digits = part.substr(0, part.find_first_not_of("0123456789."));
        // Zero is recognised by its digits: "0.0" holds a 0 and nothing but zeros and dots, while
        // "0.5" does not qualify.
        bool zero = digits.find('0') != std::string::npos && digits.find_first_not_of("0.") == std::string::npos;
        // A zero length is not a print size, but it is an offset.
        std::string unitOfOne(1, '1');
        // The unit of a zero is still checked, by putting it behind a 1: "0cm" passes only if
        // "1cm" does.
        unitOfOne += part.substr(digits.size());
        if (zero && parseLengthMm(unitOfOne)) return 0.0;
        std::optional<double> mm = parseLengthMm(part);
        return mm && negative ? -*mm : mm;
    };
    std::size_t comma = text.find(',');
    if (comma == std::string::npos) return std::nullopt;
    std::optional<double> x = signedLength(text.substr(0, comma)), y = signedLength(text.substr(comma + 1));
    // Both parts have to be readable; there is no default for a missing one.
    if (!x || !y) return std::nullopt;
    return Point{*x, *y};
}

}  // namespace riphost
