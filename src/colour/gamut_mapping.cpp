// Both stages of the gamut mapping and the mapped source boundary.
#include "colour/gamut_mapping.h"

#include <algorithm>
#include <cmath>

#include "colour/gamut_boundary_query.h"
#include "colour/gamut_boundary_storage.h"

namespace vz {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegree = kPi / 180.0;
constexpr double kFarthest = 10000.0;  // far beyond any real colour
constexpr double kBoundaryAllowance = 1.08;
constexpr double kHighlightRange = 10.0;   // J below the paper
constexpr double kHighlightRollOff = 0.25;
constexpr double kColourLean = 0.5, kColourLeanChroma = 40.0;
constexpr int kRound = 20;      // degrees each side, triangular weights
constexpr double kKeep = 8.0;   // degrees

// Puts the colour at distance u from (focalJ, 0) in the direction it had from
// there (chroma c, lightness j), in the plane of hue beta.
void place(double& j, double& ac, double& bc, double c, double focalJ, double u, double beta) {
    double phi = std::atan2(j - focalJ, c);
    double chroma = u * std::cos(phi);
    j = focalJ + u * std::sin(phi);
    ac = chroma * std::cos(beta);
    bc = chroma * std::sin(beta);
}

// The knee: distances up to k of the destination's share stay, the rest of the
// source extent is squeezed into what remains of the destination.
double protect(double u, double s, double t, double p, double k) {
    if (t < p) return std::min(u, t);
    if (t > s || !(s - p > 0)) return u;
    double d = (t - p) / (s - p);
    if (!(d < 1)) return u;
    double e = (u - p) / (s - p);
    double g = e > k * d ? k + (e - k * d) * (1 - k) / (1 - k * d) : e / d;
    return p + (t - p) * g;
}

}  // namespace

void HueCuspSampler::add(double j, double ac, double bc) {
    const double c = std::hypot(ac, bc);
    if (!std::isfinite(j) || !std::isfinite(c) || c < 1.0) return;
    const std::size_t bin = std::size_t(std::lround(std::atan2(bc, ac) / kDegree + 360.0) % 360);
    if (c > cusps_.c[bin]) {
        cusps_.c[bin] = c;
        cusps_.j[bin] = j;
        seen_[bin] = true;
    }
}

std::optional<HueCusps> HueCuspSampler::result() const {
    if (std::find(seen_.begin(), seen_.end(), true) == seen_.end()) return std::nullopt;
    HueCusps out = cusps_;
    for (int h = 0; h < 360; ++h) {
        if (seen_[std::size_t(h)]) continue;
        int before = h, after = h;
        while (!seen_[std::size_t(before)]) before = (before + 359) % 360;
        while (!seen_[std::size_t(after)]) after = (after + 1) % 360;
        const double span = (after - before + 360) % 360, t = ((h - before + 360) % 360) / span;
        const std::size_t b = std::size_t(before), a = std::size_t(after);
        out.j[std::size_t(h)] = cusps_.j[b] + (cusps_.j[a] - cusps_.j[b]) * t;
        out.c[std::size_t(h)] = cusps_.c[b] + (cusps_.c[a] - cusps_.c[b]) * t;
    }
    return out;
}

void WriteHueCusps(const HueCusps& cusps, IniFile& profile) {
    for (int h = 0; h < 360; ++h) {
        std::string line = formatFixed(cusps.j[std::size_t(h)], 2);
        line.append(" ").append(formatFixed(cusps.c[std::size_t(h)], 2));
        profile.writeString(kHueCuspSection, std::to_string(h), line);
    }
}

std::optional<HueCusps> ReadHueCusps(const IniFile& profile) {
    if (!profile.sectionExists(kHueCuspSection)) return std::nullopt;
    HueCusps out;
    for (int h = 0; h < 360; ++h) {
        std::string line = profile.readString(kHueCuspSection, std::to_string(h), "");
        std::size_t cut = line.find(' ');
        if (cut == std::string::npos) return std::nullopt;
        std::optional<double> j = parseIniFloat(line.substr(0, cut)), c = parseIniFloat(line.substr(cut + 1));
        if (!j || !c || !std::isfinite(*j) || !std::isfinite(*c) || !(*c > 0)) return std::nullopt;
        out.j[std::size_t(h)] = *j;
        out.c[std::size_t(h)] = *c;
    }
    return out;
}

