// A virtual solvent inkjet printer on white glossy vinyl with a virtual
// spectrophotometer: ink amounts in, measured CIE L*a*b* (D50, 2 degree) out.
// It stands in for a real print-and-measure run when the sample profiles are
// made and when the profile tools are tested.
//
// The model, per sample:
//  1. Each ink's amount a = v/255 becomes an effective area coverage by a
//     mid-tone dot gain that vanishes at 0 and full ink:
//       a' = a + 4 g a (1 - a)       (g = gain at 50 %, 0.10 .. 0.18 per ink)
//  2. Ink saturation: the vinyl takes only so much solvent ink; past that the
//     extra ink spreads and barely darkens. With T the total of the nominal
//     amounts (1 per full ink), every ink film is thinned by
//       t = f(T)/T,  f(T) = T for T <= 1.6,  1.6 + 1.4 (1 - e^-((T - 1.6)/1.4)) above
//     so 200 % prints at 97 % film strength, 300 % at 83 %, 400 % at 69 %:
//     beyond 300 % a further ink adds less than 40 % of its density (18 % at
//     400 %), and the total never darkens past that of 300 % of film.
//  3. Spectral Yule-Nielsen modified Neugebauer mixing on 31 bands 400..700 nm.
//     A solid ink film transmits (twice through) 10^-(t D_i(l)) of the light,
//     D_i being the ink's optical density spectrum, a sum of one or two
//     Gaussian absorption bands on a flat base. Overprints multiply (Beer), and
//     with Demichel's area weights the Neugebauer sum factorises per band:
//       R_body^(1/n) = P^(1/n) * prod_i (1 - a'_i + a'_i 10^-(t D_i / n)),  n = 1.8
//     P is the vinyl's reflectance (flat 0.876 with a small optical brightener
//     bump at 445 nm). The instrument also sees a first-surface reflection of
//     0.8 %: R = 0.008 + 0.992 R_body.
//  4. XYZ under D50 with the CIE 1931 observer at 10 nm, scaled so the perfect
//     reflector is the D50 white (0.9642, 1, 0.8249); then L*a*b*.
// The band parameters were fitted so that the paper and the solids measure
//   paper     L* 95  a*   0  b*  -2
//   black     L* 16  a*   0  b*   0
//   cyan      L* 55  a* -37  b* -50
//   magenta   L* 48  a*  74  b*  -3
//   yellow    L* 89  a*  -5  b*  93
//   orange    L* 65  a*  55  b*  75
//   green     L* 55  a* -70  b*  20
// and the light inks are cyan and magenta at a third of the concentration
// (a third of the density), with a lower dot gain.
//
// A second printer stands beside it so colour work is never tuned to one device:
// the "alternate" printer prints other solids (a duller cyan with some blue
// absorption, a redder magenta, a greener yellow, a warm black) on an unbrightened,
// slightly warm banner, with more dot gain (0.18 .. 0.22), a Yule-Nielsen n of
// 2.3, ink saturating from 130 % on, and trapping: an ink printed over others
// covers up to 10 % less of the area.
//
// Optional measurement noise: a seeded, platform-independent Gaussian error
// whose root-mean-square size is sigma in Delta E*ab (sigma / sqrt 3 per axis).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "colour/cie_lab.h"
#include "profiles/swatch_line.h"

namespace vz {

enum class VirtualInkSet {
    Cmyk,      // "CMYK": black, cyan, magenta, yellow
    CmykOrGr,  // "CMYK_OrGr": plus orange and green in planes 4 and 5
    CmykLcLm,  // "CMYK_LCLM": plus light cyan and light magenta in planes 4 and 5
    CmykOrGrLcLm,  // "CMYK_OrGr_LCLM": orange and green in 4 and 5, light cyan and magenta in 6 and 7
    CmykLcLmMcMm,  // "CMYK_LCLM_MCMM": middle cyan and magenta in 4 and 5, light ones in 6 and 7
};

// The ink set names of the system's ink set table; nullopt for any other text.
std::optional<VirtualInkSet> virtualInkSetFromName(std::string_view name);
std::string_view virtualInkSetName(VirtualInkSet set);

// Ink amounts in plane order: 0 black, 1 cyan, 2 magenta, 3 yellow, 4 and 5 the
// extra inks, 6 and 7 further inks; 0 no ink, 255 full ink.
inline constexpr int kVirtualMaxPlanes = 8;
using VirtualInkAmounts = std::array<uint8_t, kVirtualMaxPlanes>;

inline const Xyz kD50White{0.9642, 1.0, 0.8249};

enum class VirtualPrinterVariant {
    Standard,   // the printer the sample profiles are made on
    Alternate,  // the second printer of the header
};
std::optional<VirtualPrinterVariant> virtualPrinterVariantFromName(std::string_view name);

class VirtualPrinter {
public:
    explicit VirtualPrinter(VirtualInkSet set, VirtualPrinterVariant variant = VirtualPrinterVariant::Standard);

