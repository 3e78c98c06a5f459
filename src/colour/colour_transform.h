// A prepared separation: what the colour engine holds for its loaded profile
// (colour models, gamut boundaries, ink curves, black blend tables), taken once
// together with the job's explicit choices (the mapping record of its intent,
// mapping on or off, the black generation, with or without the profile's device
// table). It never changes afterwards and shares nothing mutable with the engine,
// so a job separates through it while the engine serves other callers, and on
// several threads at once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "colour/black_generation_settings.h"
#include "colour/colour_conversions.h"
#include "colour/device_lut.h"
#include "colour/gamut_mapping.h"
#include "colour/gma_record.h"
#include "colour/ink_levels.h"
#include "colour/profile_tables.h"

namespace vz {

class ColourEngine;

struct SeparationOptions {
    GmaRecord gma;              // the mapping record of the job's rendering intent
    bool gamutMapping = true;   // off: colours reach the device table unmapped, whatever the record says
    bool deviceTable = true;    // off: the profile's device table is not read and conversions give no ink
    BlackGenerationSettings blackGeneration;
};

class ColourTransform {
public:
    // From the engine's loaded profile as it is now. With `deviceTable` the
    // profile's table is read; a table that does not load throws DeviceLutError
    // naming it (a profile without one converts to no ink, as the engine does).
    ColourTransform(const ColourEngine& engine, const SeparationOptions& options);

    // The same transform with gamut mapping switched on or off.
    ColourTransform withGamutMapping(bool on) const;

    // The engine's steps on the prepared data (see ColourEngine).
    InkLevels ConvertColour(int32_t c1, int32_t c2, int32_t c3, bool labInput) const;
    void GenerateBlack(InkLevels& inks) const;
    void LimitTotalInk(InkLevels& inks) const;
    void ApplyInkCurves(InkLevels& inks) const;

    const SeparationOptions& options() const { return options_; }
    bool hasDeviceTable() const { return deviceLut_ != nullptr; }
    const ColourModels& models() const { return models_; }
    // The digest of what the conversion was prepared from: the profile text and,
    // when read, the device table's bytes.
    uint64_t sourceDigest() const { return sourceDigest_; }

private:
    SeparationOptions options_;
    ColourModels models_;
    GamutMapper mapper_;
    InkCurves inkCurves_;
    std::optional<BlackBlendTables> blendTables_;
    std::shared_ptr<const DeviceLut> deviceLut_;
    uint64_t sourceDigest_ = 0;
};

}  // namespace vz
