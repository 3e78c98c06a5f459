#include "host/input_colour.h"

#include <lcms2.h>
#include <lcms2_plugin.h>  // the matrix helpers

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace riphost {

namespace {

std::string& lastCmsError() {
    static std::string text;
    return text;
}

void onCmsError(cmsContext, cmsUInt32Number, const char* text) { lastCmsError() = text != nullptr ? text : ""; }

void installErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler(onCmsError); });
}

struct Profile {
    cmsHPROFILE handle = nullptr;
    explicit Profile(cmsHPROFILE h = nullptr) : handle(h) {}
    ~Profile() {
        if (handle != nullptr) cmsCloseProfile(handle);
    }
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
};

std::string profileName(cmsHPROFILE p) {
    char text[256] = {};
    cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text);
    return text[0] != 0 ? std::string(text) : std::string("unnamed");
}

std::vector<uint8_t> readProfileFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ImageError("cannot read the input profile " + file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// CIE L*a*b* (D50) to XYZ with the white Y = 1.
cmsCIEXYZ labXyz(double L, double a, double b) {
    cmsCIELab lab{L, a, b};
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    return xyz;
}

// Press-like CMYK: a Yule-Nielsen Neugebauer model over the eight C, M, Y overprints
// of ISO 12647-2 coated paper, with black as a filter over what lies beneath it
// and a little of the paper's light reflected from the surface (so solid black
// on top of the colours stays near L* 8, as on press), and mechanical dot gain.
struct PressModel {
    static constexpr double kSurface = 0.01, kYuleNielsen = 2.0, kGain = 0.4;
    std::array<std::array<double, 3>, 16> primaries{};  // Yule-Nielsen terms, index k*8 + y*4 + m*2 + c

    PressModel() {
        const double lab[8][3] = {{95, 0, -2},  {55, -37, -50}, {48, 74, -3}, {24, 22, -46},
                                  {89, -5, 93}, {50, -65, 27},  {47, 68, 48}, {23, 0, 0}};
        cmsCIEXYZ paper = labXyz(95, 0, -2), black = labXyz(16, 0, 0);
        const double p[3] = {paper.X, paper.Y, paper.Z}, k[3] = {black.X, black.Y, black.Z};
        for (int i = 0; i < 8; ++i) {
            cmsCIEXYZ q = labXyz(lab[i][0], lab[i][1], lab[i][2]);
            const double v[3] = {q.X, q.Y, q.Z};
            for (int s = 0; s < 3; ++s) {
                double filter = (k[s] - kSurface * p[s]) / ((1 - kSurface) * p[s]);
                double withBlack = kSurface * p[s] + (1 - kSurface) * v[s] * filter;
                primaries[std::size_t(i)][std::size_t(s)] = std::pow(v[s], 1 / kYuleNielsen);
                primaries[std::size_t(i + 8)][std::size_t(s)] = std::pow(withBlack, 1 / kYuleNielsen);
            }
        }
    }

    cmsCIEXYZ xyz(const double ink[4]) const {
        double a[4];
        for (int i = 0; i < 4; ++i) a[i] = ink[i] + kGain * ink[i] * (1 - ink[i]);
        double sum[3] = {0, 0, 0};
        for (int n = 0; n < 16; ++n) {
            double w = 1;
            for (int i = 0; i < 4; ++i) w *= (n >> i & 1) ? a[i] : 1 - a[i];
            for (int s = 0; s < 3; ++s) sum[s] += w * primaries[std::size_t(n)][std::size_t(s)];
        }
        return {std::pow(sum[0], kYuleNielsen), std::pow(sum[1], kYuleNielsen), std::pow(sum[2], kYuleNielsen)};
    }
};

// The table is relative to the paper, as the profile's colorimetric tables are:
// bare paper is the white, and the darkest ink (all four full) is L* 0, so that
// the driver prints the picture's black as the printer's (black point
// compensation, which LittleCMS cannot find for a table without its inverse).
int samplePress(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    const auto* model = static_cast<const PressModel*>(cargo);
    const double ink[4] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0};
    const double full[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    const cmsCIEXYZ xyz = model->xyz(ink), black = model->xyz(full), paper = model->xyz(none);
    const cmsCIEXYZ* white = cmsD50_XYZ();
    auto scale = [](double v, double dark, double light, double target) { return target * (v - dark) / (light - dark); };
    cmsCIEXYZ relative{scale(xyz.X, black.X, paper.X, white->X), scale(xyz.Y, black.Y, paper.Y, white->Y),
                       scale(xyz.Z, black.Z, paper.Z, white->Z)};
    cmsCIELab lab;
    cmsXYZ2Lab(white, &lab, &relative);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

cmsUInt32Number pixelFormat(const ImageInfo& info, cmsColorSpaceSignature space) {
    if (info.colours == ImageColours::Cmyk) return TYPE_CMYK_8;
    // A grey picture's rows carry the grey three times; a grey profile reads the first.
    if (space == cmsSigGrayData) return COLORSPACE_SH(PT_GRAY) | CHANNELS_SH(1) | BYTES_SH(1) | EXTRA_SH(2);
    return TYPE_RGB_8;
}

// The driver's RGB input space: BT.709 primaries and white with a pure 2.2 power
// law (its appearance model adds the display's flare itself).
cmsHPROFILE driverRgbProfile(double gamma) {
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = curve != nullptr ? cmsCreateRGBProfile(&white, &primaries, curves) : nullptr;
    if (curve != nullptr) cmsFreeToneCurve(curve);
    return p;
}

// True when every colour of an RGB or grey space lies inside the driver's RGB:
// its primaries and secondaries, in the driver's linear RGB, need no clipping.
bool fitsDriverRgb(cmsHPROFILE source, cmsColorSpaceSignature space) {
    if (space == cmsSigGrayData) return true;
    Profile xyz(cmsCreateXYZProfile()), linear(driverRgbProfile(1.0));
    if (xyz.handle == nullptr || linear.handle == nullptr) return false;
    // The driver's primaries in the connection space give the matrix to invert.
    cmsHTRANSFORM toXyz = cmsCreateTransform(linear.handle, TYPE_RGB_DBL, xyz.handle, TYPE_XYZ_DBL,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    cmsHTRANSFORM fromSource = cmsCreateTransform(source, TYPE_RGB_DBL, xyz.handle, TYPE_XYZ_DBL,
                                                  INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    bool fits = toXyz != nullptr && fromSource != nullptr;
    if (fits) {
        const double basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        cmsCIEXYZ column[3];
        cmsDoTransform(toXyz, basis, column, 3);
        cmsMAT3 m, inverse;
        cmsCIEXYZ* cols = column;
        m.v[0] = {{cols[0].X, cols[1].X, cols[2].X}};
        m.v[1] = {{cols[0].Y, cols[1].Y, cols[2].Y}};
        m.v[2] = {{cols[0].Z, cols[1].Z, cols[2].Z}};
        fits = _cmsMAT3inverse(&m, &inverse);
        const double corners[18] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 1, 0, 1};
        cmsCIEXYZ seen[6];
        cmsDoTransform(fromSource, corners, seen, 6);
        for (int i = 0; fits && i < 6; ++i) {
            const double v[3] = {seen[i].X, seen[i].Y, seen[i].Z};
            for (int c = 0; c < 3; ++c) {
                const double rgb = inverse.v[c].n[0] * v[0] + inverse.v[c].n[1] * v[1] + inverse.v[c].n[2] * v[2];
                if (!(rgb > -0.01 && rgb < 1.01)) fits = false;
            }
        }
    }
    if (toXyz != nullptr) cmsDeleteTransform(toXyz);
    if (fromSource != nullptr) cmsDeleteTransform(fromSource);
    return fits;
}

const char* spaceName(ImageColours c, bool grey) {
    return c == ImageColours::Cmyk ? "CMYK" : c == ImageColours::Lab ? "L*a*b*" : grey ? "grey" : "RGB";
}

}  // namespace

std::vector<uint8_t> pressCmykProfile() {
    installErrorHandler();
    lastCmsError().clear();
    static const PressModel model;
    Profile p(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(p.handle, 4.3);
    cmsSetDeviceClass(p.handle, cmsSigOutputClass);
    cmsSetColorSpace(p.handle, cmsSigCmykData);
    cmsSetPCS(p.handle, cmsSigLabData);
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    // An A to B table holds its grid between curve sets; here both are identities.
    bool ok = pipe != nullptr && clut != nullptr &&
              cmsStageSampleCLut16bit(clut, samplePress, const_cast<PressModel*>(&model), 0) &&
              cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr)) &&
              cmsPipelineInsertStage(pipe, cmsAT_END, clut);
    if (!ok && clut != nullptr) cmsStageFree(clut);
    ok = ok && cmsPipelineInsertStage(pipe, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    const double none[4] = {0, 0, 0, 0};
    cmsCIEXYZ paper = model.xyz(none);
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", "riphost press CMYK (coated paper)");
    ok = ok && cmsWriteTag(p.handle, cmsSigAToB0Tag, pipe) && cmsWriteTag(p.handle, cmsSigProfileDescriptionTag, text) &&
         cmsWriteTag(p.handle, cmsSigMediaWhitePointTag, &paper);
    cmsMLUfree(text);
    if (pipe != nullptr) cmsPipelineFree(pipe);
    cmsUInt32Number size = 0;
    if (!ok || !cmsSaveProfileToMem(p.handle, nullptr, &size))
        throw ImageError("cannot build the press CMYK profile" + (lastCmsError().empty() ? "" : " (" + lastCmsError() + ")"));
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(p.handle, bytes.data(), &size);
    return bytes;
}

InputColour::InputColour(const ImageInfo& info, const InputColourChoice& choice)
    : width_(info.width) {
    installErrorHandler();
    const bool cmyk = info.colours == ImageColours::Cmyk;
    if (choice.rawInks && !cmyk)
        throw ImageError(std::string("--raw-inks prints CMYK pictures; this one is ") + spaceName(info.colours, info.grey));
    if (info.colours == ImageColours::Lab) {
        if (!choice.profile.empty() && choice.profile != "none")
            throw ImageError("the picture is in CIE L*a*b*, which needs no --input-profile");
        mode_ = VZ_INPUT_LAB;
        description_ = "colours as L*a*b*";
        return;
    }
    if (choice.rawInks || (cmyk && choice.profile == "none")) {
        mode_ = VZ_INPUT_DIRECT_INKS;
        description_ = "exact ink amounts";
        return;
    }
    if (choice.profile == "none" || (!cmyk && choice.profile.empty() && info.iccProfile.empty())) {
        if (choice.profile.empty() && !info.iccProblem.empty())
            throw ImageError(info.iccProblem + "; give --input-profile FILE.icc or --input-profile none");
        mode_ = VZ_INPUT_RGB;
        description_ = choice.profile == "none" ? "RGB numbers as they are" : "untagged RGB";
        return;
    }

    std::vector<uint8_t> bytes;
    std::string origin;
    if (!choice.profile.empty()) {
        bytes = readProfileFile(choice.profile);
        origin = "input profile";
    } else if (!info.iccProfile.empty()) {
        bytes = info.iccProfile;
        origin = "embedded profile";
    } else if (!info.iccProblem.empty()) {
        throw ImageError(info.iccProblem + "; give --input-profile FILE.icc, --input-profile none or --raw-inks");
    } else {
        bytes = pressCmykProfile();
        origin = "CMYK without a profile, taken as";
    }
    lastCmsError().clear();
    Profile source(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
    const std::string where = choice.profile.empty() ? "the picture's ICC profile" : choice.profile;
    if (source.handle == nullptr)
        throw ImageError(where + " is not a readable ICC profile" + (lastCmsError().empty() ? "" : " (" + lastCmsError() + ")"));
    const cmsColorSpaceSignature space = cmsGetColorSpace(source.handle);
    const bool fits = cmyk ? space == cmsSigCmykData : space == cmsSigRgbData || (info.grey && space == cmsSigGrayData);
    if (!fits)
        throw ImageError(where + " does not describe a " + spaceName(info.colours, info.grey) + " picture" +
                         (choice.profile.empty() ? "; give --input-profile FILE.icc or --input-profile none" : ""));
    const cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC;
    if (!cmsIsIntentSupported(source.handle, intent, LCMS_USED_AS_INPUT) &&
        !cmsIsIntentSupported(source.handle, INTENT_PERCEPTUAL, LCMS_USED_AS_INPUT)) {
        const unsigned kind = cmsGetDeviceClass(source.handle);
        const char name[5] = {char(kind >> 24), char(kind >> 16), char(kind >> 8), char(kind), 0};
        throw ImageError(where + " cannot describe a picture's colours (a '" + name + "' profile)");
    }
    // Colours that fit in the driver's RGB input space go there, so a picture
    // tagged sRGB prints as the same picture untagged does.
    if (!cmyk && fitsDriverRgb(source.handle, space)) {
        Profile rgb(driverRgbProfile(2.2));
        transform_ = rgb.handle == nullptr ? nullptr
                                           : cmsCreateTransform(source.handle, pixelFormat(info, space), rgb.handle,
                                                                TYPE_RGB_8, intent, 0);
        if (transform_ == nullptr)
            throw ImageError(where + " cannot convert the picture's colours" +
                             (lastCmsError().empty() ? "" : " (" + lastCmsError() + ")"));
        mode_ = VZ_INPUT_RGB;
        description_ = origin + " \"" + profileName(source.handle) + "\" to the driver's RGB";
        return;
    }
    // Wider spaces go to L*a*b*: the picture keeps the colours the driver's RGB
    // would clip, and the driver's gamut mapping takes them to the printer's own.
    // The picture's black becomes L* 0 (black point compensation), which the
    // driver prints as the printer's black: a press CMYK black of L* 8 would
    // otherwise print a washed-out grey.
    Profile lab(cmsCreateLab4Profile(nullptr));
    transform_ = cmsCreateTransform(source.handle, pixelFormat(info, space), lab.handle, TYPE_Lab_8, intent,
                                    cmsFLAGS_BLACKPOINTCOMPENSATION);
    if (transform_ == nullptr)
        throw ImageError(where + " cannot convert the picture's colours" +
                         (lastCmsError().empty() ? "" : " (" + lastCmsError() + ")"));
    mode_ = VZ_INPUT_LAB;
    description_ = origin + " \"" + profileName(source.handle) + "\" to L*a*b*";
}

InputColour::~InputColour() {
    if (transform_ != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

void InputColour::convert(std::span<const uint8_t> in, std::span<uint8_t> out) const {
    if (transform_ != nullptr) {
        cmsDoTransform(static_cast<cmsHTRANSFORM>(transform_), in.data(), out.data(), cmsUInt32Number(width_));
        return;
    }
    if (out.data() != in.data()) std::memcpy(out.data(), in.data(), std::min(in.size(), out.size()));
}

}  // namespace riphost
