// A printer model fitted to measured swatches: ink amounts in, CIE L*a*b* (D50)
// out, smooth enough to be inverted by Gauss-Newton.
//
// The model is a cellular Yule-Nielsen modified Neugebauer model:
//  - every ink has a few levels (0, full, and the in-between amounts the swatch
//    set combines with other inks, e.g. 0x60); the grid of those levels over all
//    inks cuts the ink space into cells, and every grid corner has a colour;
//  - inside a cell each ink's amount becomes a local coverage 0..1 through a
//    coverage curve fitted to that ink's single-ink ramp, so the ramps are
//    reproduced whatever the dot gain;
//  - the colour is the Demichel-weighted mean of the cell's corner colours in
//    the Yule-Nielsen space X^(1/n), Y^(1/n), Z^(1/n).
// Corner colours are fitted by regularised least squares to every swatch, so a
// corner that was never printed as such (one over the ink limit of the chart,
// say) still comes out of the swatches around it, and falls back on the product
// of its single-ink colours where no swatch says anything; for an extra ink
// (plane 4 or 5) with another, that product carries the pair's measured solid
// overprint's departure from it, in proportion to both amounts. The Yule-Nielsen n is
// chosen by the smallest mean Delta E 2000 over the swatches.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/cie_lab.h"
#include "platform/error.h"

namespace vz {

class PrinterModelError : public Error {
public:
    explicit PrinterModelError(const std::string& message) : Error(ErrorKind::Invalid, message) {}
};

inline constexpr int kModelMaxInks = 6;
using ModelInks = std::array<double, kModelMaxInks>;  // 0 none .. 1 full, plane order K C M Y ink5 ink6

// One measured patch: ink amounts 0..255 in plane order and its CIE L*a*b*
// (D50, 2 degree observer, relative to the perfect white).
struct MeasuredSwatch {
    std::array<uint8_t, kModelMaxInks> inks{};
    Lab lab;
};

struct ModelFitStatistics {
    double meanDeltaE = 0.0;  // Delta E 2000 of the model against the swatches
    double p95DeltaE = 0.0;
    double maxDeltaE = 0.0;
    int swatches = 0;
};

// Mean, 95th percentile and maximum of a list of differences (0 for an empty list).
ModelFitStatistics summariseDeltaE(std::vector<double> deltas);

class PrinterModel {
public:
    // Fits the model for `inks` planes (1..6) to the swatches; amounts in planes
    // beyond `inks` are ignored. Throws PrinterModelError when the swatches cannot
    // carry a model: no paper patch, an ink without any patch of it alone,
    // patches of the same inks that disagree, colours that are no colours. An ink
    // printed alone at few amounts (no ramp, or no solid) is carried by the fit
    // over every patch: its colour alone extended along the line from the paper,
    // its coverage a + 4 g a (1 - a) with the mid-tone gain g fitted like n.
    static PrinterModel fit(std::span<const MeasuredSwatch> swatches, int inks);

    int inks() const { return inks_; }
    double yuleNielsen() const { return n_; }
    const std::vector<double>& levels(int ink) const { return ink_[ink].levels; }
    Lab paper() const { return paperLab_; }
    const ModelFitStatistics& fitStatistics() const { return fit_; }

    // The predicted colour; amounts outside 0..1 are clipped.
    Lab predict(const ModelInks& x) const;
    Xyz predictXyz(const ModelInks& x) const;
    // The colour and its derivatives d(L, a, b)/d(amount) for every ink (zero for
    // the planes the model does not print).
    Lab predict(const ModelInks& x, std::array<ModelInks, 3>& jacobian) const;

    // The colour of one swatch's amounts (0..255).
    Lab predictBytes(const std::array<uint8_t, kModelMaxInks>& inks) const;

private:
    struct InkCurve {
        std::vector<double> levels;  // 0 .. 1, first 0, last 1
        // Per cell k (between levels k and k+1): amount -> local coverage, as
        // points (amount, coverage) from (levels[k], 0) to (levels[k+1], 1).
        std::vector<std::vector<std::array<double, 2>>> cells;
    };
    struct Local {
        int cell = 0;
        double coverage = 0.0;
        double slope = 0.0;  // d coverage / d amount
    };

    Local locate(int ink, double amount) const;
    std::array<double, 3> yn(const ModelInks& x, std::array<ModelInks, 3>* derivative) const;
    std::size_t cornerIndex(const std::array<int, kModelMaxInks>& level) const;

    int inks_ = 0;
    double n_ = 2.0;
    std::array<InkCurve, kModelMaxInks> ink_{};
    std::array<std::size_t, kModelMaxInks> stride_{};
    std::vector<std::array<double, 3>> corners_;  // Yule-Nielsen space
    Lab paperLab_;
    ModelFitStatistics fit_;
};

// Converts between measured L*a*b* and XYZ (D50 white, Y = 1), as the model does.
Xyz modelLabToXyz(const Lab& lab);
Lab modelXyzToLab(const Xyz& xyz);

}  // namespace vz
