// The gamut mapping every printed colour goes through: a lightness and chroma
// adjustment steered by the working record, then compression into the printer gamut.
#pragma once

#include "colour/gamut_boundary.h"
#include "colour/gma_record.h"
#include "colour/gma_section.h"
#include "platform/ini_file.h"

namespace vz {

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

    // The mapped source: every source cell through stage 1; Js from Jb.
    void RefreshMappedSource();

private:
    bool destinationRead_ = false;
};

}  // namespace vz
