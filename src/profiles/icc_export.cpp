// ICC output profiles through LittleCMS.
#include "profiles/icc_export.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <type_traits>

namespace vz {

namespace {

// Samples the separator and its printer model into three 16-bit tables (device to PCS, PCS to
// device, gamut) and saves them as an ICC output profile. The model works in absolute colours and
// the PCS is relative to the paper, so the samplers convert at that border with toRelative() and
// toAbsolute(). They share one Cargo, which holds the paper white and, for the two PCS-side
// tables, the last solve. The paper white must therefore be known before any table is filled.
constexpr cmsCIEXYZ kD50{0.9642, 1.0, 0.8249};

// ICC orders the channels C, M, Y, K, then the extras; our planes are K C M Y ...
constexpr int kIccToPlane[6] = {1, 2, 3, 0, 4, 5};

struct ProfileDeleter {
    void operator()(cmsHPROFILE p) const { cmsCloseProfile(p); }
};
struct PipelineDeleter {
    void operator()(cmsPipeline* p) const { cmsPipelineFree(p); }
};
using Pipeline = std::unique_ptr<cmsPipeline, PipelineDeleter>;

// Absolute (the model's) and media-relative (the PCS) colours, by white scaling.
Lab toRelative(const Xyz& absolute, const cmsCIEXYZ& paper) {
    // The paper itself comes out as D50, thus L* 100 with a and b at 0; a colour with half the
    // paper's Y gets Y = 0.5.
    return modelXyzToLab({absolute.x * kD50.X / paper.X, absolute.y * kD50.Y / paper.Y, absolute.z * kD50.Z / paper.Z});
}
Lab toAbsolute(const Lab& relative, const cmsCIEXYZ& paper) {
    Xyz x = modelLabToXyz(relative);
    return modelXyzToLab({x.x * paper.X / kD50.X, x.y * paper.Y / kD50.Y, x.z * paper.Z / kD50.Z});
}

// State the samplers reach through LittleCMS's data pointer. The separator is borrowed and must
// outlive the sampling.
struct Cargo {
    const Separator* separator;
    cmsCIEXYZ paper;
    std::optional<ModelInks> last;  // the previous node's separation, where the next one starts
    // Means something only while last holds a value; separate() reads it under that condition.
    double lastDeltaE = 0.0;
};

// Nodes come in order, each next to the one before: a solve from its answer is
// quick, and a fresh one is tried only where that lands clearly farther than
// the node before (most of the grid lies out of reach, where every answer is far).
Separation separate(Cargo& c, const cmsCIELab& pcs) {
    const Lab wanted = toAbsolute({pcs.L, pcs.a, pcs.b}, c.paper);
    Separation s = c.last ? c.separator->solve(wanted, *c.last) : c.separator->solve(wanted);
    // After a node that missed by 5, a miss of 5.8 is accepted, but one of 7 is solved again from
    // scratch, and the closer of the two answers is kept.
    if (c.last && s.deltaE > c.lastDeltaE + 1.0) {
        Separation fresh = c.separator->solve(wanted);
        if (fresh.deltaE < s.deltaE) s = fresh;
    }
    c.last = s.inks;
    c.lastDeltaE = s.deltaE;
    return s;
}

// Turns 16-bit channels in ICC order into ink amounts of 0..1 by plane, then predicts the colour.
// It leaves the Cargo unchanged. Returning 1 tells LittleCMS to go on; 0 would stop the sampling.
int deviceToPcs(const cmsUInt16Number in[], cmsUInt16Number out[], void* data) {
    const Cargo& c = *static_cast<const Cargo*>(data);
    const PrinterModel& model = c.separator->model();
    ModelInks x{};
    for (int i = 0; i < model.inks(); ++i) x[std::size_t(kIccToPlane[i])] = in[i] / 65535.0;
    const Lab lab = toRelative(model.predictXyz(x), c.paper);
    // Keeps the colour within what the Lab encoding can hold.
    const cmsCIELab pcs{std::clamp(lab.l, 0.0, 100.0), std::clamp(lab.a, -128.0, 127.0), std::clamp(lab.b, -128.0, 127.0)};
    cmsFloat2LabEncoded(out, &pcs);
    return 1;
}

// The reverse way: the PCS colour is separated and the planes are put back in ICC order, so output
// channel 3 receives plane 0, black. Each call updates the Cargo for the next node.
int pcsToDevice(const cmsUInt16Number in[], cmsUInt16Number out[], void* data) {
    Cargo& c = *static_cast<Cargo*>(data);
    cmsCIELab pcs;
    cmsLabEncoded2Float(&pcs, in);
    const Separation s = separate(c, pcs);
    const int inks = c.separator->model().inks();
    for (int i = 0; i < inks; ++i)
        out[i] = cmsUInt16Number(std::lround(std::clamp(s.inks[std::size_t(kIccToPlane[i])], 0.0, 1.0) * 65535.0));
    return 1;
}

// Uses the separation only for its distance. A Delta E up to 1 counts as reachable and gives 0; 2
// gives 514, and from 255 on the value stays at 65535.
int pcsToGamut(const cmsUInt16Number in[], cmsUInt16Number out[], void* data) {
    Cargo& c = *static_cast<Cargo*>(data);
    cmsCIELab pcs;
    cmsLabEncoded2Float(&pcs, in);
    const Separation s = separate(c, pcs);
    // 0 within reach; more the farther out (1 Delta E 2000 a step of 1/255).
    out[0] = cmsUInt16Number(std::lround(std::clamp(s.deltaE > 1.0 ? s.deltaE * 257.0 : 0.0, 0.0, 65535.0)));
    return 1;
}

// Builds curves, table, curves; the curves are identities, so the table alone sets the result. The
// table is filled before it is inserted, and until then the pipeline doesn't own it, hence the
// explicit free when sampling fails.
Pipeline clutPipeline(cmsContext context, int inputs, int outputs, int grid, cmsSAMPLER16 sampler, Cargo& cargo) {
    Pipeline pipeline(cmsPipelineAlloc(context, cmsUInt32Number(inputs), cmsUInt32Number(outputs)));
    cmsStage* clut = pipeline ? cmsStageAllocCLut16bit(context, cmsUInt32Number(grid), cmsUInt32Number(inputs),
                                                       cmsUInt32Number(outputs), nullptr)
                              : nullptr;
    if (!clut) throw IccExportError("LittleCMS cannot hold the profile's tables");
    if (!cmsStageSampleCLut16bit(clut, sampler, &cargo, 0)) {
        cmsStageFree(clut);
        throw IccExportError("the profile's table could not be filled");
    }
    // The lutAtoB / lutBtoA forms of version 4 want curves around the table.
    if (!cmsPipelineInsertStage(pipeline.get(), cmsAT_END, cmsStageAllocToneCurves(context, cmsUInt32Number(inputs), nullptr)) ||
        !cmsPipelineInsertStage(pipeline.get(), cmsAT_END, clut) ||
        !cmsPipelineInsertStage(pipeline.get(), cmsAT_END, cmsStageAllocToneCurves(context, cmsUInt32Number(outputs), nullptr)))
        throw IccExportError("LittleCMS cannot build the profile's tables");
    return pipeline;
}

void writeText(cmsHPROFILE profile, cmsTagSignature tag, const std::string& text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    // cmsWriteTag stores its own copy, so the text object is freed on success and failure alike,
    // before the throw.
    const bool ok = mlu && cmsMLUsetASCII(mlu, "en", "US", text.c_str()) && cmsWriteTag(profile, tag, mlu);
    cmsMLUfree(mlu);
    if (!ok) throw IccExportError("the profile's text cannot be written");
}

}  // namespace

void writeIccOutputProfile(const Separator& separator, const std::filesystem::path& file, const std::string& description) {
    const PrinterModel& model = separator.model();
    const int inks = model.inks();
    // Other counts have no matching colour space below, and kIccToPlane has six entries.
    if (inks != 4 && inks != 6) throw IccExportError("an ICC output profile is written for four or six inks, not " + std::to_string(inks));
    std::unique_ptr<void, ProfileDeleter> profile(cmsCreateProfilePlaceholder(nullptr));
    if (!profile) throw IccExportError("LittleCMS cannot make a profile");
    cmsHPROFILE h = profile.get();
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, inks == 4 ? cmsSigCmykData : cmsSig6colorData);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);

    // The prediction without ink is the bare paper, the white that all relative colours refer to.
    const Xyz paper = model.predictXyz(ModelInks{});
    Cargo cargo{&separator, {paper.x, paper.y, paper.z}, std::nullopt, 0.0};
    writeText(h, cmsSigProfileDescriptionTag, description);
    writeText(h, cmsSigCopyrightTag, "No copyright, use freely");
    if (!cmsWriteTag(h, cmsSigMediaWhitePointTag, &cargo.paper)) throw IccExportError("the media white cannot be written");

    // The grid is coarser for six inks because nodes grow with the power of the inputs: 17^4 is
    // 83521 and 9^6 is 531441, but 17^6 would be over 24 million.
    Pipeline a2b = clutPipeline(nullptr, inks, 3, inks == 4 ? 17 : 9, deviceToPcs, cargo);
    Pipeline b2a = clutPipeline(nullptr, 3, inks, inks == 4 ? 33 : 17, pcsToDevice, cargo);
    // The gamut table starts again at the first corner of the grid, far from the last node of the
    // table before, so its first solve must not start from that answer.
    cargo.last.reset();
    Pipeline gamut = clutPipeline(nullptr, 3, 1, inks == 4 ? 17 : 9, pcsToGamut, cargo);
    // One table serves the three rendering intents, so they give the same colours; the same goes
    // for the reverse direction.
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag})
        if (!cmsWriteTag(h, tag, a2b.get())) throw IccExportError("the device to PCS table cannot be written");
    for (cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag})
        if (!cmsWriteTag(h, tag, b2a.get())) throw IccExportError("the PCS to device table cannot be written");
    if (!cmsWriteTag(h, cmsSigGamutTag, gamut.get())) throw IccExportError("the gamut table cannot be written");
    if (inks == 6) {
        // The names and solid colours of the six colorants.
        cmsNAMEDCOLORLIST* list = cmsAllocNamedColorList(nullptr, 6, 0, "", "");
        static const char* kNames[6] = {"Cyan", "Magenta", "Yellow", "Black", "Ink 5", "Ink 6"};
        // If the list could not be allocated the loop is skipped, and the check after it reports
        // the failure.
        for (int i = 0; i < 6 && list; ++i) {
            ModelInks x{};
            x[std::size_t(kIccToPlane[i])] = 1.0;
            const Lab lab = toRelative(model.predictXyz(x), cargo.paper);
            const cmsCIELab pcs{lab.l, lab.a, lab.b};
            cmsUInt16Number encoded[3];
            cmsFloat2LabEncoded(encoded, &pcs);
            cmsAppendNamedColor(list, kNames[i], encoded, nullptr);
        }
        const bool ok = list && cmsWriteTag(h, cmsSigColorantTableTag, list);
        cmsFreeNamedColorList(list);
        if (!ok) throw IccExportError("the colorant table cannot be written");
    }
    // The ID is a digest of the profile's contents, so it is computed after the last tag is
    // written.
    cmsMD5computeID(h);
    if (!cmsSaveProfileToFile(h, file.c_str())) throw IccExportError("cannot write " + file.string());
}

}  // namespace vz
