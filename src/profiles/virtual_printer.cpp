// The virtual printer's ink, paper and instrument model, its measurement noise,
// display colours and the ArgyllCMS measurement file.
#include "profiles/virtual_printer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/ini_file.h"

namespace vz {

namespace {

// Computes the colour a patch of ink would measure and turns it into noisy readings, display
// colours and a measurement text. The VirtualPrinter constructor settles paper, inks and model
// constants; from then on the measuring methods only read them, going from ink amounts to
// reflectance, XYZ and Lab. Lookup table amounts first pass through splitPrinted, while measure
// takes plane amounts as they are. measureSwatch joins these steps for one swatch.
// MeasurementNoise changes with use, so the order in which swatches are measured decides which
// error each receives.
constexpr int kBands = 31;  // 400, 410, ... 700 nm

// CIE 1931 2 degree colour matching functions, 400..700 nm in 10 nm steps.
constexpr double kCmf[kBands][3] = {
    {0.014310, 0.000396, 0.067850}, {0.043510, 0.001210, 0.207400}, {0.134380, 0.004000, 0.645600},
    {0.283900, 0.011600, 1.385600}, {0.348280, 0.023000, 1.747060}, {0.336200, 0.038000, 1.772110},
    {0.290800, 0.060000, 1.669200}, {0.195360, 0.090980, 1.287640}, {0.095640, 0.139020, 0.812950},
    {0.032010, 0.208020, 0.465180}, {0.004900, 0.323000, 0.272000}, {0.009300, 0.503000, 0.158200},
    {0.063270, 0.710000, 0.078250}, {0.165500, 0.862000, 0.042160}, {0.290400, 0.954000, 0.020300},
    {0.433450, 0.994950, 0.008750}, {0.594500, 0.995000, 0.003900}, {0.762100, 0.952000, 0.002100},
    {0.916300, 0.870000, 0.001650}, {1.026300, 0.757000, 0.001100}, {1.062200, 0.631000, 0.000800},
    {1.002600, 0.503000, 0.000340}, {0.854450, 0.381000, 0.000190}, {0.642400, 0.265000, 0.000050},
    {0.447900, 0.175000, 0.000020}, {0.283500, 0.107000, 0.0},      {0.164900, 0.061000, 0.0},
    {0.087400, 0.032000, 0.0},      {0.046770, 0.017000, 0.0},      {0.022700, 0.008210, 0.0},
    {0.011359, 0.004102, 0.0},
};

// CIE illuminant D50, relative spectral power, 400..700 nm.
constexpr double kD50[kBands] = {49.308, 56.513, 60.034, 57.818, 74.825, 87.247, 90.612, 91.368,
                                 95.109, 91.963, 95.724, 96.613, 97.129, 102.099, 100.755, 102.317,
                                 100.0,  97.735, 98.918, 93.499, 97.688, 99.269, 99.042, 95.722,
                                 98.857, 95.667, 98.19,  103.003, 99.133, 87.381, 91.604};

// Added after ink and paper are mixed, so it is a floor: however dark the patch, reflectance does
// not fall below 0.008.
constexpr double kSurfaceReflection = 0.008;

// Weighting of reflectance to XYZ: D50 times the observer, each row scaled so a
// perfect reflector gives the D50 white exactly.
struct Weights {
    // Indexed by band, then by X, Y, Z.
    double w[kBands][3];
    // The sums come first because each column's scale depends on its total over all bands. For a
    // reflectance of 1 everywhere a column adds up to sum[c] * white[c] / sum[c], which is
    // white[c], so Y comes to 1.
    Weights() {
        double sum[3] = {0, 0, 0};
        for (int i = 0; i < kBands; ++i)
            for (int c = 0; c < 3; ++c) sum[c] += kCmf[i][c] * kD50[i];
        const double white[3] = {kD50White.x, kD50White.y, kD50White.z};
        for (int i = 0; i < kBands; ++i)
            for (int c = 0; c < 3; ++c) w[i][c] = kCmf[i][c] * kD50[i] * white[c] / sum[c];
    }
};
// Built on the first call and shared by later ones; the language runs this initialisation once
// even when several threads arrive together.
const Weights& weights() {
    static const Weights instance;
    return instance;
}

// Band 0 is 400 nm, band 15 is 550 nm and band 30 is 700 nm.
double wavelength(int band) { return 400.0 + 10.0 * band; }

struct Band {
    double height, centre, width;  // density at the peak, nm, nm (standard deviation)
};

// Samples a flat base plus Gaussian bands at each wavelength. The scale multiplies base and peaks
// alike, so 1/3 gives the same curve at a third of the density. One width away from its centre a
// band still adds exp(-0.5), about 61 % of its height.
std::array<double, kBands> densitySpectrum(double base, std::initializer_list<Band> bands, double scale = 1.0) {
    std::array<double, kBands> d{};
    for (int i = 0; i < kBands; ++i) {
        double v = base;
        for (const Band& b : bands) {
            double x = (wavelength(i) - b.centre) / b.width;
            v += b.height * std::exp(-0.5 * x * x);
        }
        d[i] = v * scale;
    }
    return d;
}

// The vinyl: flat, with a little optical brightener fluorescing in the blue.
std::array<double, kBands> vinylReflectance() {
    std::array<double, kBands> p{};
    for (int i = 0; i < kBands; ++i) {
        // x drives the brightener bump at 445 nm. The separate linear tilt is zero at 550 nm, adds
        // 0.01857 at 400 nm and takes the same off at 700 nm.
        double l = wavelength(i), x = (l - 445.0) / 22.0;
        p[i] = 0.87596 + 0.02374 * std::exp(-0.5 * x * x) - 0.01857 * (l - 550.0) / 150.0;
    }
    return p;
}

// The alternate printer's banner: no brightener, a little warm.
std::array<double, kBands> bannerReflectance() {
    std::array<double, kBands> p{};
    // Rises in a straight line from 0.815 at 400 nm to 0.875 at 700 nm; reflecting more at the
    // long wavelengths is what makes it warm.
    for (int i = 0; i < kBands; ++i) p[i] = 0.845 + 0.03 * (wavelength(i) - 550.0) / 150.0;
    return p;
}

// Solid ink films, fitted to the solids listed in the header.
std::array<double, kBands> blackDensity() { return densitySpectrum(1.8209, {{0.0262, 382.82, 84.45}}); }
std::array<double, kBands> cyanDensity(double scale = 1.0) {
    return densitySpectrum(0.1445, {{1.5209, 616.87, 41.08}, {0.2659, 643.98, 48.76}}, scale);
}
std::array<double, kBands> magentaDensity(double scale = 1.0) {
    return densitySpectrum(0.0184, {{2.0525, 529.47, 37.50}, {0.5351, 421.61, 34.14}}, scale);
}
std::array<double, kBands> yellowDensity() {
    return densitySpectrum(0.0197, {{1.5997, 435.96, 36.72}, {0.1847, 437.94, 28.27}});
}
std::array<double, kBands> orangeDensity() {
    return densitySpectrum(0.0004, {{1.8666, 466.52, 34.79}, {1.0232, 512.38, 38.65}});
}
std::array<double, kBands> greenDensity() {
    return densitySpectrum(0.0570, {{1.5208, 624.04, 45.12}, {1.3550, 417.59, 45.78}});
}

// Factors on optical density, not on area. splitPrinted does not use them: it shares an amount out
// by equal dot steps, whatever the density of the inks.
constexpr double kLightInkConcentration = 1.0 / 3.0;
constexpr double kMiddleInkConcentration = 0.6;

// Works on a finished spectrum, so a lighter ink can be derived from the cyan or magenta a printer
// already holds.
std::array<double, kBands> diluted(const std::array<double, kBands>& density, double concentration) {
    std::array<double, kBands> d = density;
    for (double& v : d) v *= concentration;
    return d;
}

// Continues with the same slope at start, then levels off towards start + range. With 1.6 and 1.4,
// a total of 3 gives 1.6 + 1.4 * (1 - e^-1) = 2.485, so each film keeps 2.485 / 3, or 83 %, of its
// density. The range divides and must not be zero.
double saturatedTotal(double total, double start, double range) {
    if (total <= start) return total;
    return start + range * (1.0 - std::exp(-(total - start) / range));
}

// sRGB transfer curve.
double encodeSrgb(double linear) {
    // Colours outside sRGB end at the channel's limit here. A linear 0.18 encodes to about 0.461.
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

}  // namespace

// The match is exact, including case. The names must agree with those in virtualInkSetName, so
// that a set converts to text and back.
std::optional<VirtualInkSet> virtualInkSetFromName(std::string_view name) {
    if (name == "CMYK") return VirtualInkSet::Cmyk;
    if (name == "CMYK_OrGr") return VirtualInkSet::CmykOrGr;
    if (name == "CMYK_LCLM") return VirtualInkSet::CmykLcLm;
    if (name == "CMYK_OrGr_LCLM") return VirtualInkSet::CmykOrGrLcLm;
    if (name == "CMYK_LCLM_MCMM") return VirtualInkSet::CmykLcLmMcMm;
    return std::nullopt;
}

std::string_view virtualInkSetName(VirtualInkSet set) {
    switch (set) {
        case VirtualInkSet::Cmyk: return "CMYK";
        case VirtualInkSet::CmykOrGr: return "CMYK_OrGr";
        case VirtualInkSet::CmykLcLm: return "CMYK_LCLM";
        case VirtualInkSet::CmykOrGrLcLm: return "CMYK_OrGr_LCLM";
        case VirtualInkSet::CmykLcLmMcMm: return "CMYK_LCLM_MCMM";
    }
    // Reached only by a value that is none of the enumerators, as each of them returns above.
    return "CMYK";
}

std::optional<VirtualPrinterVariant> virtualPrinterVariantFromName(std::string_view name) {
    if (name == "standard") return VirtualPrinterVariant::Standard;
    if (name == "alternate") return VirtualPrinterVariant::Alternate;
    return std::nullopt;
}

VirtualPrinter::VirtualPrinter(VirtualInkSet set, VirtualPrinterVariant variant) : set_(set) {
    paper_ = vinylReflectance();
    // Each entry pairs a solid film's density spectrum with its dot gain at half coverage: 0.18
    // makes a nominal 50 % of black cover 68 %.
    inks_[0] = {blackDensity(), 0.18};
    inks_[1] = {cyanDensity(), 0.14};
    inks_[2] = {magentaDensity(), 0.15};
    inks_[3] = {yellowDensity(), 0.12};
    if (variant == VirtualPrinterVariant::Alternate) {
        paper_ = bannerReflectance();
        inks_[0] = {densitySpectrum(1.62, {{0.16, 440.0, 45.0}}), 0.22};
        inks_[1] = {densitySpectrum(0.10, {{1.32, 605.0, 48.0}, {0.14, 420.0, 30.0}}), 0.20};
        inks_[2] = {densitySpectrum(0.03, {{1.78, 540.0, 40.0}, {0.42, 430.0, 30.0}}), 0.21};
        inks_[3] = {densitySpectrum(0.02, {{1.45, 448.0, 40.0}, {0.14, 500.0, 25.0}}), 0.18};
        yuleNielsen_ = 2.3;
        saturationStart_ = 1.3;
        saturationRange_ = 1.1;
        // The standard printer keeps trapping at 0, which skips that step in reflectance.
        trapping_ = 0.10;
    }
    // Comes after the variant block because the eight-plane sets dilute whatever cyan and magenta
    // inks_[1] and inks_[2] hold by then.
    switch (set) {
        case VirtualInkSet::Cmyk: planes_ = 4; break;
        case VirtualInkSet::CmykOrGr:
            planes_ = 6;
            inks_[4] = {orangeDensity(), 0.14};
            inks_[5] = {greenDensity(), 0.14};
            break;
        case VirtualInkSet::CmykLcLm:
            planes_ = 6;
            inks_[4] = {cyanDensity(kLightInkConcentration), 0.10};
            inks_[5] = {magentaDensity(kLightInkConcentration), 0.10};
            break;
        case VirtualInkSet::CmykOrGrLcLm:
            planes_ = 8;
            inks_[4] = {orangeDensity(), 0.14};
            inks_[5] = {greenDensity(), 0.14};
            inks_[6] = {diluted(inks_[1].density, kLightInkConcentration), 0.10};
            inks_[7] = {diluted(inks_[2].density, kLightInkConcentration), 0.10};
            break;
        case VirtualInkSet::CmykLcLmMcMm:
            planes_ = 8;
            inks_[4] = {diluted(inks_[1].density, kMiddleInkConcentration), 0.12};
            inks_[5] = {diluted(inks_[2].density, kMiddleInkConcentration), 0.12};
            inks_[6] = {diluted(inks_[1].density, kLightInkConcentration), 0.10};
            inks_[7] = {diluted(inks_[2].density, kLightInkConcentration), 0.10};
            break;
    }
}

// Light and middle inks do not count, so CmykLcLm gives 4 here although its planeCount is 6.
int VirtualPrinter::printedPlaneCount() const {
    return set_ == VirtualInkSet::CmykOrGr || set_ == VirtualInkSet::CmykOrGrLcLm ? 6 : 4;
}

// Copies the table's planes, leaves the rest at zero and then shares cyan and magenta out among
// their dots. Whatever the caller put in the light or middle planes is dropped.
VirtualInkAmounts VirtualPrinter::splitPrinted(const VirtualInkAmounts& inks) const {
    VirtualInkAmounts out{};
    std::copy_n(inks.begin(), printedPlaneCount(), out.begin());
    // Clamped before rounding, so the result fits a byte and the cast cannot wrap.
    auto amount = [](double coverage) { return uint8_t(std::lround(std::clamp(coverage, 0.0, 1.0) * 255.0)); };
    // Dark plane, then its lighter companions from the lightest up.
    auto split = [&](int dark, std::initializer_list<int> lighter) {
        const int steps = int(lighter.size()) + 1;  // dot codes 1 .. steps, lightest first, the dark ink last
        // Position on a ladder from bare paper at 0 to solid dark dots at steps. With one light
        // ink, 191 gives t = 382 / 255, so k = 1 and f = 127 / 255: light dots get 128 and dark
        // dots 127.
        const double t = inks[std::size_t(dark)] / 255.0 * steps;
        // The cap matters at full ink: 255 gives t = steps, and without it k + 1 would pass the
        // dark code. With it k is steps - 1 and f is 1, so the whole area gets dark dots.
        const int k = std::min(int(std::floor(t)), steps - 1);
        const double f = t - k;
        // Code 0 is the area left without a dot. Only two neighbouring codes are filled, and they
        // add up to 1. Four entries suffice for the longest ladder used here, three steps and bare
        // paper.
        std::array<double, 4> code{};  // area of each dot code
        code[std::size_t(k)] += 1.0 - f;
        code[std::size_t(k + 1)] += f;
        std::vector<int> planes(lighter);
        // A plane's place in the list picks its dot code, the first taking code 1. Code 0 has no
        // ink and is not written out.
        for (std::size_t i = 0; i < planes.size(); ++i) out[std::size_t(planes[i])] = amount(code[i + 1]);
        out[std::size_t(dark)] = amount(code[std::size_t(steps)]);
    };
    switch (set_) {
        case VirtualInkSet::CmykLcLm:
            split(1, {4});
            split(2, {5});
            break;
        case VirtualInkSet::CmykOrGrLcLm:
            split(1, {6});
            split(2, {7});
            break;
        case VirtualInkSet::CmykLcLmMcMm:
            // The light ink in plane 6 has to come before the middle one in plane 4, as the list
            // runs from the lightest up. An amount of 170 lands on step 2 and prints middle dots
            // over the whole area.
            split(1, {6, 4});
            split(2, {7, 5});
            break;
        // Sets without lighter inks need no split: the copied planes are already the result.
        default: break;
    }
    return out;
}

Lab VirtualPrinter::measurePrinted(const VirtualInkAmounts& inks) const { return measure(splitPrinted(inks)); }

Lab VirtualPrinter::measurePrinted(const SwatchInks& inks) const {
    // Starts at zero because a swatch line has no fields for planes 6 and 7.
    VirtualInkAmounts amounts{};
    std::copy(inks.begin(), inks.end(), amounts.begin());
    return measurePrinted(amounts);
}

std::string_view VirtualPrinter::planeName(int plane) const {
    static constexpr std::string_view kBase[] = {"black", "cyan", "magenta", "yellow"};
    if (plane >= 0 && plane < 4) return kBase[plane];
    // A plane the ink set does not print gets an empty name, so the tests below see only planes in
    // use.
    if (plane < 0 || plane >= planes_) return {};
    const bool orangeGreen = set_ == VirtualInkSet::CmykOrGr || set_ == VirtualInkSet::CmykOrGrLcLm;
    if (plane == 4) return orangeGreen ? "orange" : set_ == VirtualInkSet::CmykLcLmMcMm ? "middle cyan" : "light cyan";
    if (plane == 5) return orangeGreen ? "green" : set_ == VirtualInkSet::CmykLcLmMcMm ? "middle magenta" : "light magenta";
    if (plane == 6) return "light cyan";
    if (plane == 7) return "light magenta";
    return {};
}

// Turns amounts into covered areas, finds one film strength for the whole patch, then multiplies
// the inks' effects on the paper band by band. The product is formed on the 1/n power of
// reflectance and raised back to n at the end.
std::array<double, 31> VirtualPrinter::reflectance(const VirtualInkAmounts& amounts) const {
    double coverage[kVirtualMaxPlanes], total = 0.0;
    for (int i = 0; i < planes_; ++i) {
        double a = amounts[i] / 255.0;
        // The total takes nominal amounts, before dot gain; saturation and trapping both depend on
        // it.
        total += a;
        // The gain vanishes at both ends and peaks at half. A dotGain above 0.25 would push
        // coverage past 1 near full ink; the constructor's values stay at or below 0.22.
        coverage[i] = a + 4.0 * inks_[i].dotGain * a * (1.0 - a);
    }
    if (trapping_ > 0.0) {
        double nominal[kVirtualMaxPlanes];
        for (int i = 0; i < planes_; ++i) nominal[i] = amounts[i] / 255.0;
        // Each ink loses area according to the nominal amounts of the others, capped at one full
        // film. With a trapping of 0.10 and others totalling 0.5, an ink keeps 95 % of its
        // coverage.
        for (int i = 0; i < planes_; ++i) coverage[i] *= 1.0 - trapping_ * std::min(1.0, total - nominal[i]);
    }
    // One factor thins every ink alike. Bare paper takes 1.0, which avoids dividing zero by zero.
    double film = total > 0.0 ? saturatedTotal(total, saturationStart_, saturationRange_) / total : 1.0;
    std::array<double, kBands> r{};
    for (int band = 0; band < kBands; ++band) {
        double root = std::pow(paper_[band], 1.0 / yuleNielsen_);
        for (int i = 0; i < planes_; ++i) {
            // An absent ink would multiply by exactly 1, so skipping it only saves the power.
            if (coverage[i] == 0.0) continue;
            // The density is divided by n because root holds the 1/n power of reflectance, not the
            // reflectance itself.
            double solid = std::pow(10.0, -film * inks_[i].density[band] / yuleNielsen_);
            root *= 1.0 - coverage[i] + coverage[i] * solid;
        }
        // Raising to n undoes the root before the surface reflection is added; the ink and paper
        // share only the remaining 0.992 of the light.
        r[band] = kSurfaceReflection + (1.0 - kSurfaceReflection) * std::pow(root, yuleNielsen_);
    }
    return r;
}

Xyz VirtualPrinter::measureXyz(const VirtualInkAmounts& amounts) const { return reflectanceToXyzD50(reflectance(amounts)); }

Xyz reflectanceToXyzD50(const std::array<double, 31>& r) {
    const Weights& w = weights();
    // The loop adds onto the starting values, so Xyz must default to zeros.
    Xyz xyz;
    for (int i = 0; i < kBands; ++i) {
        xyz.x += w.w[i][0] * r[i];
        xyz.y += w.w[i][1] * r[i];
        xyz.z += w.w[i][2] * r[i];
    }
    return xyz;
}

// Uses the same white the weights are scaled to, so a perfect reflector would come out at L* 100
// with a* and b* at 0.
Lab VirtualPrinter::measure(const VirtualInkAmounts& amounts) const { return XyzToLab(measureXyz(amounts), kD50White); }

Lab VirtualPrinter::measure(const SwatchInks& inks) const {
    VirtualInkAmounts amounts{};
    std::copy(inks.begin(), inks.end(), amounts.begin());
    return measure(amounts);
}

// A negative, infinite or NaN sigma becomes 0, which switches the noise off in apply.
MeasurementNoise::MeasurementNoise(double sigma, uint64_t seed)
    : sigma_(std::isfinite(sigma) && sigma > 0.0 ? sigma : 0.0), state_(seed) {}

// Only the addition changes state_; the mixing works on a copy. Unsigned 64-bit arithmetic wraps
// by definition, which keeps the sequence the same everywhere.
uint64_t MeasurementNoise::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Each Box-Muller step turns two uniforms into two Gaussian values. The cosine one is returned and
// the sine one waits in spare_ for the following call, so next runs only on every other call.
double MeasurementNoise::gaussian() {
    if (spare_) {
        double v = *spare_;
        spare_.reset();
        return v;
    }
    // Box-Muller on two uniforms in (0, 1].
    double u1 = (static_cast<double>(next() >> 11) + 1.0) / 9007199254740992.0;
    // Dropping 11 bits leaves 53, which a double holds exactly, and the divisor is 2^53. The 1
    // added to u1 keeps it above zero, where the logarithm would be infinite; u2 needs no such
    // shift. Swapping the two draws would change the sequence for a seed.
    double u2 = static_cast<double>(next() >> 11) / 9007199254740992.0;
    double radius = std::sqrt(-2.0 * std::log(u1));
    spare_ = radius * std::sin(2.0 * std::numbers::pi * u2);
    return radius * std::cos(2.0 * std::numbers::pi * u2);
}

Lab MeasurementNoise::apply(const Lab& lab) {
    // Returns before drawing anything, so the generator does not advance.
    if (sigma_ == 0.0) return lab;
    // Three independent errors of variance sigma squared over 3 add up to sigma squared. A sigma
    // of 0.3 gives about 0.173 per axis.
    double perAxis = sigma_ / std::sqrt(3.0);
    Lab out = lab;
    // Separate statements fix the order of the draws as L*, a*, b*. Three values are used per
    // colour, so a spare can carry over into the next one.
    out.l += perAxis * gaussian();
    out.a += perAxis * gaussian();
    out.b += perAxis * gaussian();
    return out;
}

uint32_t labToDisplayColour(const Lab& lab) {
    Xyz xyz = LabToXyz(lab, kD50White);
    // XYZ (D50) to linear sRGB, Bradford-adapted to the sRGB white.
    static constexpr double m[3][3] = {{3.1338561, -1.6168667, -0.4906146},
                                       {-0.9787684, 1.9161415, 0.0334540},
                                       {0.0719453, -0.2289914, 1.4052427}};
    uint32_t rgb = 0;
    for (const auto& row : m) {
        double linear = row[0] * xyz.x + row[1] * xyz.y + row[2] * xyz.z;
        long v = std::lround(encodeSrgb(linear) * 255.0);
        // The rows run red, green, blue, and each shift makes room for the next channel, so red
        // ends up in bits 16 to 23.
        rgb = (rgb << 8) | static_cast<uint32_t>(std::clamp(v, 0L, 255L));
    }
    return rgb;
}

SwatchLine measureSwatch(const VirtualPrinter& printer, const SwatchLine& swatch, MeasurementNoise* noise, bool asPrinted) {
    SwatchLine out = swatch;
    out.measured = asPrinted ? printer.measurePrinted(swatch.inks) : printer.measure(swatch.inks);
    // The noise goes in before the display colour is computed, so both fields describe the same
    // reading.
    if (noise) out.measured = noise->apply(out.measured);
    out.display = labToDisplayColour(out.measured);
    return out;
}

std::string formatCgatsTi3(VirtualInkSet set, std::span<const SwatchLine> swatches) {
    // ArgyllCMS orders the channels C M Y K, then the extra inks; ours are
    // planes 1 2 3 0 4 5.
    std::string rep;
    // Pairs a column letter with the plane it is read from. Both the format line and the data rows
    // walk this list, which keeps headings and values in step.
    std::vector<std::pair<std::string, int>> channels = {{"C", 1}, {"M", 2}, {"Y", 3}, {"K", 0}};
    switch (set) {
        case VirtualInkSet::Cmyk:
        case VirtualInkSet::CmykLcLmMcMm:  // as printed: the table's four planes
            rep = "CMYK";
            break;
        case VirtualInkSet::CmykOrGr:
        case VirtualInkSet::CmykOrGrLcLm:  // as printed: the table's six planes
            rep = "CMYKOG";
            channels.push_back({"O", 4});
            channels.push_back({"G", 5});
            break;
        // Here the light inks are channels of their own, read from planes 4 and 5; the eight-plane
        // sets leave theirs out.
        case VirtualInkSet::CmykLcLm:
            rep = "CMYKcm";
            channels.push_back({"c", 4});
            channels.push_back({"m", 5});
            break;
    }
    std::string out = "CTI3\n\n";
    out += "DESCRIPTOR \"Argyll Calibration Target chart information 3\"\n";
    out += "ORIGINATOR \"vz-virtual-printer\"\n";
    out += "DEVICE_CLASS \"OUTPUT\"\n";
    out += "COLOR_REP \"" + rep + "_LAB\"\n\n";
    // The 4 covers SAMPLE_ID and the three Lab columns: 8 fields for CMYK, 10 with two extra inks.
    out += "NUMBER_OF_FIELDS " + std::to_string(channels.size() + 4) + "\n";
    out += "BEGIN_DATA_FORMAT\nSAMPLE_ID";
    for (const auto& [letter, plane] : channels) out += " " + rep + "_" + letter;
    out += " LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n\n";
    out += "NUMBER_OF_SETS " + std::to_string(swatches.size()) + "\n";
    out += "BEGIN_DATA\n";
    for (std::size_t i = 0; i < swatches.size(); ++i) {
        const SwatchLine& s = swatches[i];
        // Sample numbers count from 1 in the order of the span.
        out += std::to_string(i + 1);
        // Appended piecewise: g++ 12 at -O2 warns falsely (-Wrestrict) on " " + string.
        for (const auto& [letter, plane] : channels) {
            out += ' ';
            // Scales a byte to percent: 255 becomes 100 and 128 about 50.1961.
            out += formatFixed(s.inks[plane] * 100.0 / 255.0, 4);
        }
        for (double v : {s.measured.l, s.measured.a, s.measured.b}) {
            out += ' ';
            out += formatFixed(v, 4);
        }
        out += "\n";
    }
    out += "END_DATA\n";
    return out;
}

}  // namespace vz