double HueParam(const GmaRecord& record, int k, double hue) {
    if (k < 0 || k >= int(record.hues[0].params.size())) return 0.0;
    if (hue < 0) hue += kTwoPi;
    else if (hue > kTwoPi) hue -= kTwoPi;
    const auto& hues = record.hues;
    const int n = int(hues.size());
    // Segments: (last - 2 pi, first), then consecutive entries, then (last, first + 2 pi).
    for (int s = 0; s <= n; ++s) {
        const GmaHueEntry& from = hues[(s + n - 1) % n];
        const GmaHueEntry& to = hues[s % n];
        double a0 = from.angle - (s == 0 ? kTwoPi : 0.0);
        double a1 = to.angle + (s == n ? kTwoPi : 0.0);
        if (a0 <= hue && hue <= a1) {
            double fraction = a1 == a0 ? 0.5 : (hue - a0) / (a1 - a0);
            return from.params[k] + (to.params[k] - from.params[k]) * fraction;
        }
    }
    return 0.0;
}

double ContrastCurve(const GmaRecord& record, double x) {
    double c = 0.25 * record.global[2];
    x = std::clamp(std::isnan(x) ? 0.0 : x, 0.0, 1.0);
    if (x < c) return 0.1 * x / c;
    if (x > 1 - c) return 0.9 + 0.1 * (x - (1 - c)) / c;
    if (1 - 2 * c == 0) return 0.5;  // toe and shoulder meet at the middle
    return 0.1 + 0.8 * (x - c) / (1 - 2 * c);
}

GamutMapper::GamutMapper() {
    jd = ResetBoundary(destination, 0.0);
    ResetBoundary(source, 0.0);
    ResetBoundary(mappedSource, 0.0);
    ResetBoundary(toneSource_, 0.0);
    preparePerceptual();
}

void GamutMapper::BuildSourceBoundary(const RgbToJabFunction& rgbToJab) {
    jb = vz::BuildSourceBoundary(source, rgbToJab);
    // The source's cusps lie on the six edges of the RGB cube between its
    // primaries and secondaries; every step along them is far finer than the
    // boundary's sectors.
    HueCuspSampler edges;
    for (int v = 0; v <= 255; ++v)
        for (const auto& rgb : {std::array{255, v, 0}, std::array{v, 255, 0}, std::array{0, 255, v},
                                std::array{0, v, 255}, std::array{v, 0, 255}, std::array{255, 0, v}}) {
            GamutPoint p = rgbToJab(rgb[0], rgb[1], rgb[2]);
            edges.add(p.j, p.ac, p.bc);
        }
    sourceEdgeCusps_ = edges.result();
    sourceCorners_.clear();
    for (const auto& rgb : {std::array{255, 0, 0}, std::array{255, 255, 0}, std::array{0, 255, 0}, std::array{0, 255, 255},
                            std::array{0, 0, 255}, std::array{255, 0, 255}}) {
        GamutPoint p = rgbToJab(rgb[0], rgb[1], rgb[2]);
        double h = std::atan2(p.bc, p.ac) / kDegree;
        if (std::isfinite(h)) sourceCorners_.push_back(h < 0 ? h + 360.0 : h);
    }
    // The reset inside the build sets the destination black of an engine that has
    // no profile yet; a loaded printer gamut keeps its own.
    if (!destinationRead_) jd = 45.0;
    preparePerceptual();
}

void GamutMapper::ReadDestination(const IniFile& profile) {
    jd = 45.0;
    printerCusps_ = ReadHueCusps(profile);
    try {
        jd = ReadBoundary(destination, profile);
    } catch (...) {
        destinationRead_ = true;
        preparePerceptual();
        throw;
    }
    destinationRead_ = true;
    preparePerceptual();
}

void GamutMapper::SetPaper(const GamutPoint& paperPoint, std::vector<GamutPoint> neutralAxis) {
    paper = paperPoint;
    neutralAxis_ = std::move(neutralAxis);
    preparePerceptual();
}

