#include "colour/colour_engine.h"

#include <algorithm>
#include <cmath>

#include "colour/gamut_boundary.h"
#include "colour/gamut_boundary_storage.h"
#include "colour/gma_section.h"
#include "colour/profile_paths.h"
#include "colour/separation_steps.h"
#include "platform/content_digest.h"
#include "platform/ini_file.h"

namespace vz {

namespace {

// The media white as measured (D50, the perfect white Y = 1); a white without
// a positive luminance is no white.
Xyz readMediaWhite(const IniFile& profile) {
    Xyz w{profile.readFloat("WhitePoint", "Xn", ColourModels::kDefaultMediaWhite.x),
          profile.readFloat("WhitePoint", "Yn", ColourModels::kDefaultMediaWhite.y),
          profile.readFloat("WhitePoint", "Zn", ColourModels::kDefaultMediaWhite.z)};
    if (!(w.y > 0) || !std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
        return ColourModels::kDefaultMediaWhite;
    return w;
}

Xyz normalised(const Xyz& w) { return {w.x / w.y, 1.0, w.z / w.y}; }

// A measured colour (D50) where the device table holds it: the table's
// L*a*b* values are the measured ones.
GamutPoint measuredToWorking(const ColourModels& models, const Xyz& measured) {
    Jab jab = models.LabToJab(XyzToLab(measured, ColourModels::kD50));
    if (!std::isfinite(jab.j) || !std::isfinite(jab.ac) || !std::isfinite(jab.bc)) return {};
    return {jab.j, jab.ac, jab.bc};
}

Xyz readMediaBlack(const IniFile& profile) {
    return {profile.readFloat("BlackPoint", "Xn", 0.0), profile.readFloat("BlackPoint", "Yn", 0.0),
            profile.readFloat("BlackPoint", "Zn", 0.0)};
}

}  // namespace

ColourEngine::ColourEngine(std::filesystem::path hostFolder) : hostFolder_(std::move(hostFolder)) {
    // The default monitor: sRGB primaries with gamma 2.2 at 80 cd/m2 and 1 % flare.
    const Xyz white{0.95, 1.0, 1.089};
    models_.SetMonitorModel({0.4124, 0.2126, 0.0193}, {0.3576, 0.7152, 0.1192}, {0.1805, 0.0722, 0.9505},
                            {2.2, 2.2, 2.2}, white, white, 80.0, 0.01);
    mapper_.BuildSourceBoundary([this](int r, int g, int b) {
        Jab jab = models_.RgbToJab(r, g, b);
        models_.CorrectBlackChroma(jab);
        return GamutPoint{jab.j, jab.ac, jab.bc};
    });
}

void ColourEngine::FreeProfile() {
    deviceLut_.reset();
    inkCurves_ = InkCurves();
    blendTables_.reset();
    deviceLutPath_.clear();
    profileDigest_ = 0;
    loaded_ = false;
}

void ColourEngine::LoadProfile(std::string_view path, bool withDeviceLut, double curveGamma) {
    deviceLut_.reset();
    std::string resolved = ResolveProfilePath(path, hostFolder_);
    if (resolved.size() > 255) resolved.resize(255);
    profilePath_ = resolved;
    try {
        // Read once: what is digested is what is loaded.
        const std::string text = readFileContent(resolved);
        IniFile profile = IniFile::fromText(text, resolved);
        // A damaged section is named with its profile, so the job's failure says
        // where to look.
        const auto inSection = [&](std::string_view section, const std::exception& e) {
            return "section [" + std::string(section) + "] of " + std::filesystem::path(resolved).filename().string() +
                   ": " + e.what();
        };
        try {
            mapper_.ReadDestination(profile);
        } catch (const GamutBoundaryError& e) {
            if (e.kind() == GamutBoundaryError::Kind::AssertionFailure) throw;
            throw GamutBoundaryError(GamutBoundaryError::Kind::Damaged, inSection(kBoundarySection, e));
        }
        // The L*a*b* model adopts the profile's media white at once, so a job's
        // colours never depend on whether a soft proof or the editor ran before;
        // the compiler builds the device table with the same white.
        const Xyz white = readMediaWhite(profile), black = readMediaBlack(profile);
        models_.setMediaWhite(normalised(white));
        models_.setMediaBlack(black);
        models_.ReinitModels();
        // Without a measured white the paper is taken as the perfect white.
        if (profile.sectionExists("WhitePoint")) {
            // The paper's colour at every lightness: what a grey that is
            // neutral against the paper measures.
            std::vector<GamutPoint> axis;
            for (int l = 0; l <= 100; ++l) {
                const double f = (l + 16.0) / 116.0, y = f * f * f;
                GamutPoint p = measuredToWorking(models_, {white.x * y, white.y * y, white.z * y});
                if (p.j > 0 && (axis.empty() || p.j > axis.back().j)) axis.push_back(p);
            }
            mapper_.SetPaper(measuredToWorking(models_, white), std::move(axis));
        } else {
            mapper_.SetPaper({100.0, 0.0, 0.0});  // the perfect white
        }
        try {
            mapper_.ReadGmaSection(mapper_.record, "GMA_0", profile);
        } catch (const GmaSectionError& e) {
            throw GmaSectionError(inSection("GMA_0", e));
        }
        ProfileValues values = valuesOf(profile);
        inkCurves_ = InkCurves::read(values, curveGamma);
        blendTables_ = BlackBlendTables::read(values);
        deviceLutPath_ = resolved.empty() ? std::string() : ProfileDeviceLutPath(profile, resolved);
        if (withDeviceLut && !deviceLutPath_.empty()) deviceLut_ = DeviceLut::load(deviceLutPath_);
        profileDigest_ = contentDigest(text);
    } catch (...) {
        // A broken profile leaves no profile, never half of one.
        FreeProfile();
        throw;
    }
    loaded_ = true;
}

void ColourEngine::SetWorkingGma(const GmaRecord& record) {
    mapper_.record = record;
    softProof_.remap(true, models_, mapper_);
}

Bitmap ColourEngine::RenderSoftProofLab(const GmaRecord& record) {
    if (softProof_.empty()) return Bitmap();
    SetWorkingGma(record);
    return softProof_.renderLab(models_);
}

void ColourEngine::SelectGmaForIntent(GmaRecord& record, int32_t intent) {
    IniFile profile = profilePath_.empty() ? IniFile::fromText("") : IniFile(profilePath_);
    std::string chosen = "GMA_0";
    for (int n = 0; n <= 20; ++n) {
        std::string section = "GMA_" + std::to_string(n);
        if (profile.sectionExists(section) && profile.readInteger(section, "RI#", -1) == intent) {
            chosen = section;
            break;
        }
    }
    mapper_.ReadGmaSection(record, chosen, profile);
    softProof_.remap(true, models_, mapper_);
}

InkLevels ColourEngine::ConvertColour(int32_t c1, int32_t c2, int32_t c3, bool labInput) const {
    return ConvertThroughDeviceLut(models_, mapper_, deviceLut_ ? &*deviceLut_ : nullptr, c1, c2, c3, labInput);
}

double ColourEngine::BlackGenerationCurve(double x) const { return vz::BlackGenerationCurve(blackGeneration_, x); }

void ColourEngine::GenerateBlack(InkLevels& inks) const { vz::GenerateBlack(blackGeneration_, blendTables(), inks); }

void ColourEngine::LimitTotalInk(InkLevels& inks) const { vz::LimitTotalInk(blackGeneration_, inks); }

void ColourEngine::ApplyInkCurves(InkLevels& inks) const { vz::ApplyInkCurves(inkCurves_, inks); }

void ColourEngine::BlendBlackIntoCmy(int32_t& C, int32_t& M, int32_t& Y, int32_t& K) const {
    vz::BlendBlackIntoCmy(blendTables(), C, M, Y, K);
}

}  // namespace vz