    VirtualInkSet inkSet() const { return set_; }
    // 4, 6 or 8: the planes this ink set prints. Amounts in the other planes are
    // ignored, as the printer has no ink there.
    int planeCount() const { return planes_; }
    // 4 or 6: the planes a job's lookup table fills for this ink set (black,
    // cyan, magenta, yellow and orange and green where the set has them); the
    // print engine splits the light inks from cyan and magenta.
    int printedPlaneCount() const;
    // One-word names of the planes, e.g. "black", "light cyan".
    std::string_view planeName(int plane) const;

    // Measured colour of a patch, without noise.
    Lab measure(const VirtualInkAmounts& amounts) const;
    // The same for the six ink fields of a swatch line (planes 0..5).
    Lab measure(const SwatchInks& inks) const;
    // A patch as a job prints it: `inks` are the lookup table's planes
    // (printedPlaneCount of them; the rest are ignored), and cyan and magenta are
    // split into their light (and middle) inks as the print engine's halftoning
    // splits them: with one light ink, an amount a prints light dots on 2a of the
    // area up to a half and dark dots on 2a - 1 of it (light on 2 - 2a) above;
    // with a middle and a light ink the same over three steps.
    Lab measurePrinted(const VirtualInkAmounts& inks) const;
    Lab measurePrinted(const SwatchInks& inks) const;
    VirtualInkAmounts splitPrinted(const VirtualInkAmounts& inks) const;
    // XYZ of the patch (white Y = 1) and its spectral reflectance, for tests and tools.
    Xyz measureXyz(const VirtualInkAmounts& amounts) const;
    std::array<double, 31> reflectance(const VirtualInkAmounts& amounts) const;

    Lab paperWhite() const { return measure(VirtualInkAmounts{}); }

private:
    struct Ink {
        std::array<double, 31> density{};  // solid film, 400..700 nm
        double dotGain = 0.0;
    };
    VirtualInkSet set_;
    int planes_ = 4;
    std::array<Ink, kVirtualMaxPlanes> inks_{};
    std::array<double, 31> paper_{};
    double yuleNielsen_ = 1.8;
    double saturationStart_ = 1.6, saturationRange_ = 1.4;
    double trapping_ = 0.0;  // area an ink loses over a full film of other inks
};

// XYZ (white Y = 1) of a spectral reflectance at 400, 410, ... 700 nm (0..1) as
// the virtual instrument weighs it: D50 and the CIE 1931 observer, a perfect
// reflector giving the D50 white. Measurement files with spectra are read so.
Xyz reflectanceToXyzD50(const std::array<double, 31>& reflectance);

// A seeded source of measurement error, the same sequence for the same seed on
// every platform (its own generator, not the standard library's distributions).
class MeasurementNoise {
public:
    MeasurementNoise(double sigma, uint64_t seed);
    double sigma() const { return sigma_; }
    // The colour with the next error added; sigma 0 leaves it unchanged.
    Lab apply(const Lab& lab);

private:
    double gaussian();
    uint64_t next();
    double sigma_;
    uint64_t state_;
    std::optional<double> spare_;
};

// The display colour of a measured colour: sRGB (D50 adapted to D65 by
// Bradford), each channel clipped and rounded, as 0xRRGGBB.
uint32_t labToDisplayColour(const Lab& lab);

// The swatch with fields 8..11 filled in from the printer (and the noise, when given).
// With `asPrinted` the swatch's inks are a job's table planes (measurePrinted).
SwatchLine measureSwatch(const VirtualPrinter& printer, const SwatchLine& swatch, MeasurementNoise* noise = nullptr,
                         bool asPrinted = false);

// A CGATS.17 measurement file of the kind ArgyllCMS profiles from (".ti3",
// "CTI3"): one row per swatch with its planes as device values in percent and
// the measured LAB_L LAB_A LAB_B. The colour representation follows the ink
// set: "CMYK_LAB" (CMYK_C CMYK_M CMYK_Y CMYK_K), "CMYKOG_LAB" (plus CMYKOG_O,
// CMYKOG_G) or "CMYKcm_LAB" (plus CMYKcm_c, CMYKcm_m). The values written are
// those of the swatches as given (measure them first).
std::string formatCgatsTi3(VirtualInkSet set, std::span<const SwatchLine> swatches);

}  // namespace vz
