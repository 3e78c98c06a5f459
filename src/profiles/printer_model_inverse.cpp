#include "profiles/printer_model_inverse.h"

#include <algorithm>
#include <cmath>

#include "colour/delta_e.h"

namespace vz {

namespace {

constexpr double kBlackWeight = 1e-3;   // mu_K, per unit of ink squared, against Delta E squared
constexpr double kOtherWeight = 1e-4;   // mu for cyan, magenta and yellow (towards none)
// The extra inks are held back harder: they extend the gamut where cyan,
// magenta and yellow cannot reach, but their mixes with the others are the
// least measured part of a swatch set.
constexpr double kExtraWeight = 2e-2;
// Added to an extra ink's weight in dark colours away from its hue, and in
// greys, whose black end is then mixed from black, cyan, magenta and yellow alone.
constexpr double kExtraAwayWeight = 0.5;
constexpr double kExtraDarkFrom = 60.0, kExtraDarkRange = 30.0;  // L*: "dark" fades in below 60, fully at 30
constexpr double kExtraGreyWeight = 200.0;
constexpr double kExtraChromaFull = 20.0;  // C* from which a colour's hue counts fully
// Added to the weight of cyan, magenta or yellow in dark colours of the
// opposite hue.
constexpr double kOppositeWeight = 10.0;
constexpr double kLimitWeight = 1e4;    // rho: 1 % over the limit costs as much as Delta E 1
constexpr int kMaxIterations = 60;

// Solves the m x m system a d = b (symmetric positive definite after damping) in place.
bool solveSmall(double a[kModelMaxInks][kModelMaxInks], double b[kModelMaxInks], int m) {
    for (int j = 0; j < m; ++j) {
        double d = a[j][j];
        for (int k = 0; k < j; ++k) d -= a[j][k] * a[j][k];
        if (!(d > 0)) return false;
        d = std::sqrt(d);
        a[j][j] = d;
        for (int i = j + 1; i < m; ++i) {
            double s = a[i][j];
            for (int k = 0; k < j; ++k) s -= a[i][k] * a[j][k];
            a[i][j] = s / d;
        }
    }
    for (int i = 0; i < m; ++i) {
        double s = b[i];
        for (int k = 0; k < i; ++k) s -= a[i][k] * b[k];
        b[i] = s / a[i][i];
    }
    for (int i = m; i-- > 0;) {
        double s = b[i];
        for (int k = i + 1; k < m; ++k) s -= a[k][i] * b[k];
        b[i] = s / a[i][i];
    }
    return true;
}

}  // namespace

Separator::Separator(const PrinterModel& model, SeparationSettings settings) : model_(model), settings_(settings) {
    paperL_ = model.paper().l;
    ModelInks black{};
    black[0] = 1.0;
    blackL_ = std::min(model.predict(black).l, paperL_ - 1.0);
    for (int i = 1; i < model.inks(); ++i) {
        ModelInks solid{};
        solid[i] = 1.0;
        Lab lab = model.predict(solid);
        inkHue_[i] = std::atan2(lab.b, lab.a);
    }
}

Separator::Preference Separator::preferenceFor(const Lab& wanted) const {
    Preference p;
    p.black = blackPreference(wanted);
    const double chroma = std::hypot(wanted.a, wanted.b), hue = std::atan2(wanted.b, wanted.a);
    for (int i = 0; i < model_.inks(); ++i) {
        if (i == 0) {
            p.weight[i] = kBlackWeight;
            continue;
        }
        double coloured = std::min(1.0, chroma / kExtraChromaFull);
        double dark = std::clamp((kExtraDarkFrom - wanted.l) / kExtraDarkRange, 0.0, 1.0);
        if (i < 4) {
            // Cyan, magenta or yellow opposite a dark colour's hue only greys
            // it, which the black does without turning its hue.
            double opposite = std::max(0.0, -std::cos(hue - inkHue_[i]));
            p.weight[i] = kOtherWeight + kOppositeWeight * dark * coloured * opposite * opposite;
            continue;
        }
        double near = std::max(0.0, std::cos(hue - inkHue_[i]));
        double affinity = coloured * near * near * near * near;
        p.weight[i] = kExtraWeight + kExtraAwayWeight * dark * (1.0 - affinity) +
                      kExtraGreyWeight * (1.0 - coloured) * (1.0 - coloured);
    }
    return p;
}

double Separator::blackPreference(const Lab& wanted) const {
    double s = std::clamp((paperL_ - wanted.l) / (paperL_ - blackL_), 0.0, 1.0);
    double chroma = std::hypot(wanted.a, wanted.b);
    double neutral = std::clamp(1.0 - chroma / 60.0, 0.0, 1.0);
    return std::clamp(settings_.blackStrength * std::pow(s, 1.5) * neutral, 0.0, 1.0);
}

ModelInks Separator::limitInk(ModelInks x) const {
    const int m = model_.inks();
    double total = 0.0, others = 0.0;
    for (int i = 0; i < m; ++i) total += x[i];
    for (int i = 1; i < m; ++i) others += x[i];
    if (total <= settings_.inkLimit || others <= 0.0) return x;
    double allowance = std::max(settings_.inkLimit - x[0], 0.0);
    for (int i = 1; i < m; ++i) x[i] *= allowance / others;
    return x;
}

double Separator::cost(const Lab& wanted, const ModelInks& x, const Preference& pref, Lab* reached) const {
    const int m = model_.inks();
    Lab lab = model_.predict(x);
    if (reached) *reached = lab;
    double w = settings_.lightnessWeight;
    double f = w * w * (lab.l - wanted.l) * (lab.l - wanted.l) + (lab.a - wanted.a) * (lab.a - wanted.a) +
               (lab.b - wanted.b) * (lab.b - wanted.b);
    double total = 0.0;
    for (int i = 0; i < m; ++i) {
        double p = i == 0 ? pref.black : 0.0;
        f += pref.weight[i] * (x[i] - p) * (x[i] - p);
        total += x[i];
    }
    if (total > settings_.inkLimit) f += kLimitWeight * (total - settings_.inkLimit) * (total - settings_.inkLimit);
    return f;
}

Separation Separator::solve(const Lab& wanted, const ModelInks& start) const {
    const int m = model_.inks();
    const double w = settings_.lightnessWeight;
    const Preference pref = preferenceFor(wanted);
    ModelInks x{};
    for (int i = 0; i < m; ++i) x[i] = std::clamp(start[i], 0.0, 1.0);
    double lambda = 1e-3;
    Separation out;
    std::array<ModelInks, 3> jac{};
    Lab lab = model_.predict(x, jac);
    double f = cost(wanted, x, pref, nullptr);
    int iteration = 0;
    for (; iteration < kMaxIterations; ++iteration) {
        // Residuals and the Gauss-Newton normal equations.
        double r[3] = {w * (lab.l - wanted.l), lab.a - wanted.a, lab.b - wanted.b};
        double rowScale[3] = {w, 1.0, 1.0};
        double h[kModelMaxInks][kModelMaxInks] = {};
        double g[kModelMaxInks] = {};
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < m; ++i) {
                double ji = rowScale[c] * jac[c][i];
                g[i] += ji * r[c];
                for (int k = 0; k < m; ++k) h[i][k] += ji * rowScale[c] * jac[c][k];
            }
        double total = 0.0;
        for (int i = 0; i < m; ++i) {
            double mu = pref.weight[i];
            g[i] += mu * (x[i] - (i == 0 ? pref.black : 0.0));
            h[i][i] += mu;
            total += x[i];
        }
        if (total > settings_.inkLimit) {
            for (int i = 0; i < m; ++i) {
                g[i] += kLimitWeight * (total - settings_.inkLimit);
                for (int k = 0; k < m; ++k) h[i][k] += kLimitWeight;
            }
        }
        // Amounts held at a bound by the gradient stay out of the step.
        int free[kModelMaxInks];
        int nf = 0;
        for (int i = 0; i < m; ++i)
            if (!((x[i] <= 0.0 && g[i] > 0.0) || (x[i] >= 1.0 && g[i] < 0.0))) free[nf++] = i;
        if (nf == 0) break;
        bool accepted = false;
        double largest = 0.0;
        while (lambda < 1e8) {
            double a[kModelMaxInks][kModelMaxInks], b[kModelMaxInks];
            for (int p = 0; p < nf; ++p) {
                for (int q = 0; q < nf; ++q) a[p][q] = h[free[p]][free[q]];
                a[p][p] += lambda * (h[free[p]][free[p]] + 1e-9);
                b[p] = -g[free[p]];
            }
            if (!solveSmall(a, b, nf)) {
                lambda *= 10.0;
                continue;
            }
            ModelInks trial = x;
            largest = 0.0;
            for (int p = 0; p < nf; ++p) {
                int i = free[p];
                trial[i] = std::clamp(x[i] + b[p], 0.0, 1.0);
                largest = std::max(largest, std::fabs(trial[i] - x[i]));
            }
            double ft = cost(wanted, trial, pref, nullptr);
            if (ft <= f) {
                x = trial;
                accepted = f - ft > 1e-12 || largest > 1e-7;
                f = ft;
                lambda = std::max(lambda * 0.2, 1e-7);
                break;
            }
            lambda *= 8.0;
        }
        if (!accepted) break;
        lab = model_.predict(x, jac);
        if (largest < 2e-6) break;
    }
    out.inks = limitInk(x);
    out.reached = model_.predict(out.inks);
    out.deltaE = deltaE2000(out.reached, wanted);
    out.iterations = iteration;
    return out;
}

Separation Separator::solve(const Lab& wanted) const {
    const Preference pref = preferenceFor(wanted);
    const double k = pref.black;
    const ModelInks starts[] = {
        {k, 0.2, 0.2, 0.2, 0.0, 0.0},
        {0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
        {k, 0.6, 0.6, 0.6, 0.0, 0.0},
        {0.0, 0.8, 0.1, 0.1, 0.1, 0.1},
        {0.0, 0.1, 0.8, 0.1, 0.1, 0.1},
        {0.0, 0.1, 0.1, 0.8, 0.1, 0.1},
    };
    Separation best;
    double bestCost = 1e300;
    for (const ModelInks& s : starts) {
        Separation r = solve(wanted, s);
        double c = cost(wanted, r.inks, pref, nullptr);
        if (c < bestCost) {
            bestCost = c;
            best = r;
        }
        if (r.deltaE < 0.05) break;
    }
    return best;
}

}  // namespace vz
