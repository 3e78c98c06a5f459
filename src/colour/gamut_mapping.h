// The gamut mapping every printed colour goes through: a lightness and chroma
// adjustment steered by the working record, then compression into the printer gamut.
//
// Method 3, this driver's perceptual mapping, replaces both stages:
//  1. lightness: the source range (black to white) onto the printer's, linear in
//     J with an optional mid-tone lift;
//  2. hue: the record's turn (Params[0], 50 degrees per unit), faded in with the
//     square of the colour's share of the source's chroma at its hue, so
//     in-gamut colours keep their hue and only the saturated ones turn;
//     lightness moves with the fourth power of that share from the source's
//     cusp lightness towards the printer's (Params[1] of the way), and where the
//     printer's cusp holds more chroma than the source's, chroma is carried out
//     towards it by the same share, so the primaries land on the printer's cusps;
//  3. chroma: along the line to the printer's cusp lightness at the output hue,
//     distances up to the knee of the printer's extent stay, the rest of the
//     source extent is compressed into what remains;
//  4. the neutral axis leans onto the paper's colour at each lightness, so
//     greys print neutral against the paper, and the chroma of the tints
//     within 10 J of the paper rolls off by up to a quarter towards it.
// Its parameters (the rest unused): Params[0] and Params[1] of the hue entries,
//   Global[1] knee, share of the printer's extent left as it is; 1 = no
//             compression (a colour out of reach then prints as the nearest
//             printable colour, which the device table holds)
//   Global[2] mid-tone lift: the lightness curve's exponent is 1 - 0.5 * Global[2]
//   Global[3] chroma scale 2 * Global[3] before the compression
//   Global[4] 1 maps the source white onto the paper (and the axis onto it), 0 not
//   Global[5] 1 maps the source black onto the printer's black, 0 not
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "colour/gamut_boundary.h"
#include "colour/gma_record.h"
#include "colour/gma_section.h"
#include "platform/ini_file.h"

namespace vz {

// The printer's cusp, the lightness J and chroma of its most colourful colour,
// every degree of working-space hue (entry n: the hues within half a degree
// of n). The profile
// compiler samples the printer model finely for it and stores it in the
// profile's section "Printer Cusps", keys "0" .. "359", each "J chroma"; a
// profile without it takes the cusps of its gamut boundary.
struct HueCusps {
    std::array<double, 360> j{}, c{};
};
inline constexpr const char* kHueCuspSection = "Printer Cusps";
// Collects the cusps from samples of a gamut's surface: each degree keeps its
// most colourful sample, degrees without one take the line between their
// neighbours; nullopt when no sample had a chroma of 1 or more.
class HueCuspSampler {
public:
    void add(double j, double ac, double bc);
    std::optional<HueCusps> result() const;

private:
    HueCusps cusps_;
    std::array<bool, 360> seen_{};
};
void WriteHueCusps(const HueCusps& cusps, IniFile& profile);
// nullopt when the section is missing or any of its 360 lines is not two
// finite numbers with a chroma above 0.
std::optional<HueCusps> ReadHueCusps(const IniFile& profile);

// Parameter k of the record's hue entries at hue h (radians), linear between
// consecutive entries taken as a closed cycle; 0 when the angles are out of order.
double HueParam(const GmaRecord& record, int k, double hue);

// The lightness contrast curve of Global[2] on x limited to 0..1.
double ContrastCurve(const GmaRecord& record, double x);

// The mapping's state: the working record, the three boundaries with their black
// lightnesses and the stage-1 switch. The colour engine owns one; tests build
// their own. Construction is engine start: all boundaries reset with radius 0.
class GamutMapper {
public:
    GamutMapper();

    GmaRecord record;           // the working record
    GamutBoundary destination;  // printer gamut, from the profile
    GamutBoundary source;       // input RGB gamut
    GamutBoundary mappedSource; // the source after stage 1, see RefreshMappedSource
    double jd = 50.0;           // destination black lightness
    double jb = 0.0;            // source black lightness
    double js = 0.0;            // mapped source black lightness
    bool stage1Enabled = false; // set by ReadGmaSection, switched by the editor
    // The paper in the working space (from the media white); its J is the
    // printer's white lightness.
    GamutPoint paper{100.0, 0.0, 0.0};

