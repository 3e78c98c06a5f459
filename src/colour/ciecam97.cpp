// The CIECAM97 model of the engine. This model departs from the published
// CIECAM97s in several places (linear adaptation through a sharpened cone matrix,
// the achromatic offset 3.05, the floored saturation denominator, the chroma
// formula and the flare term); the constants below are the engine's own.
#include "colour/ciecam97.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "colour/colour_assertion.h"

namespace vz {

namespace {

using M3 = double[3][3];

// Sharpened cone matrix and its inverse.
constexpr M3 kM = {{0.8562, 0.3372, -0.1934}, {-0.8360, 1.8327, 0.0033}, {0.0357, -0.0469, 1.0112}};
// Used only on the way back: JabToXyz goes through kHInv first and kMInv last, the reverse of kM
// then kH in XyzToJab. A change to kM therefore needs new values in the other three matrices too.
constexpr M3 kMInv = {{0.987399914919927, -0.1768250198556842, 0.1894251049357572},
                      {0.4504351090445316, 0.4649328977527109, 0.0846319932027575},
                      {-0.0139683251072516, 0.027806572501434, 0.9861617526058175}};
// Hunt-Pointer-Estevez matrix times the inverse cone matrix, and its inverse.
constexpr M3 kH = {{0.6962394300923847, 0.2492311682812913, 0.0545394016263241},
                   {0.3054822636273227, 0.5921282520433844, 0.1023894843292929},
                   {-0.0139683251072516, 0.027806572501434, 0.9861617526058175}};
constexpr M3 kHInv = {{1.7605948990728097, -0.7400833814121892, -0.0205291236096116},
                      {-0.9170843265341294, 2.0826033118941054, -0.1655098145167107},
                      {0.0507964678367941, -0.0692054676442407, 1.0184084918427683}};

// Equals 2 + 1 + 1/20, the weighted sum of the three compressed responses of black, each of which
// is 1. Subtracting it gives black an achromatic response of zero.
constexpr double kAchromaticOffset = 3.05;
constexpr double kSatConst = 3846.1538461538461537;  // 50 * 100 * 10/13
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

inline void apply(const M3& m, const double in[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
}

// Post-adaptation compression with its signed branch for negative responses.
inline double compress(double fl, double x) {
    // Runs from 1 at x = 0 towards 41. The other branch mirrors it about 1 towards -39, because
    // pow of a negative base with this exponent would be NaN.
    if (x >= 0) {
        const double t = std::pow(fl * x, 0.73);
        return (41.0 * t + 2.0) / (t + 2.0);
    }
    const double t = std::pow(-fl * x, 0.73);
    return (2.0 - 39.0 * t) / (t + 2.0);
}

// Solves compress for x, with 1.0 as the dividing point since compress(0) = 1. The divisors vanish
// at 41 and -39, so the argument must lie strictly between them; JabToXyz clips to -38..40 for
// this.
inline double expand(double fl, double xa) {
    if (xa >= 1.0) return std::pow((2.0 * xa - 2.0) / (41.0 - xa), 1.0 / 0.73) / fl;
    return -std::pow((2.0 - 2.0 * xa) / (xa + 39.0), 1.0 / 0.73) / fl;
}

inline double clip(double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); }

// Hue in degrees moved into 0..360.
inline double hueDegrees(double b, double a) {
    double h = std::atan2(b, a) * kRadToDeg;
    if (h < 0) h += 360.0;
    return h;
}

bool allFinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

// Finds the segment that holds h and interpolates in it. For h = 45 the segment is 20.14 to 90,
// giving 0.8 - 0.1 * 24.86 / 69.86 = 0.764.
double HueEccentricity(double h) {
    static constexpr double kHue[] = {0.0, 20.14, 90.0, 164.25, 237.53, 360.0};
    static constexpr double kE[] = {0.8565, 0.8, 0.7, 1.0, 1.2, 0.8565};
    // A hue beyond 360, or one that is not a number, stays in the last segment
    // instead of running off the table.
    int i = 0;
    while (i < 4 && !(h <= kHue[i + 1])) ++i;
    return kE[i] + (kE[i + 1] - kE[i]) * (h - kHue[i]) / (kHue[i + 1] - kHue[i]);
}

// The steps build on each other: flare constants, adaptation of the white, then the white's own
// achromatic response, against which XyzToJab measures each sample. The work is done in a local
// record that is copied out only after the last check.
void InitModel(CiecamModel& out, int32_t surround, const Xyz& white, const Xyz& flareWhite, double flare,
               double la, double yb) {
    if (!allFinite({white.x, white.y, white.z, flareWhite.x, flareWhite.y, flareWhite.z, flare, la, yb}))
        throw ColourAssertion("viewing condition is not a number");
    if (white.y <= 0) throw ColourAssertion("white without luminance");
    if (la < 0) throw ColourAssertion("negative adapting luminance");
    if (flare != 0 && flareWhite.y <= 0) throw ColourAssertion("flare white without luminance");

    CiecamModel m;
    m.surround = surround;
    m.xw = white.x, m.yw = white.y, m.zw = white.z;
    // The floor keeps n above zero, so that 1 / n in nbb stays finite.
    m.yb = yb < 0.005 ? 0.005 : yb;
    m.la = la;
    m.flare = flare;
    m.xf = flareWhite.x, m.yf = flareWhite.y, m.zf = flareWhite.z;
    switch (surround) {
        case kSurroundDark: m.c = 0.525, m.nc = 0.8, m.f = 0.9; break;
        case kSurroundDim: m.c = 0.59, m.nc = 0.95, m.f = 0.9; break;
        case kSurroundCutSheet: m.c = 0.41, m.nc = 0.8, m.f = 0.9; break;
        default: m.c = 0.69, m.nc = 1.0, m.f = 1.0; break;
    }

    // Without flare the flare white plays no part (it may then be anything).
    const double k = flare == 0 ? 0.0 : flare * m.yw / m.yf;
    // This reduces to 1 / (1 + flare): 0.01 gives 0.990. The scaled sample plus the offset keeps a
    // white of Y = 1 at Y = 1, as 0.990 + 0.010, while black is lifted to 0.010.
    m.df = m.yw / (m.yw + k * m.yf);
    m.invDf = 1.0 / m.df;
    m.flareOffset[0] = k * m.xf * m.df;
    m.flareOffset[1] = k * m.yf * m.df;
    m.flareOffset[2] = k * m.zf * m.df;

    const double w[3] = {m.xw, m.yw, m.zw};
    double cone[3];
    apply(kM, w, cone);
    m.rw = cone[0], m.gw = cone[1], m.bw = cone[2];

    // No adaptation at la = 0, and nearly full adaptation in bright surroundings: with f = 1 and
    // la = 80 this is about 0.965.
    m.d = m.f - m.f / (1.0 + 2.0 * std::pow(la, 0.25) + la * la / 300.0);
    double adapted[3];
    for (int i = 0; i < 3; ++i) {
        // Multiplied by the white's own cone response this gives d + (1 - d) * cone, so full
        // adaptation would bring each channel of the white to 1. A zero cone response gives a
        // non-finite factor, which the final check refuses.
        m.adapt[i] = m.d / cone[i] + 1.0 - m.d;
        m.invAdapt[i] = 1.0 / m.adapt[i];
        adapted[i] = cone[i] * m.adapt[i];
    }
    m.rcw = adapted[0], m.gcw = adapted[1], m.bcw = adapted[2];

    double hpe[3];
    apply(kH, adapted, hpe);
    m.rpw = hpe[0], m.gpw = hpe[1], m.bpw = hpe[2];

    // For yb = 0.2 and yw = 1, n is 0.2, z is 1.447 and, with the average surround, cz is 0.9986.
    m.n = m.yb / m.yw;
    m.chromaFactor = std::pow(1.64 - std::pow(0.29, m.n), 1.41);

    const double kl = 1.0 / (5.0 * la + 1.0);
    const double k4 = kl * kl * kl * kl;
    m.fl = 0.2 * k4 * (5.0 * la) + 0.1 * (1.0 - k4) * (1.0 - k4) * std::pow(5.0 * la, 1.0 / 3.0);

    m.nbb = m.ncb = 0.725 * std::pow(1.0 / m.n, 0.2);
    m.z = 1.0 + std::sqrt(m.n);

    double post[3];
    for (int i = 0; i < 3; ++i) {
        // The same curve as compress but without its negative branch: a negative response of the
        // white turns into NaN here, carries into aw and is refused below.
        const double t = std::pow(m.fl * hpe[i], 0.73);
        post[i] = 40.0 * t / (t + 2.0) + 1.0;
    }
    m.rpaw = post[0], m.gpaw = post[1], m.bpaw = post[2];
    m.aw = (2.0 * post[0] + post[1] + post[2] / 20.0 - kAchromaticOffset) * m.nbb;

    m.cz = m.c * m.z;
    m.invCz = 1.0 / m.cz;
    m.chromaExp = 0.945 * m.n;
    m.satScale = kSatConst * m.nc * m.ncb;

    // The finite test has to stand beside the comparisons because NaN passes each of them. An la
    // of 0 gets through the entry checks but ends here, since it makes fl zero.
    if (!allFinite({m.df, m.invDf, m.adapt[0], m.adapt[1], m.adapt[2], m.invAdapt[0], m.invAdapt[1],
                    m.invAdapt[2], m.fl, m.aw}) ||
        m.df <= 0 || m.fl <= 0 || m.aw <= 0 || m.adapt[0] == 0 || m.adapt[1] == 0 || m.adapt[2] == 0)
        throw ColourAssertion("viewing condition gives no model");
    out = m;
}

// Adds flare, adapts the cone responses, compresses them in the second cone space, and derives
// lightness and chroma from the result. Without flare, or with a flare white equal to the adopted
// white, the white itself gives q = 1 and so J = 100.
Jab XyzToJab(const CiecamModel& m, const Xyz& xyz) {
    const double xp[3] = {m.df * xyz.x + m.flareOffset[0], m.df * xyz.y + m.flareOffset[1],
                          m.df * xyz.z + m.flareOffset[2]};
    double cone[3];
    apply(kM, xp, cone);
    for (int i = 0; i < 3; ++i) cone[i] *= m.adapt[i];
    double hpe[3];
    apply(kH, cone, hpe);
    const double ra = compress(m.fl, hpe[0]);
    const double ga = compress(m.fl, hpe[1]);
    const double ba = compress(m.fl, hpe[2]);

    const double a = ra - 12.0 * ga / 11.0 + ba / 11.0;
    const double b = (ra + ga - 2.0 * ba) / 9.0;

    // J = 100 q^(cz) and |J/100|^(0.945 n) = |q|^(cz 0.945 n) share one logarithm.
    const double q = (2.0 * ra + ga + ba / 20.0 - kAchromaticOffset) * m.nbb / m.aw;
    // At q = 0 the logarithm is minus infinity and both exponentials become 0, which is the wanted
    // result. The sign of q is put back on J afterwards.
    const double logQ = std::log(std::fabs(q));
    const double jMag = 100.0 * std::exp(m.cz * logQ);
    const double j = q >= 0 ? jMag : -jMag;
    const double jChroma = std::exp(m.cz * m.chromaExp * logQ);

    double den = ra + ga + 1.05 * ba;
    // Black gives 1 + 1 + 1.05 = 3.05, so real colours are not divided by less than that. JabToXyz
    // has to undo this floor separately.
    if (den < kAchromaticOffset && xp[0] >= 0 && xp[1] >= 0 && xp[2] >= 0) den = kAchromaticOffset;
    // With negative signals the denominator can reach zero or below, where the
    // saturation power has no value; the floor stands in there as well.
    if (!(den > 0)) den = kAchromaticOffset;

    const double r = std::sqrt(a * a + b * b);
    // A neutral has no hue, and the return below divides by r.
    if (r <= 1e-10) return {j, 0.0, 0.0};
    const double e = HueEccentricity(hueDegrees(b, a));
    const double s = std::pow(m.satScale * e * r / den, 0.973);
    const double chroma = 0.7487 * s * jChroma * m.chromaFactor;
    // a / r and b / r are the cosine and sine of the hue, so no trigonometric call is needed.
    return {j, a * chroma / r, b * chroma / r};
}

// Recovers the saturation from chroma and lightness, solves for a and b, rebuilds the three
// compressed responses and then undoes each forward step in reverse order.
Xyz JabToXyz(const CiecamModel& m, const Jab& jab) {
    double j = jab.j / 100.0;
    // Keeps the logarithm finite; a J below 0.01, negative ones included, is converted as 0.01.
    if (j < 1e-4) j = 1e-4;
    const double ac = jab.ac, bc = jab.bc;
    const double rc = std::sqrt(ac * ac + bc * bc);
    const double h = hueDegrees(bc, ac);
    const double e = HueEccentricity(h);

    const double logJ = std::log(j);
    const double achromatic = m.aw * std::exp(logJ * m.invCz);
    double bigE = 0.7487 * std::exp(logJ * m.chromaExp) * m.chromaFactor;
    if (bigE < 1e-6) bigE = 1e-6;
    // This is the forward saturation before its 0.973 power, that is k1 * r / den.
    const double s = std::pow(rc / bigE, 1.0 / 0.973);

    const double k1 = e * m.satScale;
    // The sum 2 ra + ga + ba / 20 of the forward direction.
    const double ab = achromatic / m.nbb + kAchromaticOffset;

    // Written in these terms the forward denominator is ab - 11/23 a - 108/23 b. Putting that into
    // s * den = k1 * r leaves one linear equation once the ratio t of the two components is known.
    // Dividing by the larger component keeps t within -1..1, and exact neutrals must stay out
    // because t would be 0 / 0.
    double a, b;
    if (std::fabs(ac) < 1e-10 && std::fabs(bc) < 1e-10) {
        a = ac, b = bc;
    } else if (std::fabs(ac) > std::fabs(bc)) {
        // r is a positive length, so the sign of the solved component has to come from the hue.
        const double sign = (h <= 90.0 || h > 270.0) ? 1.0 : -1.0;
        const double t = bc / ac;
        a = s * ab / (std::sqrt(t * t + 1.0) * sign * k1 + (108.0 / 23.0 * t + 11.0 / 23.0) * s);
        b = a * t;
    } else {
        const double sign = h <= 180.0 ? 1.0 : -1.0;
        const double t = ac / bc;
        b = s * ab / (std::sqrt(t * t + 1.0) * sign * k1 + (11.0 / 23.0 * t + 108.0 / 23.0) * s);
        a = b * t;
    }

    // The saturation that this a and b would have over the floored denominator. If s is larger,
    // the true denominator was below 3.05 and the forward step used the floor, so a and b are
    // scaled until they give s with it.
    const double slim = std::sqrt(a * a + b * b) * k1 / kAchromaticOffset;
    if (s > slim && slim > 0) {
        a = a * s / slim;
        b = b * s / slim;
    }

    // The response shared by all three channels of a neutral, as ab is then 3.05 times it.
    const double k2 = ab * 20.0 / 61.0;
    const double ra = clip(k2 + (451.0 / 1403.0) * a + (288.0 / 1403.0) * b, -38.0, 40.0);
    const double ga = clip(k2 - (891.0 / 1403.0) * a - (261.0 / 1403.0) * b, -38.0, 40.0);
    const double ba = clip(k2 - (220.0 / 1403.0) * a - (6300.0 / 1403.0) * b, -38.0, 40.0);

    const double hpe[3] = {expand(m.fl, ra), expand(m.fl, ga), expand(m.fl, ba)};
    double cone[3];
    apply(kHInv, hpe, cone);
    for (int i = 0; i < 3; ++i) cone[i] *= m.invAdapt[i];
    double xp[3];
    apply(kMInv, cone, xp);
    // A colour darker than the flare comes out negative here.
    return {(xp[0] - m.flareOffset[0]) * m.invDf, (xp[1] - m.flareOffset[1]) * m.invDf,
            (xp[2] - m.flareOffset[2]) * m.invDf};
}

}  // namespace vz
