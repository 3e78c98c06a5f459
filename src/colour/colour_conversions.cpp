// The engine's conversion chain: input RGB and L*a*b* into the working space
// through their model instances, back to screen RGB, lookup-table coordinates and
// the soft proof's simulation of the media black.
#include "colour/colour_conversions.h"

#include <cmath>

#include "colour/colour_assertion.h"

namespace vz {

namespace {

constexpr double kStartupLa = 33.0;
constexpr double kYb = 0.2;

// NaN fails both comparisons and would pass through, so it is mapped to the middle of the range
// first.
inline double clipUnit(double x) {
    if (std::isnan(x)) return 0.0;
    return x < -1.0 ? -1.0 : (x > 1.0 ? 1.0 : x);
}

// Moves a colour from one white to another channel by channel: a value equal to over comes out as
// times. No component of over may be zero.
inline Xyz scaled(const Xyz& v, const Xyz& times, const Xyz& over) {
    return {v.x * times.x / over.x, v.y * times.y / over.y, v.z * times.z / over.z};
}

// The media white as the L*a*b* model adopts it: Y = 1.
inline Xyz normalisedWhite(const Xyz& w) { return {w.x / w.y, 1.0, w.z / w.y}; }

RgbSpace bt709InputSpace() {
    RgbSpace s;
    s.primaries = {{{0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}}};
    s.gamma = {2.2, 2.2, 2.2};
    s.labWhite = {0.968, 1.0, 0.8867};
    s.modelWhite = {0.95, 1.0, 1.09};
    s.flareWhite = s.modelWhite;
    s.adaptingLuminance = 80.0;
    s.flareFraction = 0.01;
    prepareRgbSpace(s);
    return s;
}

}  // namespace

// J of 0..100 and chroma of -180..180 are mapped to -1..1: J = 75 with ac = 90 gives w = 0.5 and u
// = 0.5. Values outside are clipped, so LutCoordsToJab cannot restore them.
LutCoords JabToLutCoords(const Jab& jab) {
    return {clipUnit(jab.ac / 180.0), clipUnit(jab.bc / 180.0), clipUnit((jab.j - 50.0) / 50.0)};
}

Jab LutCoordsToJab(const LutCoords& c) { return {50.0 * c.w + 50.0, 180.0 * c.u, 180.0 * c.v}; }

// The D50 model without flare is a starting value. InitColourSpaces replaces it for the input and
// L*a*b* models at once, while monitorModel_ keeps it until SetMonitorModel is called.
ColourModels::ColourModels() {
    InitModel(inputModel_, kSurroundAverage, kD50, kD50, 0.0, kStartupLa, kYb);
    labModel_ = inputModel_;
    monitorModel_ = inputModel_;
    InitColourSpaces();
}

// The input space and media white must be set before ReinitModels, which builds the models from
// them.
void ColourModels::InitColourSpaces() {
    inputSpace_ = bt709InputSpace();
    mediaWhite_ = kDefaultMediaWhite;
    mediaBlack_ = {};
    ReinitModels();
}

void ColourModels::ReinitModels() {
    // Built aside and taken over at the end, so a failure leaves the old state.
    CiecamModel input, lab;
    if (!(mediaWhite_.y > 0)) throw ColourAssertion("media white without luminance");
    InitModel(input, kSurroundAverage, inputSpace_.modelWhite, inputSpace_.modelWhite,
              inputSpace_.flareFraction, inputSpace_.adaptingLuminance, kYb);
    const Xyz white = normalisedWhite(mediaWhite_);
    InitModel(lab, kSurroundAverage, white, white, 0.01, 80.0, kYb);

    inputModel_ = input;
    labModel_ = lab;
    // The XYZ that each model gives for J = 100 without chroma. Scaling the source white onto it
    // makes that white come out at J = 100 and neutral. Both must follow the new models and
    // precede RgbToJab, which reads w1_.
    w1_ = JabToXyz(inputModel_, {100.0, 0.0, 0.0});
    w2_ = JabToXyz(labModel_, {100.0, 0.0, 0.0});
    inputBlack_ = RgbToJab(0, 0, 0);
    refreshBlackCoords();
}

void ColourModels::SetMonitorModel(const Xyz& red, const Xyz& green, const Xyz& blue,
                                   const std::array<double, 3>& gamma, const Xyz& white,
                                   const Xyz& flareWhite, double la, double flare) {
    CiecamModel model;
    // Comes before any member is written, so a viewing condition that InitModel refuses leaves the
    // monitor space and model as they were.
    InitModel(model, kSurroundAverage, white, flareWhite, flare, la, kYb);

    RgbSpace& s = monitorSpace_;
    // The primaries form the columns; the rows are X, Y and Z.
    s.primaries = {{{red.x, green.x, blue.x}, {red.y, green.y, blue.y}, {red.z, green.z, blue.z}}};
    s.gamma = gamma;
    s.labWhite = kD50;
    s.modelWhite = white;
    s.flareWhite = flareWhite;
    s.adaptingLuminance = la;
    s.flareFraction = flare;
    prepareRgbSpace(s);
    monitorModel_ = model;
}

// The L*a*b* model is built from the media white, not from this one, so no model has to be
// rebuilt. XyzToLutCoords does scale by this white, hence the refresh.
void ColourModels::setLabWhite(const Xyz& white) {
    inputSpace_.labWhite = white;
    refreshBlackCoords();
}

void ColourModels::setMediaBlack(const Xyz& black) {
    mediaBlack_ = black;
    refreshBlackCoords();
}

// Relates the sample to the RGB white, then to w1_; JabToRgb swaps the two to get back.
Jab ColourModels::RgbToJab(const Rgb& rgb) const {
    return XyzToJab(inputModel_, scaled(RgbToXyz(inputSpace_, rgb), w1_, inputSpace_.rgbWhite));
}

Rgb ColourModels::JabToRgb(const Jab& jab) {
    // The same floor as in JabToXyz, given in units of J. fmax also turns a J that is NaN into
    // 0.01.
    const Xyz xyz = JabToXyz(inputModel_, {std::fmax(0.01, jab.j), jab.ac, jab.bc});
    return XyzToRgb(inputSpace_, scaled(xyz, inputSpace_.rgbWhite, w1_), OutOfGamut);
}

void ColourModels::CorrectBlackChroma(Jab& jab) const {
    const Jab& black = inputBlack_;
    // Runs from 1 at the J of the input black to 0 at J = 100, so black loses its whole tint and
    // white keeps its colour. With black at J = 20, a colour at J = 60 loses half of the tint.
    const double k = 1.0 - (jab.j - black.j) / (100.0 - black.j);
    jab.ac -= k * black.ac;
    jab.bc -= k * black.bc;
}

Lab ColourModels::XyzToLab(const Xyz& xyz) const { return vz::XyzToLab(xyz, inputSpace_.labWhite); }

Xyz ColourModels::LabToXyz(const Lab& lab) const { return vz::LabToXyz(lab, inputSpace_.labWhite); }

Lab ColourModels::RgbToLab(const Rgb& rgb) const { return XyzToLab(RgbToXyz(inputSpace_, rgb)); }

Rgb ColourModels::LabToRgb(const Lab& lab) { return XyzToRgb(inputSpace_, LabToXyz(lab), OutOfGamut); }

// L*a*b* is relative to labWhite, so L* = 100 without a* or b* lands on w2_ and gets J = 100.
// JabToLab takes the same steps backwards.
Jab ColourModels::LabToJab(const Lab& lab) const {
    return XyzToJab(labModel_, scaled(LabToXyz(lab), w2_, inputSpace_.labWhite));
}

Lab ColourModels::JabToLab(const Jab& jab) const {
    return XyzToLab(scaled(JabToXyz(labModel_, jab), inputSpace_.labWhite, w2_));
}

LutCoords ColourModels::XyzToLutCoords(const Xyz& xyz) const {
    return JabToLutCoords(XyzToJab(labModel_, scaled(xyz, w2_, inputSpace_.labWhite)));
}

Xyz ColourModels::LutCoordsToXyz(const LutCoords& c) const {
    return scaled(JabToXyz(labModel_, LutCoordsToJab(c)), inputSpace_.labWhite, w2_);
}

// Stretches lightness about white so that a level on a grid of 1/32 falls exactly on the media
// black, then blends in the tint of that black.
void ColourModels::SimulateBlackPoint(LutCoords& c) const {
    const LutCoords& black = blackCoords_;
    // A media black as light as the white leaves no range to compress; the
    // colour is then shown as it is.
    if (!(black.w < 1.0)) return;
    // The black level is cut towards zero to a multiple of 1/32. For black.w = -0.49, n is 47 and
    // s is 0.9857, so the level -15/32 moves to -0.49 and white stays at 1. As black.w is below 1,
    // n is at least 1.
    const int n = 32 - static_cast<int>(std::trunc(32.0 * black.w));
    const double s = n / (32.0 * (1.0 - black.w));
    c.w = (c.w - 1.0) / s + 1.0;
    // Uses the lightness just changed, so the order matters: the full tint is added where w equals
    // black.w and none at white.
    c.u += black.u * (1.0 - c.w) / (1.0 - black.w);
    c.v += black.v * (1.0 - c.w) / (1.0 - black.w);
}

Xyz ColourModels::SimulatedLutCoordsToXyz(const LutCoords& c) const {
    LutCoords sim = c;
    SimulateBlackPoint(sim);
    return LutCoordsToXyz(sim);
}

// Takes the colour through the clipped table coordinates and the black simulation, then hands the
// same J, ac and bc to the monitor's model, so that appearance is kept rather than XYZ.
Rgb ColourModels::JabToMonitorRgb(const Jab& jab) {
    LutCoords c = JabToLutCoords(jab);
    SimulateBlackPoint(c);
    Jab shown = LutCoordsToJab(c);
    // The simulation can push dark colours below w = -1: with black.w = -0.49, w = -1 becomes
    // -1.029, a J of about -1.4.
    shown.j = std::fmax(0.01, shown.j);
    return XyzToRgb(monitorSpace_, JabToXyz(monitorModel_, shown), OutOfGamut);
}

// Unlike JabToMonitorRgb this uses neither the monitor's appearance model nor the black
// simulation; it only adapts the measured XYZ from D50 to the monitor white.
Rgb ColourModels::JabToProofRgb(const Jab& jab) {
    // The device table holds each colour as measured under D50 (see the
    // profile's white point), so its L*a*b* here is the print's own.
    const Xyz measured = vz::LabToXyz(JabToLab(jab), kD50);
    const Xyz& to = monitorSpace_.modelWhite;
    // Bradford cone responses of the two whites.
    static constexpr double m[3][3] = {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    static constexpr double inv[3][3] = {{0.9869929, -0.1470543, 0.1599627},
                                         {0.4323053, 0.5183603, 0.0492912},
                                         {-0.0085287, 0.0400428, 0.9684867}};
    // A plain matrix product, used for the way into cone space and, with inv, for the way back.
    auto cone = [](const double (&a)[3][3], const Xyz& v) {
        return std::array<double, 3>{a[0][0] * v.x + a[0][1] * v.y + a[0][2] * v.z,
                                     a[1][0] * v.x + a[1][1] * v.y + a[1][2] * v.z,
                                     a[2][0] * v.x + a[2][1] * v.y + a[2][2] * v.z};
    };
    // The monitor white is brought to Y = 1 first, so only its colour and not its luminance enters
    // the ratios; a measured D50 white becomes the monitor white at Y = 1.
    const std::array<double, 3> src = cone(m, kD50), dst = cone(m, {to.x / to.y, 1.0, to.z / to.y}), c = cone(m, measured);
    const Xyz scaled{c[0] * dst[0] / src[0], c[1] * dst[1] / src[1], c[2] * dst[2] / src[2]};
    const std::array<double, 3> adapted = cone(inv, scaled);
    return XyzToRgb(monitorSpace_, {adapted[0], adapted[1], adapted[2]}, OutOfGamut);
}

}  // namespace vz