std::array<double, 2> GamutMapper::neutralOffset(double j) const {
    if (neutralAxis_.empty()) {
        const double along = toneWhite() > 0 ? std::clamp(j / toneWhite(), 0.0, 1.0) : 0.0;
        return {paper.ac * along, paper.bc * along};
    }
    auto above = std::lower_bound(neutralAxis_.begin(), neutralAxis_.end(), j,
                                  [](const GamutPoint& p, double v) { return p.j < v; });
    if (above == neutralAxis_.begin()) return {above->ac, above->bc};
    if (above == neutralAxis_.end()) return {neutralAxis_.back().ac, neutralAxis_.back().bc};
    const GamutPoint& below = *(above - 1);
    const double t = above->j > below.j ? (j - below.j) / (above->j - below.j) : 0.0;
    return {below.ac + (above->ac - below.ac) * t, below.bc + (above->bc - below.bc) * t};
}

GamutMapper::Cusp GamutMapper::cuspAt(const std::array<Cusp, 360>& table, double hue) const {
    double d = hue / kDegree;
    d = std::fmod(std::fmod(d, 360.0) + 360.0, 360.0);
    int lower = int(d) % 360;
    double t = d - std::floor(d);
    const Cusp& a = table[std::size_t(lower)];
    const Cusp& b = table[std::size_t((lower + 1) % 360)];
    return {a.j + (b.j - a.j) * t, a.c + (b.c - a.c) * t};
}

void GamutMapper::preparePerceptual() {
    // The cusp every degree: the ring of most chroma refined by a parabola
    // through it and its neighbours, then smoothed along hue, so the cusp moves
    // steadily with hue instead of jumping from ring to ring.
    auto cusps = [](const GamutBoundary& gbd, const std::optional<HueCusps>& sampled, std::array<Cusp, 360>& table) {
        std::array<Cusp, 360> raw{};
        for (int h = 0; h < 360; ++h) {
            if (sampled) {
                raw[std::size_t(h)] = {sampled->j[std::size_t(h)], sampled->c[std::size_t(h)]};
                continue;
            }
            constexpr int kRings = GamutBoundary::kElevationSectors;
            std::array<GamutPoint, kRings> p;
            std::array<double, kRings> c{};
            int best = 1;
            for (int ring = 1; ring < kRings - 1; ++ring) {
                p[std::size_t(ring)] = BoundaryPointAtHue(gbd, ring, h * kDegree);
                c[std::size_t(ring)] = std::hypot(p[std::size_t(ring)].ac, p[std::size_t(ring)].bc);
                if (c[std::size_t(ring)] > c[std::size_t(best)]) best = ring;
            }
            Cusp cusp{p[std::size_t(best)].j, c[std::size_t(best)]};
            if (best > 1 && best < kRings - 2) {
                const double a = c[std::size_t(best - 1)], b = c[std::size_t(best)], d = c[std::size_t(best + 1)];
                const double curve = a - 2 * b + d;
                if (curve < 0) {
                    const double x = std::clamp(0.5 * (a - d) / curve, -0.5, 0.5);
                    const GamutPoint& side = x < 0 ? p[std::size_t(best - 1)] : p[std::size_t(best + 1)];
                    cusp.j += std::fabs(x) * (side.j - cusp.j);
                    cusp.c = b - 0.25 * (a - d) * x;
                }
            }
            raw[std::size_t(h)] = cusp;
        }
        constexpr int kWidth = 2;  // degrees each side, triangular weights
        for (int h = 0; h < 360; ++h) {
            double j = 0, c = 0, weights = 0;
            for (int d = -kWidth; d <= kWidth; ++d) {
                const double w = kWidth + 1 - std::abs(d);
                const Cusp& r = raw[std::size_t((h + d + 360) % 360)];
                j += w * r.j, c += w * r.c, weights += w;
            }
            table[std::size_t(h)] = {j / weights, c / weights};
        }
    };
    cusps(source, sourceEdgeCusps_, sourceCusps_);
    cusps(destination, printerCusps_, destinationCusps_);
    roundPrinterCorners();
    toneKey_.fill(-1.0);
}

