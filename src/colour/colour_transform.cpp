/*
 * Takes copies of the engine's loaded colour data at construction, then hands them to the same
 * free step functions the engine calls, with the job's own options in place of the engine's
 * settings.
 */
#include "colour/colour_transform.h"

#include "colour/colour_engine.h"
#include "colour/separation_steps.h"
#include "platform/content_digest.h"

namespace vz {

ColourTransform::ColourTransform(const ColourEngine& engine, const SeparationOptions& options)
    : options_(options), models_(engine.models()), mapper_(engine.mapper()), inkCurves_(engine.inkCurves()) {
    if (const BlackBlendTables* tables = engine.blendTables()) blendTables_ = *tables;
    mapper_.record = options.gma;
    // Overrides the flag that came with the job's record, so it has to follow the record's
    // assignment.
    mapper_.record.disabled = !options.gamutMapping;
    mapper_.PrepareForThreads();
    sourceDigest_ = engine.profileDigest();
    if (options.deviceTable && !engine.deviceLutPath().empty()) {
        // Read from the path, not taken from the engine, so it works even when the engine loaded
        // the profile without its table.
        deviceLut_ = std::make_shared<const DeviceLut>(DeviceLut::read(engine.deviceLutPath()));
        sourceDigest_ = contentDigest(deviceLut_->bytes(), sourceDigest_);
    }
}

// The copy shares the device table through its pointer and keeps the same source digest, so that
// digest does not tell mapped from unmapped.
ColourTransform ColourTransform::withGamutMapping(bool on) const {
    ColourTransform copy = *this;
    copy.options_.gamutMapping = on;
    copy.mapper_.record.disabled = !on;  // not part of what PrepareForThreads built
    return copy;
}

InkLevels ColourTransform::ConvertColour(int32_t c1, int32_t c2, int32_t c3, bool labInput) const {
    return ConvertThroughDeviceLut(models_, mapper_, deviceLut_.get(), c1, c2, c3, labInput);
}

void ColourTransform::GenerateBlack(InkLevels& inks) const {
    vz::GenerateBlack(options_.blackGeneration, blendTables_ ? &*blendTables_ : nullptr, inks);
}

void ColourTransform::LimitTotalInk(InkLevels& inks) const { vz::LimitTotalInk(options_.blackGeneration, inks); }

void ColourTransform::ApplyInkCurves(InkLevels& inks) const { vz::ApplyInkCurves(inkCurves_, inks); }

}  // namespace vz
