// The colour engine: one loaded profile (its ink curves, black blend tables,
// device lookup table, gamut boundary, media white and black), the working gamut
// mapping and the black generation, and the operations every caller applies to a
// colour in the same order: ConvertColour, GenerateBlack, LimitTotalInk, invert,
// ApplyInkCurves. A job takes what it needs from the engine once, as an immutable
// ColourTransform with its own options, instead of reconfiguring the engine.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "colour/black_generation_settings.h"
#include "colour/colour_conversions.h"
#include "colour/device_lut.h"
#include "colour/gamut_mapping.h"
#include "colour/gma_record.h"
#include "colour/ink_levels.h"
#include "colour/profile_tables.h"
#include "colour/soft_proof_store.h"

namespace vz {

class ColourEngine {
public:
    // Engine start: colour models initialised with the default monitor, the input
    // RGB gamut built, no profile, the reset gamut mapping and the starting black
    // generation.
    explicit ColourEngine(std::filesystem::path hostFolder);

    // Loads a profile's colour data, replacing what was loaded. A bare name means
    // the "Profiles" folder beside the host; an empty path loads the defaults.
    // curveGamma != 0 replaces every ink curve by that power curve. Throws when the
    // profile's gamut boundary is broken; the engine then holds no profile.
    void LoadProfile(std::string_view path, bool withDeviceLut, double curveGamma);
    void FreeProfile();

    // The record every conversion and the soft proof map with; the soft proof is
    // re-mapped with it.
    void SetWorkingGma(const GmaRecord& record);
    // Fills `record` from the first GMA_0 .. GMA_20 section whose RI# is `intent`,
    // else from GMA_0, and re-maps the soft proof with the working record.
    void SelectGmaForIntent(GmaRecord& record, int32_t intent);

    // RGB (0..255) or L*a*b* (L 0..100, a and b -128..128) to the ink amounts K, C,
    // M, Y, Extra1, Extra2 (0 none .. 255 full; Extra3 and Extra4 none); all zero
    // without a device table.
    InkLevels ConvertColour(int32_t c1, int32_t c2, int32_t c3, bool labInput) const;
    // Moves part of K into C, M and Y by the black generation curve.
    void GenerateBlack(InkLevels& inks) const;
    // Scales C, M, Y, Extra1 and Extra2 into what the ink limit leaves beside K.
    void LimitTotalInk(InkLevels& inks) const;
    // Each ink's value becomes its curve's entry.
    void ApplyInkCurves(InkLevels& inks) const;
    void BlendBlackIntoCmy(int32_t& C, int32_t& M, int32_t& Y, int32_t& K) const;
    void ResetBlackGeneration() { blackGeneration_.reset(); }
    double BlackGenerationCurve(double x) const;

    BlackGenerationSettings& blackGeneration() { return blackGeneration_; }
    const BlackGenerationSettings& blackGeneration() const { return blackGeneration_; }
    const GmaRecord& workingGma() const { return mapper_.record; }

    bool profileLoaded() const { return loaded_; }
    const std::string& profilePath() const { return profilePath_; }
    bool hasDeviceLut() const { return deviceLut_.has_value(); }
    // The device table file of the loaded profile (whether loaded or not); empty
    // when the profile names none and none lies beside it.
    const std::string& deviceLutPath() const { return deviceLutPath_; }
    // The digest of the profile text last loaded.
    uint64_t profileDigest() const { return profileDigest_; }
    const InkCurves& inkCurves() const { return inkCurves_; }
    const BlackBlendTables* blendTables() const { return blendTables_ ? &*blendTables_ : nullptr; }

    // The soft proof of the job's picture (BuildSoftProof with the picture already
    // fitted, levels 0 meaning 500), its re-mapping and its renders.
    void BuildSoftProof(const VzBitmap& picture, int32_t levels) { softProof_.build(picture, levels, models_, mapper_); }
    void RemapSoftProof(bool useMapping) { softProof_.remap(useMapping, models_, mapper_); }
    Bitmap RenderSoftProofLab(const GmaRecord& record);
    Bitmap PictureToLab(const VzBitmap& picture) { return vz::PictureToLab(picture, models_); }
    void FreePreviewImage() { softProof_.clear(); }
    const SoftProofStore& softProof() const { return softProof_; }

    ColourModels& models() { return models_; }
    const ColourModels& models() const { return models_; }
    GamutMapper& mapper() { return mapper_; }
    const GamutMapper& mapper() const { return mapper_; }

private:
    std::filesystem::path hostFolder_;
    ColourModels models_;
    GamutMapper mapper_;
    BlackGenerationSettings blackGeneration_;
    bool loaded_ = false;
    std::string profilePath_;
    InkCurves inkCurves_;
    std::optional<BlackBlendTables> blendTables_;
    std::optional<DeviceLut> deviceLut_;
    std::string deviceLutPath_;
    uint64_t profileDigest_ = 0;
    SoftProofStore softProof_;
};

}  // namespace vz