void GamutMapper::roundPrinterCorners() {
    // The saturated colours follow the printer's cusp, so every corner of its
    // cusp line (where the most colourful mix changes from one pair of inks to
    // the next) shows in a print as an edge across a hue gradient. Where the
    // picture has a corner of its own (its primaries and secondaries) the
    // printer's is kept, there the picture changes direction anyway; between
    // them the cusp line (lightness and chroma) is rounded over kRound degrees
    // each side, fading to the sharp one within kKeep degrees of the picture's.
    if (sourceCorners_.empty()) return;
    const std::array<Cusp, 360> sharp = destinationCusps_;
    for (int h = 0; h < 360; ++h) {
        double nearest = 180.0;
        for (double corner : sourceCorners_) {
            double d = std::fabs(std::fmod(h - corner + 540.0, 360.0) - 180.0);
            nearest = std::min(nearest, d);
        }
        const double keep = nearest >= kKeep ? 0.0 : 0.5 + 0.5 * std::cos(kPi * nearest / kKeep);
        double j = 0, c = 0, weights = 0;
        for (int d = -kRound; d <= kRound; ++d) {
            const double w = kRound + 1 - std::abs(d);
            const Cusp& r = sharp[std::size_t((h + d + 360) % 360)];
            j += w * r.j, c += w * r.c, weights += w;
        }
        Cusp& out = destinationCusps_[std::size_t(h)];
        out.j = sharp[std::size_t(h)].j * keep + j / weights * (1 - keep);
        out.c = sharp[std::size_t(h)].c * keep + c / weights * (1 - keep);
    }
}

double GamutMapper::toneWhite() const {
    return record.global[4] >= 0.5 ? std::clamp(paper.j, jd + 1.0, 100.0) : 100.0;
}

double GamutMapper::toneBlack() const { return record.global[5] >= 0.5 ? std::clamp(jd, 0.0, 90.0) : 0.0; }

double GamutMapper::perceptualLightness(double j) const {
    const double sourceBlack = record.global[5] >= 0.5 ? std::min(jb, 90.0) : 0.0;
    const double white = toneWhite(), black = toneBlack();
    double t = (j - sourceBlack) / (100.0 - sourceBlack);
    double exponent = std::clamp(1.0 - 0.5 * record.global[2], 0.2, 5.0);
    double shaped = t > 0 ? std::pow(t, exponent) : t;
    return std::max(0.0, black + (white - black) * shaped);
}

void GamutMapper::refreshToneSource() const {
    // Everything of the record the mapped source depends on.
    ToneKey key{record.global[2], record.global[4] >= 0.5 ? 1.0 : 0.0, record.global[5] >= 0.5 ? 1.0 : 0.0};
    for (std::size_t h = 0; h < record.hues.size(); ++h) {
        key[3 + 2 * h] = record.hues[h].params[0];
        key[4 + 2 * h] = record.hues[h].params[1];
    }
    if (key == toneKey_) return;
    toneKey_ = key;
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i)
        for (int jj = 0; jj < GamutBoundary::kElevationSectors; ++jj) {
            const GamutCell& from = source.cell(i, jj);
            GamutCell& to = toneSource_.cell(i, jj);
            double c = std::hypot(double(from.ac), double(from.bc));
            Turned turned = perceptualTurn(perceptualLightness(from.j), c, std::atan2(double(from.bc), double(from.ac)));
            GamutPoint mapped{turned.j, from.ac * turned.chromaScale, from.bc * turned.chromaScale};
            to = from;
            to.r = float(polarOf(mapped).r);
            to.setPoint(mapped);
        }
    toneBlack_ = perceptualLightness(jb);
}

void GamutMapper::ReadGmaSection(GmaRecord& target, std::string_view section, const IniFile& profile) {
    stage1Enabled = true;
    vz::ReadGmaSection(target, section, profile);
}