    // Builds the source boundary; Jb becomes the black of the conversion. Until
    // a destination has been read, Jd follows the radius-5 reset (45).
    void BuildSourceBoundary(const RgbToJabFunction& rgbToJab);
    // Reads the destination from the profile's GBD section and sets Jd. Throws
    // GamutBoundaryError (destination left as the radius-5 sphere, Jd 45).
    void ReadDestination(const IniFile& profile);

    // Reads a record from a profile section and enables stage 1 (also when the
    // read then fails on a bad GMA value).
    void ReadGmaSection(GmaRecord& target, std::string_view section, const IniFile& profile);

    // In place: stage 1, then stage 2 by the record's Method (1 "K Clip", else
    // the knee compression). A colour with a coordinate that is not finite is left
    // as it is; one farther than 10000 from (J 50, 0, 0) is first pulled in to that
    // distance along its direction. Allocates nothing.
    void MapColour(double& j, double& ac, double& bc) const;

    // Stage 1 on polar chroma C and hue alpha; nothing while stage 1 is off.
    void AdjustLightnessChroma(double& j, double& c, double alpha) const;
    void KneeCompression(double& j, double& ac, double& bc) const;
    void KClip(double& j, double& ac, double& bc) const;
    void PerceptualCompression(double& j, double& ac, double& bc) const;

    // Sets the paper and prepares what method 3 asks of the boundaries.
    // `neutralAxis`: the colours neutral against the paper (the paper's own
    // colour at every lightness, from dark to light) in the working space;
    // without it the axis leans onto the paper in proportion to lightness.
    void SetPaper(const GamutPoint& paperPoint, std::vector<GamutPoint> neutralAxis = {});

    // The mapped source: every source cell through stage 1; Js from Jb.
    void RefreshMappedSource();

    // Builds now what method 3 would build on first use for the working record,
    // so that mapping afterwards only reads: until the record changes, several
    // threads may map colours through this mapper at once.
    void PrepareForThreads() const { refreshToneSource(); }

private:
    void preparePerceptual();
    // Lightness of method 3's first step for the working record.
    double perceptualLightness(double j) const;
    // The white and black lightness method 3 maps the source's onto.
    double toneWhite() const;
    double toneBlack() const;
    struct Cusp {
        double j = 50.0, c = 0.0;
    };
    // Method 3's output hue, lightness moved towards the printer's cusp, and
    // the focal lightness of the compression.
    struct Turned {
        double beta = 0.0, j = 0.0, cuspJ = 50.0, share = 0.0, chromaScale = 1.0;
    };
    Turned perceptualTurn(double j, double c, double alpha) const;
    Cusp cuspAt(const std::array<Cusp, 360>& table, double hue) const;

    bool destinationRead_ = false;
    std::optional<HueCusps> printerCusps_;  // from the profile, see HueCusps
    std::vector<GamutPoint> neutralAxis_;   // see SetPaper
    // The chroma offset of the neutral against the paper at lightness j.
    std::array<double, 2> neutralOffset(double j) const;
    std::optional<HueCusps> sourceEdgeCusps_;  // along the saturated edges of the RGB cube
    std::vector<double> sourceCorners_;        // hues (degrees) of the source's primaries and secondaries
    void roundPrinterCorners();
    // Method 3: the source boundary with the full tone mapping (white onto the
    // paper, black onto the printer's black) and its chroma, and the cusps of
    // the source and destination every degree of hue.
    // Built when first needed for the record's tone, and again when it changes
    // (a mapper shared by threads is prepared first, see PrepareForThreads).
    mutable GamutBoundary toneSource_;
    using ToneKey = std::array<double, 3 + 2 * 12>;
    mutable ToneKey toneKey_{};
    mutable double toneBlack_ = 0.0;
    void refreshToneSource() const;
    std::array<Cusp, 360> sourceCusps_{}, destinationCusps_{};
};

}  // namespace vz
