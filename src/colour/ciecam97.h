// The engine's CIECAM97 appearance model: one record per viewing condition, the
// forward conversion XYZ -> (J, ac, bc) and its inverse.
#pragma once

#include <cstdint>

namespace vz {

// CIE XYZ relative to a white of Y = 1.
struct Xyz {
    double x = 0.0, y = 0.0, z = 0.0;
    bool operator==(const Xyz&) const = default;
};

// Lightness J (0..100) with the rectangular chroma ac = C cos h, bc = C sin h.
struct Jab {
    double j = 0.0, ac = 0.0, bc = 0.0;
    bool operator==(const Jab&) const = default;
};

// Surround codes of a viewing condition; every instance here is built average.
enum : int32_t { kSurroundDark = 1, kSurroundDim = 2, kSurroundAverage = 3, kSurroundCutSheet = 4 };

// One viewing condition. The leading fields are the record as the system keeps
// it; the trailing ones are per-condition constants precomputed by InitModel so
// that a conversion does only the per-sample steps.
struct CiecamModel {
    int32_t surround = kSurroundAverage;
    double xw = 0, yw = 0, zw = 0;  // adopted white
    double yb = 0;                  // relative background luminance, at least 0.005
    double la = 0;                  // adapting luminance, cd/m2
    double flare = 0;               // veiling flare as a fraction of the white
    double xf = 0, yf = 0, zf = 0;  // flare white
    double c = 0, nc = 0, f = 0;    // surround constants
    double df = 0, invDf = 0;       // flare scale and its inverse
    double flareOffset[3] = {0, 0, 0};
    double rw = 0, gw = 0, bw = 0;     // cone responses of the white
    double d = 0;                      // degree of adaptation
    double rcw = 0, gcw = 0, bcw = 0;  // adapted white
    double rpw = 0, gpw = 0, bpw = 0;  // white in Hunt-Pointer-Estevez space
    double n = 0;
    double chromaFactor = 0;  // (1.64 - 0.29^n)^1.41
    double fl = 0;
    double nbb = 0, ncb = 0;
    double z = 0;
    double rpaw = 0, gpaw = 0, bpaw = 0;  // post-adaptation white
    double aw = 0;                        // achromatic response of the white

    // Precomputed from the fields above.
    double adapt[3] = {0, 0, 0};     // D/Rw + 1 - D per channel
    double invAdapt[3] = {0, 0, 0};  // their inverses
    double cz = 0, invCz = 0;        // lightness exponent c*z and 1/(c*z)
    double chromaExp = 0;            // 0.945 n
    double satScale = 0;             // 50*100*(10/13) * Nc * Ncb, without e(h)
};

// Fills the record for one viewing condition. A condition that gives no usable
// model (non-finite input, a white without a positive luminance and positive
// cone responses, negative La, a flare that cancels the white) throws
// ColourAssertion and leaves the record unchanged.
void InitModel(CiecamModel& model, int32_t surround, const Xyz& white, const Xyz& flareWhite,
               double flare, double la, double yb);

Jab XyzToJab(const CiecamModel& model, const Xyz& xyz);
Xyz JabToXyz(const CiecamModel& model, const Jab& jab);

// Hue eccentricity e(h), h in degrees 0..360, piecewise linear.
double HueEccentricity(double hueDegrees);

}  // namespace vz
