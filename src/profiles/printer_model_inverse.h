// Separation: the ink amounts that print a wanted colour on a fitted printer
// model, with a moderate black (grey component replacement) and the total ink
// limit, and the nearest printable colour for a colour out of reach.
//
// Each colour is solved as one bounded least-squares problem by Levenberg-
// Marquardt with the model's analytic Jacobian:
//   minimise  (w dL*)^2 + da*^2 + db*^2               the colour
//           + mu_K (K - Kpref)^2 + mu (others)^2      which of the many ink mixes
//           + rho max(0, total - limit)^2             the ink limit
//   with every amount in 0..1.
// In gamut the colour terms reach zero and the small preference terms only pick
// one mix of the family that prints it: the one whose black is nearest the
// preferred black, with the least other ink. The extra inks (planes 4 and 5)
// are held back in dark colours the harder the farther these lie from the
// ink's own hue, and fully in greys: a grey or a dark olive mixed from orange
// and green follows the model where it knows least, and its hue wanders on
// the print. Out of gamut the result is the
// nearest printable colour in L*a*b*, lightness weighted by w. Amounts that
// still end over the limit are cut the way the engine's ink limit cuts them.
#pragma once

#include "profiles/printer_model.h"

namespace vz {

struct SeparationSettings {
    double inkLimit = 3.0;         // total of all inks, 1 per full ink (UCR_MaxInk / 255)
    double lightnessWeight = 2.0;  // weight of a lightness error against a chroma error
    double blackStrength = 1.0;    // 0 no black unless needed, 1 the moderate black below
};

struct Separation {
    ModelInks inks{};  // 0..1 in plane order
    Lab reached;       // the model's colour of those inks
    double deltaE = 0.0;  // Delta E 2000 between reached and wanted
    int iterations = 0;
};

class Separator {
public:
    Separator(const PrinterModel& model, SeparationSettings settings);

    const PrinterModel& model() const { return model_; }
    const SeparationSettings& settings() const { return settings_; }

    // The preferred black for a colour: none above the paper's lightness, rising
    // towards full black at the black ink's own lightness, less with chroma.
    double blackPreference(const Lab& wanted) const;

    // One solve from a starting point (the neighbour's answer, say).
    Separation solve(const Lab& wanted, const ModelInks& start) const;
    // The best of solves from a few fixed starting points.
    Separation solve(const Lab& wanted) const;

    // Cuts the amounts other than black so the total stays within the limit, as
    // the engine's LimitTotalInk does.
    ModelInks limitInk(ModelInks x) const;

private:
    // What a solve prefers for one wanted colour: its black and the weight
    // that holds each ink back.
    struct Preference {
        double black = 0.0;
        std::array<double, kModelMaxInks> weight{};
    };
    Preference preferenceFor(const Lab& wanted) const;
    double cost(const Lab& wanted, const ModelInks& x, const Preference& p, Lab* reached) const;

    const PrinterModel& model_;
    SeparationSettings settings_;
    double paperL_ = 100.0;
    double blackL_ = 0.0;
    std::array<double, kModelMaxInks> inkHue_{};  // radians, of each full ink alone
};

}  // namespace vz