void GamutMapper::AdjustLightnessChroma(double& j, double& c, double alpha) const {
    if (!stage1Enabled) return;
    const auto& g = record.global;

    // Gamma above the source black.
    if (j > jb && jb < 100.0) {
        double gamma = g[5] == 0 ? 1.0 : 1.5 * g[5] + 0.25;
        j = jb + std::pow((j - jb) / (100.0 - jb), gamma) * (100.0 - jb);
    }

    // Polar blend: bend the elevation of chromatic colours.
    double psi = std::atan2(j - 50.0, c);
    double t = (psi + kPi / 2) / kPi;
    double p = HueParam(record, 6, alpha) + 1.0;
    double c3 = c * c * c;
    double w = 1.0 - std::sqrt(c3 / (c3 + 500000.0));
    double blended = (1 - w) * (t * t * (1 - p) + t * p) + w * t;
    double psi2 = blended * kPi - kPi / 2;
    double d = std::hypot(c, j - 50.0);
    c = d * std::cos(psi2);
    j = 50.0 + d * std::sin(psi2);

    c *= 2.0 * g[3];

    // Contrast between the shifted source black and white, onto the printer's range.
    double h0 = jb - 50.0 * g[4] + 25.0;
    double x = h0 == 100.0 ? (j >= h0 ? 1.0 : 0.0) : (j - h0) / (100.0 - h0);
    double y = ContrastCurve(record, x) - 0.5;
    double range = 100.0 - jd;
    j = 100.0 - range / 2 + range * y * (1.0 + HueParam(record, 4, alpha) * c / 50.0);

    j += c * 0.25 * HueParam(record, 3, alpha);
    c *= 1.0 + HueParam(record, 5, alpha) * c / 180.0;
}

void GamutMapper::KneeCompression(double& j, double& ac, double& bc) const {
    GamutPolar polar = polarOf({j, ac, bc});
    double alpha = polar.alpha, c = std::hypot(ac, bc);
    double beta = alpha + HueParam(record, 0, alpha) * 50.0 * kDegree;

    double middle = 50.0 * HueParam(record, 2, alpha) + 50.0;
    double spread = 50.0 * HueParam(record, 1, alpha);
    double focal = j;
    if (focal < std::max(1.0, middle - spread)) focal = std::max(1.0, middle - spread);
    if (focal > std::min(99.0, middle + spread)) focal = std::min(99.0, middle + spread);

    double g = std::hypot(j - focal, c);
    double s = std::max({g, DistanceToBoundary(mappedSource, js, focal, polar.r, polar.theta, alpha), 1.0});
    double t = std::max(1.0, DistanceToBoundary(destination, jd, focal, polar.r, polar.theta, beta));
    double ratio = t / s;
    if (ratio < 1) {
        double x = g / s, k = record.global[1];
        double mapped = x > ratio * k ? k + (x - ratio * k) * (1 - k) / (1 - ratio * k) : x / ratio;
        g = mapped * t;
    }
    place(j, ac, bc, c, focal, g, beta);
}

