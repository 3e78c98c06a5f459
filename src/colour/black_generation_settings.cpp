/*
 * Moves the settings between the struct and a fixed 40-byte record, field by field, so the stored
 * layout does not depend on struct padding. decode and encode share one set of offsets, which
 * keeps reading and writing in step.
 */
#include "colour/black_generation_settings.h"

#include "platform/byte_io.h"

namespace vz {

namespace {
constexpr int kBegin = 0, kSmoothing = 8, kTransitionEnd = 16, kEffect = 24, kInkLimit = 32, kMode = 36;
// Four 8-byte doubles fill bytes 0 to 31 and two 4-byte integers follow.
static_assert(kMode + 4 == BlackGenerationSettings::kSize);
}  // namespace

void BlackGenerationSettings::reset() {
    begin = 0.0;
    smoothing = 0.0;
    transitionEnd = 1.0;
    effect = 1.0;
    mode = 1;
}

BlackGenerationSettings BlackGenerationSettings::decode(const uint8_t* b) {
    BlackGenerationSettings s;
    s.begin = readF64(b + kBegin);
    s.smoothing = readF64(b + kSmoothing);
    s.transitionEnd = readF64(b + kTransitionEnd);
    s.effect = readF64(b + kEffect);
    s.inkLimit = readI32(b + kInkLimit);
    s.mode = readI32(b + kMode);
    return s;
}

void BlackGenerationSettings::encode(uint8_t* b) const {
    writeF64(b + kBegin, begin);
    writeF64(b + kSmoothing, smoothing);
    writeF64(b + kTransitionEnd, transitionEnd);
    writeF64(b + kEffect, effect);
    writeI32(b + kInkLimit, inkLimit);
    writeI32(b + kMode, mode);
}

}  // namespace vz
