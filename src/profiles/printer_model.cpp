#include "profiles/printer_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>

#include "colour/delta_e.h"

namespace vz {

namespace {

constexpr Xyz kWhite{0.9642, 1.0, 0.8249};
// A level between 0 and full ink becomes a cell boundary when at least this many
// different multi-ink patches print the ink at exactly that amount.
constexpr int kMinLevelUses = 16;
// Levels closer than this (in amount 0..1) would make cells too thin to fit.
constexpr double kMinLevelGap = 24.0 / 255.0;
// Patches of the same inks farther apart than this are a mix-up, not noise.
constexpr double kInconsistentDeltaE = 8.0;
// Weight of the fall-back colour of each corner against the swatches.
constexpr double kCornerPrior = 0.02;
constexpr double kTinyYn = 1e-6;

double labF(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}
double labFDerivative(double t) {
    constexpr double d = 6.0 / 29.0;
    if (t > d * d * d) {
        double c = std::cbrt(t);
        return 1.0 / (3.0 * c * c);
    }
    return 1.0 / (3 * d * d);
}
double labFInverse(double f) {
    constexpr double d = 6.0 / 29.0;
    return f > d ? f * f * f : 3 * d * d * (f - 4.0 / 29.0);
}

using Key = std::array<uint8_t, kModelMaxInks>;

struct Group {
    Key inks{};
    Lab lab;
    std::array<double, 3> xyz{};
    int members = 0;
};

const char* inkLabel(int ink) {
    static const char* names[] = {"black", "cyan", "magenta", "yellow", "ink 5", "ink 6"};
    return names[ink];
}

std::string formatDouble(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Cholesky solve of the symmetric positive definite system a x = b (a is n x n,
// row-major, overwritten); columns of b are solved together.
void solveSpd(std::vector<double>& a, std::vector<std::array<double, 3>>& b, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) {
        double d = a[j * n + j];
        for (std::size_t k = 0; k < j; ++k) d -= a[j * n + k] * a[j * n + k];
        if (!(d > 0)) throw PrinterModelError("the swatches do not determine the printer model");
        d = std::sqrt(d);
        a[j * n + j] = d;
        for (std::size_t i = j + 1; i < n; ++i) {
            double s = a[i * n + j];
            for (std::size_t k = 0; k < j; ++k) s -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = s / d;
        }
    }
    for (int c = 0; c < 3; ++c) {
        for (std::size_t i = 0; i < n; ++i) {
            double s = b[i][c];
            for (std::size_t k = 0; k < i; ++k) s -= a[i * n + k] * b[k][c];
            b[i][c] = s / a[i * n + i];
        }
        for (std::size_t i = n; i-- > 0;) {
            double s = b[i][c];
            for (std::size_t k = i + 1; k < n; ++k) s -= a[k * n + i] * b[k][c];
            b[i][c] = s / a[i * n + i];
        }
    }
}

}  // namespace

Xyz modelLabToXyz(const Lab& lab) {
    double fy = (lab.l + 16.0) / 116.0;
    return {kWhite.x * labFInverse(fy + lab.a / 500.0), kWhite.y * labFInverse(fy),
            kWhite.z * labFInverse(fy - lab.b / 200.0)};
}

Lab modelXyzToLab(const Xyz& xyz) {
    double fx = labF(xyz.x / kWhite.x), fy = labF(xyz.y / kWhite.y), fz = labF(xyz.z / kWhite.z);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

ModelFitStatistics summariseDeltaE(std::vector<double> deltas) {
    ModelFitStatistics s;
    s.swatches = int(deltas.size());
    if (deltas.empty()) return s;
    std::sort(deltas.begin(), deltas.end());
    s.meanDeltaE = std::accumulate(deltas.begin(), deltas.end(), 0.0) / double(deltas.size());
    s.p95DeltaE = deltas[std::min(deltas.size() - 1, std::size_t(std::ceil(0.95 * double(deltas.size()))) - 1)];
    s.maxDeltaE = deltas.back();
    return s;
}

PrinterModel::Local PrinterModel::locate(int ink, double amount) const {
    const InkCurve& curve = ink_[ink];
    amount = std::clamp(amount, 0.0, 1.0);
    int cell = 0;
    while (cell + 2 < int(curve.levels.size()) && amount >= curve.levels[cell + 1]) ++cell;
    const auto& points = curve.cells[cell];
    std::size_t s = 1;
    while (s + 1 < points.size() && amount > points[s][0]) ++s;
    double x0 = points[s - 1][0], x1 = points[s][0];
    double y0 = points[s - 1][1], y1 = points[s][1];
    double slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0.0;
    return {cell, std::clamp(y0 + (amount - x0) * slope, 0.0, 1.0), slope};
}

std::size_t PrinterModel::cornerIndex(const std::array<int, kModelMaxInks>& level) const {
    std::size_t index = 0;
    for (int i = 0; i < inks_; ++i) index += std::size_t(level[i]) * stride_[i];
    return index;
}

std::array<double, 3> PrinterModel::yn(const ModelInks& x, std::array<ModelInks, 3>* derivative) const {
    std::array<Local, kModelMaxInks> local{};
    std::size_t base = 0;
    for (int i = 0; i < inks_; ++i) {
        local[i] = locate(i, x[i]);
        base += std::size_t(local[i].cell) * stride_[i];
    }
    std::array<double, 3> value{};
    if (derivative)
        for (auto& d : *derivative) d.fill(0.0);
    const unsigned combos = 1u << inks_;
    for (unsigned combo = 0; combo < combos; ++combo) {
        std::size_t index = base;
        std::array<double, kModelMaxInks> term{};
        for (int i = 0; i < inks_; ++i) {
            bool on = combo >> i & 1u;
            term[i] = on ? local[i].coverage : 1.0 - local[i].coverage;
            if (on) index += stride_[i];
        }
        // Prefix and suffix products give each ink's partial derivative without dividing.
        std::array<double, kModelMaxInks + 1> prefix{}, suffix{};
        prefix[0] = 1.0;
        for (int i = 0; i < inks_; ++i) prefix[i + 1] = prefix[i] * term[i];
        suffix[inks_] = 1.0;
        for (int i = inks_; i-- > 0;) suffix[i] = suffix[i + 1] * term[i];
        const std::array<double, 3>& c = corners_[index];
        double w = prefix[inks_];
        for (int ch = 0; ch < 3; ++ch) value[ch] += w * c[ch];
        if (derivative) {
            for (int i = 0; i < inks_; ++i) {
                double dw = prefix[i] * suffix[i + 1] * ((combo >> i & 1u) ? 1.0 : -1.0) * local[i].slope;
                for (int ch = 0; ch < 3; ++ch) (*derivative)[ch][i] += dw * c[ch];
            }
        }
    }
    return value;
}

Xyz PrinterModel::predictXyz(const ModelInks& x) const {
    std::array<double, 3> v = yn(x, nullptr);
    auto back = [&](double y) { return std::pow(std::max(y, kTinyYn), n_); };
    return {back(v[0]), back(v[1]), back(v[2])};
}

Lab PrinterModel::predict(const ModelInks& x) const { return modelXyzToLab(predictXyz(x)); }

Lab PrinterModel::predict(const ModelInks& x, std::array<ModelInks, 3>& jacobian) const {
    std::array<ModelInks, 3> d{};
    std::array<double, 3> v = yn(x, &d);
    const double white[3] = {kWhite.x, kWhite.y, kWhite.z};
    double f[3], df[3];  // f of each channel and d f / d yn
    for (int ch = 0; ch < 3; ++ch) {
        double y = std::max(v[ch], kTinyYn);
        double xyz = std::pow(y, n_);
        double dxyz = v[ch] > kTinyYn ? n_ * xyz / y : 0.0;
        f[ch] = labF(xyz / white[ch]);
        df[ch] = labFDerivative(xyz / white[ch]) * dxyz / white[ch];
    }
    for (int i = 0; i < kModelMaxInks; ++i) {
        double gx = df[0] * d[0][i], gy = df[1] * d[1][i], gz = df[2] * d[2][i];
        jacobian[0][i] = 116.0 * gy;
        jacobian[1][i] = 500.0 * (gx - gy);
        jacobian[2][i] = 200.0 * (gy - gz);
    }
    return {116.0 * f[1] - 16.0, 500.0 * (f[0] - f[1]), 200.0 * (f[1] - f[2])};
}

Lab PrinterModel::predictBytes(const std::array<uint8_t, kModelMaxInks>& inks) const {
    ModelInks x{};
    for (int i = 0; i < kModelMaxInks; ++i) x[i] = inks[i] / 255.0;
    return predict(x);
}

PrinterModel PrinterModel::fit(std::span<const MeasuredSwatch> swatches, int inks) {
    if (inks < 1 || inks > kModelMaxInks) throw PrinterModelError("a printer model needs 1 to 6 inks");
    const std::size_t minimum = std::size_t(1 + 3 * inks);
    if (swatches.size() < minimum)
        throw PrinterModelError("too few swatches: " + std::to_string(swatches.size()) + ", at least " +
                                std::to_string(minimum) + " are needed for " + std::to_string(inks) + " inks");

    // Patches of the same inks become one group; they must agree.
    std::map<Key, std::vector<std::size_t>> byInks;
    for (std::size_t s = 0; s < swatches.size(); ++s) {
        const Lab& lab = swatches[s].lab;
        if (!std::isfinite(lab.l) || !std::isfinite(lab.a) || !std::isfinite(lab.b) || lab.l < -0.5 ||
            lab.l > 101.0 || std::fabs(lab.a) > 200.0 || std::fabs(lab.b) > 200.0)
            throw PrinterModelError("swatch " + std::to_string(s) + " holds no measured colour (L*a*b* " +
                                    formatDouble(lab.l) + ", " + formatDouble(lab.a) + ", " +
                                    formatDouble(lab.b) + ")");
        Key key{};
        for (int i = 0; i < inks; ++i) key[i] = swatches[s].inks[i];
        byInks[key].push_back(s);
    }
    std::vector<Group> groups;
    for (const auto& [key, members] : byInks) {
        Group g;
        g.inks = key;
        g.members = int(members.size());
        for (std::size_t s : members) {
            g.lab.l += swatches[s].lab.l / double(members.size());
            g.lab.a += swatches[s].lab.a / double(members.size());
            g.lab.b += swatches[s].lab.b / double(members.size());
        }
        for (std::size_t s : members) {
            double d = deltaE2000(swatches[s].lab, g.lab);
            if (d > kInconsistentDeltaE)
                throw PrinterModelError("inconsistent swatches: swatch " + std::to_string(s) +
                                        " measures Delta E " + formatDouble(d) +
                                        " away from the other patches of the same inks");
        }
        Xyz xyz = modelLabToXyz(g.lab);
        g.xyz = {xyz.x, xyz.y, xyz.z};
        groups.push_back(g);
    }

    PrinterModel model;
    model.inks_ = inks;
    const Group* paper = nullptr;
    for (const Group& g : groups)
        if (g.inks == Key{}) paper = &g;
    if (!paper) throw PrinterModelError("too few swatches: no patch without ink (paper white)");
    model.paperLab_ = paper->lab;

    // Single-ink ramps and the cell levels of every ink.
    std::array<std::vector<const Group*>, kModelMaxInks> ramp;
    for (int i = 0; i < inks; ++i) {
        std::map<int, int> uses;
        for (const Group& g : groups) {
            int others = 0;
            for (int k = 0; k < inks; ++k) others += k != i && g.inks[k] != 0;
            if (g.inks[i] == 0) continue;
            if (others == 0)
                ramp[i].push_back(&g);
            else if (g.inks[i] != 255)
                ++uses[g.inks[i]];
        }
        std::sort(ramp[i].begin(), ramp[i].end(), [i](const Group* a, const Group* b) { return a->inks[i] < b->inks[i]; });
        // Charts spread over the whole ink space (ArgyllCMS's default, say) print
        // few patches of an ink alone; one is enough to anchor the ink's colour,
        // and the fit over every patch does the rest.
        if (ramp[i].empty())
            throw PrinterModelError(std::string("too few swatches: no patch of ") + inkLabel(i) + " alone");
        for (std::size_t k = 1; k < ramp[i].size(); ++k)
            if (ramp[i][k]->xyz[1] > paper->xyz[1] * 1.02 && ramp[i][k]->inks[i] >= 128)
                throw PrinterModelError(std::string("inconsistent swatches: ") + inkLabel(i) +
                                        " at full strength measures lighter than the paper");
        // The most used in-between amounts become levels, if far enough apart.
        std::vector<std::pair<int, int>> candidates;  // (uses, amount)
        for (auto [amount, count] : uses)
            if (count >= kMinLevelUses) candidates.emplace_back(count, amount);
        std::sort(candidates.rbegin(), candidates.rend());
        std::vector<double> levels{0.0, 1.0};
        for (auto [count, amount] : candidates) {
            double a = amount / 255.0;
            bool apart = std::all_of(levels.begin(), levels.end(), [a](double l) { return std::fabs(l - a) >= kMinLevelGap; });
            if (apart && levels.size() < 5) levels.push_back(a);
        }
        std::sort(levels.begin(), levels.end());
        model.ink_[i].levels = levels;
    }
    std::size_t stride = 1;
    for (int i = inks; i-- > 0;) {
        model.stride_[i] = stride;
        stride *= model.ink_[i].levels.size();
    }

    // An ink printed alone at fewer than two amounts between none and full has no
    // ramp to take its dot gain from: its coverage follows a + 4 g a (1 - a), and
    // the mid-tone gain g of those inks is chosen by the fit like n.
    std::array<bool, kModelMaxInks> rampless{};
    bool anyRampless = false;
    for (int i = 0; i < inks; ++i) {
        int interior = 0;
        for (const Group* g : ramp[i]) interior += g->inks[i] > 0 && g->inks[i] < 255;
        rampless[i] = interior < 2;
        anyRampless = anyRampless || rampless[i];
    }
    const std::vector<double> gains = anyRampless ? std::vector<double>{0.0, 0.05, 0.1, 0.15, 0.2, 0.25} : std::vector<double>{0.0};

    // Try Yule-Nielsen factors (and gains) and keep the one that fits best.
    double bestMean = 1e300;
    PrinterModel best;
    for (double gain : gains)
    for (double n = 1.0; n <= 4.0001; n += 0.2) {
        PrinterModel m = model;
        m.n_ = n;
        auto toYn = [n](const std::array<double, 3>& xyz) {
            return std::array<double, 3>{std::pow(std::max(xyz[0], 0.0), 1.0 / n), std::pow(std::max(xyz[1], 0.0), 1.0 / n),
                                         std::pow(std::max(xyz[2], 0.0), 1.0 / n)};
        };
        const std::array<double, 3> p = toYn(paper->xyz);
        // Colour of ink i alone at amount a: the ramp, linear in Yule-Nielsen space.
        auto single = [&](int i, double a) {
            std::array<double, 3> lo = p;
            double loA = 0.0;
            for (const Group* g : ramp[i]) {
                double ga = g->inks[i] / 255.0;
                std::array<double, 3> v = toYn(g->xyz);
                if (std::fabs(ga - a) < 1e-9) return v;
                if (ga > a) {
                    double t = (a - loA) / (ga - loA);
                    return std::array<double, 3>{lo[0] + t * (v[0] - lo[0]), lo[1] + t * (v[1] - lo[1]),
                                                 lo[2] + t * (v[2] - lo[2])};
                }
                lo = v;
                loA = ga;
            }
            // Beyond the strongest patch of the ink alone: on along the line from the paper.
            if (a > loA && loA > 0.0) {
                std::array<double, 3> out{};
                for (int c = 0; c < 3; ++c) out[c] = std::max(p[c] + (lo[c] - p[c]) * a / loA, 1e-4);
                return out;
            }
            return lo;
        };
        // Coverage curves: each ramp patch projected onto its cell's end colours.
        std::vector<std::array<double, 3>> singles;  // per ink and level, in order
        for (int i = 0; i < inks; ++i) {
            InkCurve& curve = m.ink_[i];
            curve.cells.assign(curve.levels.size() - 1, {});
            for (std::size_t k = 0; k + 1 < curve.levels.size(); ++k) {
                double a0 = curve.levels[k], a1 = curve.levels[k + 1];
                std::array<double, 3> n0 = single(i, a0), n1 = single(i, a1);
                double len2 = 0;
                for (int c = 0; c < 3; ++c) len2 += (n1[c] - n0[c]) * (n1[c] - n0[c]);
                auto& points = curve.cells[k];
                points.push_back({a0, 0.0});
                if (rampless[i]) {
                    auto coverage = [gain](double a) { return a + 4.0 * gain * a * (1.0 - a); };
                    const double c0 = coverage(a0), c1 = coverage(a1);
                    for (int t = 1; t < 8; ++t) {
                        const double a = a0 + (a1 - a0) * t / 8.0;
                        points.push_back({a, (coverage(a) - c0) / (c1 - c0)});
                    }
                    points.push_back({a1, 1.0});
                    continue;
                }
                double running = 0.0;
                for (const Group* g : ramp[i]) {
                    double ga = g->inks[i] / 255.0;
                    if (ga <= a0 + 1e-9 || ga >= a1 - 1e-9) continue;
                    std::array<double, 3> v = toYn(g->xyz);
                    double dot = 0;
                    for (int c = 0; c < 3; ++c) dot += (v[c] - n0[c]) * (n1[c] - n0[c]);
                    double cov = len2 > 0 ? std::clamp(dot / len2, 0.0, 1.0) : (ga - a0) / (a1 - a0);
                    running = std::max(running, cov);  // coverage never falls with more ink
                    points.push_back({ga, running});
                }
                points.push_back({a1, 1.0});
            }
            for (double l : curve.levels) singles.push_back(single(i, l));
        }
        // How an extra ink and another, both full and printed over each other,
        // differ from the product of their colours (one takes less well on the
        // other, say), from their measured overprint; 1 where the swatches hold
        // none. A swatch set measures the extra inks' mixes only at a few solid
        // overprints, and the bare product misses their in-between mixes by up
        // to 15 Delta E; cyan, magenta, yellow and black are measured densely.
        std::array<std::array<std::array<double, 3>, kModelMaxInks>, kModelMaxInks> interaction;
        for (auto& row : interaction) row.fill({1.0, 1.0, 1.0});
        for (const Group& g : groups) {
            int on[2], n = 0;
            bool pair = true;
            for (int i = 0; i < inks && pair; ++i) {
                if (g.inks[i] == 0) continue;
                if (g.inks[i] != 255 || n == 2) pair = false;
                else on[n++] = i;
            }
            if (!pair || n != 2 || on[1] < 4) continue;
            std::array<double, 3> y = toYn(g.xyz);
            const auto& si = single(on[0], 1.0);
            const auto& sj = single(on[1], 1.0);
            for (int c = 0; c < 3; ++c) {
                double product = p[c] > 0 ? si[c] * sj[c] / p[c] : 0.0;
                double r = product > 1e-9 ? std::clamp(y[c] / product, 0.25, 4.0) : 1.0;
                interaction[std::size_t(on[0])][std::size_t(on[1])][std::size_t(c)] = r;
            }
        }
        // Corner colours: least squares over the swatches around a prior, the
        // product of the single-ink colours with each such pair's interaction
        // in proportion to both amounts.
        std::size_t count = stride;
        m.corners_.assign(count, {});
        std::vector<std::array<double, 3>> rhs(count);
        std::vector<double> normal(count * count, 0.0);
        for (std::size_t idx = 0; idx < count; ++idx) {
            std::array<double, 3> v = p;
            std::size_t rest = idx, offset = 0;
            std::array<std::size_t, kModelMaxInks> singleOffset{};
            for (int i = 0; i < inks; ++i) {
                singleOffset[i] = offset;
                offset += m.ink_[i].levels.size();
            }
            ModelInks amount{};
            for (int i = 0; i < inks; ++i) {
                std::size_t level = rest / m.stride_[i];
                rest %= m.stride_[i];
                amount[std::size_t(i)] = m.ink_[i].levels[level];
                const auto& s = singles[singleOffset[i] + level];
                for (int c = 0; c < 3; ++c) v[c] *= p[c] > 0 ? s[c] / p[c] : 0.0;
            }
            for (int i = 0; i < inks; ++i)
                for (int j = i + 1; j < inks; ++j)
                    for (int c = 0; c < 3; ++c)
                        v[c] *= std::pow(interaction[std::size_t(i)][std::size_t(j)][std::size_t(c)],
                                         amount[std::size_t(i)] * amount[std::size_t(j)]);
            normal[idx * count + idx] = kCornerPrior;
            for (int c = 0; c < 3; ++c) rhs[idx][c] = kCornerPrior * v[c];
        }
        for (const Group& g : groups) {
            std::array<Local, kModelMaxInks> local{};
            std::size_t base = 0;
            for (int i = 0; i < inks; ++i) {
                local[i] = m.locate(i, g.inks[i] / 255.0);
                base += std::size_t(local[i].cell) * m.stride_[i];
            }
            std::vector<std::pair<std::size_t, double>> row;
            for (unsigned combo = 0; combo < (1u << inks); ++combo) {
                double w = 1.0;
                std::size_t idx = base;
                for (int i = 0; i < inks; ++i) {
                    bool on = combo >> i & 1u;
                    w *= on ? local[i].coverage : 1.0 - local[i].coverage;
                    if (on) idx += m.stride_[i];
                }
                if (w > 1e-12) row.emplace_back(idx, w);
            }
            std::array<double, 3> y = toYn(g.xyz);
            // Dark patches are compressed in Yule-Nielsen space; weigh them up so
            // the fit spends its freedom evenly in lightness.
            double weight = 1.0 / (y[1] + 0.15);
            weight *= weight;
            for (auto [a, wa] : row) {
                for (int c = 0; c < 3; ++c) rhs[a][c] += weight * wa * y[c];
                for (auto [b, wb] : row) normal[a * count + b] += weight * wa * wb;
            }
        }
        solveSpd(normal, rhs, count);
        m.corners_ = rhs;

        std::vector<double> deltas;
        for (const MeasuredSwatch& s : swatches) {
            Key key{};
            for (int i = 0; i < inks; ++i) key[i] = s.inks[i];
            deltas.push_back(deltaE2000(m.predictBytes(key), s.lab));
        }
        m.fit_ = summariseDeltaE(deltas);
        if (m.fit_.meanDeltaE < bestMean) {
            bestMean = m.fit_.meanDeltaE;
            best = std::move(m);
        }
    }
    return best;
}

}  // namespace vz