void GamutMapper::KClip(double& j, double& ac, double& bc) const {
    double c = std::hypot(ac, bc);
    if (c < 1) return;
    GamutPolar polar = polarOf({j, ac, bc});
    double alpha = polar.alpha;
    double beta = alpha + HueParam(record, 0, alpha) * 50.0 * kDegree;
    double cuspJ = 50.0 * HueParam(record, 2, alpha) + 50.0;
    double cuspC = std::max(1.0, 50.0 * HueParam(record, 1, alpha) + 50.0);
    double k = record.global[1];

    double slopeBlack = (cuspJ - jd) / cuspC, slopeWhite = (cuspJ - 100.0) / cuspC;
    bool low = (j - jd) / c <= slopeBlack;
    bool high = (j - 100.0) / c >= slopeWhite;
    // The focal points of the low and the "both" branches must lie inside the
    // printer's gamut: above a paper darker than them the ray leaves the gamut
    // at once, its distance comes back near 0 and the colour lands beside the
    // white. Just below the paper (and above the black) they stay inside.
    auto insideFocal = [&](double focal) {
        return std::clamp(focal, jd + 1.0, std::max(jd + 1.0, std::min(99.0, paper.j - 1.0)));
    };
    auto extents = [&](double focal, double u, double& s, double& t) {
        s = std::max({u, DistanceToBoundary(mappedSource, js, focal, polar.r, polar.theta, alpha), 1.0});
        t = std::max(1.0, DistanceToBoundary(destination, jd, focal, polar.r, polar.theta, beta));
    };

    if (!low && !high) {
        // Between the lines to the cusp: clip towards the cusp lightness.
        double t = std::hypot(j - cuspJ, c);
        double d = DistanceToBoundary(destination, jd, cuspJ, polar.r, polar.theta, beta);
        if (d > 0) t = std::min(d, t);
        place(j, ac, bc, c, cuspJ, t, beta);
    } else if (high && !low) {
        double focal = jd, u = std::hypot(j - focal, c), s, t;
        extents(focal, u, s, t);
        double meetC = 100.0 / (j / c - slopeWhite);
        double protectedDistance = std::hypot(meetC, 100.0 + slopeWhite * meetC - focal);
        place(j, ac, bc, c, focal, protect(u, s, t, protectedDistance, k), beta);
    } else if (low && !high) {
        if (j > 98) {
            ac = bc = 0.0;
            return;
        }
        double focal = insideFocal(99.0), u = std::hypot(j - focal, c), s, t;
        extents(focal, u, s, t);
        double slope = (j - 100.0) / c;
        double meetC = (100.0 - jd) / (slopeBlack - slope);
        double protectedDistance = std::hypot(meetC, 100.0 + slope * meetC - focal);
        place(j, ac, bc, c, focal, protect(u, s, t, protectedDistance, k), beta);
    } else {
        if (c == cuspC) c += 0.01;
        double focal = insideFocal(j - (j - cuspJ) * c / (c - cuspC));
        double u = std::hypot(j - focal, c), s, t;
        extents(focal, u, s, t);
        double protectedDistance = std::hypot(cuspC, cuspJ - focal);
        place(j, ac, bc, c, focal, protect(u, s, t, protectedDistance, k), beta);
    }
}

GamutMapper::Turned GamutMapper::perceptualTurn(double j, double c, double alpha) const {
    // The share of the source's chroma at this hue decides how far a colour
    // follows the saturated ones: turned onto the printer's primaries and moved
    // to the printer's cusp lightness. Greys and in-gamut colours stay put.
    const Cusp sourceCusp = cuspAt(sourceCusps_, alpha);
    const double share = sourceCusp.c > 1 ? std::min(1.0, c / sourceCusp.c) : 1.0;
    Turned out;
    out.share = share;
    out.beta = alpha + HueParam(record, 0, alpha) * 50.0 * kDegree * share * share * share * share;
    const Cusp cusp = cuspAt(destinationCusps_, out.beta);
    out.cuspJ = std::clamp(cusp.j, toneBlack() + 5.0, toneWhite() - 3.0);
    const double move = HueParam(record, 1, alpha) * share * share * share * share;
    out.j = j + (out.cuspJ - perceptualLightness(sourceCusp.j)) * move;
    // A printer that reaches farther than the source at this hue (a cyan inks'
    // cusp beyond the picture's cyan, say): the saturated colours spread out to
    // its cusp, so the primaries use the printer's chroma; the greys and the
    // paler colours keep theirs.
    if (sourceCusp.c > 1 && cusp.c > sourceCusp.c)
        out.chromaScale = 1.0 + (cusp.c / sourceCusp.c - 1.0) * std::max(0.0, move);
    return out;
}

void GamutMapper::PerceptualCompression(double& j, double& ac, double& bc) const {
    const auto& g = record.global;
    double c = std::hypot(ac, bc), alpha = std::atan2(bc, ac);
    const double white = toneWhite(), black = toneBlack();
    j = perceptualLightness(j);
    Turned turned = perceptualTurn(j, c, alpha);
    const double beta = turned.beta;
    j = turned.j;
    c *= 2.0 * g[3] * turned.chromaScale;
    // The lightest tints roll off towards the paper: the table prints the last
    // input levels before white as the paper itself, and the first tint below
    // them would otherwise stand out.
    if (g[4] >= 0.5) {
        double near = std::clamp((j - (white - kHighlightRange)) / kHighlightRange, 0.0, 1.0);
        c *= 1.0 - kHighlightRollOff * near * near;
    }
    if (g[1] < 1.0) {
        refreshToneSource();
        const double focal = turned.cuspJ;
        GamutPolar polar = polarOf({j, c * std::cos(alpha), c * std::sin(alpha)});
        double u = std::hypot(j - focal, c);
        double s = DistanceToBoundary(toneSource_, toneBlack_, focal, polar.r, polar.theta, alpha);
        double t = DistanceToBoundary(destination, jd, focal, polar.r, polar.theta, beta);
        s = std::max(s, u);
        // The boundary joins its farthest samples by straight lines and lies a
        // little inside the printable colours between them: the compression
        // aims a few percent beyond it, and the device table's nearest
        // printable colour takes what is still out of reach.
        t *= kBoundaryAllowance;
        if (c > 0.5 && t > 1.0 && t < s) {
            double knee = std::clamp(g[1], 0.0, 1.0) * t;
            // Pale colours are left to the device table's nearest printable
            // colour: their rays run close to the white, where the boundaries
            // say little. The compression fades in up to half the source's chroma.
            double weight = std::min(1.0, 2.0 * turned.share);
            if (u > knee) u += (knee + (u - knee) * (t - knee) / (s - knee) - u) * weight * weight;
        }
        double phi = std::atan2(j - focal, c);
        j = focal + u * std::sin(phi);
        c = u * std::cos(phi);
    }
    ac = c * std::cos(beta);
    bc = c * std::sin(beta);

    // The neutral axis onto the paper's colour at each lightness, so greys
    // print neutral against it; colours lean half as far from a chroma of 40
    // on, so they keep their hue on a tinted paper.
    if (g[4] >= 0.5 && white > black) {
        const std::array<double, 2> lean = neutralOffset(j);
        const double weight = 1.0 - kColourLean * std::min(1.0, c / kColourLeanChroma);
        ac += lean[0] * weight;
        bc += lean[1] * weight;
    }
}

void GamutMapper::MapColour(double& j, double& ac, double& bc) const {
    if (!std::isfinite(j) || !std::isfinite(ac) || !std::isfinite(bc)) return;
    double r = std::sqrt((j - 50.0) * (j - 50.0) + ac * ac + bc * bc);
    if (r > kFarthest) {
        double scale = kFarthest / r;
        j = 50.0 + (j - 50.0) * scale;
        ac *= scale;
        bc *= scale;
    }
    const double j0 = j, ac0 = ac, bc0 = bc;

    if (record.method == 3) {
        PerceptualCompression(j, ac, bc);
        if (!std::isfinite(j) || !std::isfinite(ac) || !std::isfinite(bc)) j = j0, ac = ac0, bc = bc0;
        return;
    }
    double alpha = std::atan2(bc, ac), c = std::hypot(ac, bc);
    AdjustLightnessChroma(j, c, alpha);
    ac = c * std::cos(alpha);
    bc = c * std::sin(alpha);
    if (record.method == 1) KClip(j, ac, bc);
    else KneeCompression(j, ac, bc);

    // Parameters far out of their range can overflow; keep the colour then.
    if (!std::isfinite(j) || !std::isfinite(ac) || !std::isfinite(bc)) {
        j = j0;
        ac = ac0;
        bc = bc0;
    }
}

void GamutMapper::RefreshMappedSource() {
    for (int i = 0; i < GamutBoundary::kHueSectors; ++i) {
        for (int jj = 0; jj < GamutBoundary::kElevationSectors; ++jj) {
            const GamutCell& from = source.cell(i, jj);
            GamutCell& to = mappedSource.cell(i, jj);
            double j = from.j, alpha = std::atan2(double(from.bc), double(from.ac));
            double c = std::hypot(double(from.ac), double(from.bc));
            AdjustLightnessChroma(j, c, alpha);
            GamutPoint mapped{j, c * std::cos(alpha), c * std::sin(alpha)};
            to.alpha = from.alpha;
            to.theta = from.theta;
            to.r = float(polarOf(mapped).r);
            to.setPoint(mapped);
            to.count = from.count;
        }
    }
    double j = jb, c = 0.0;
    AdjustLightnessChroma(j, c, 0.0);
    js = j;
}

}  // namespace vz
