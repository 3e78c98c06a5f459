#include "profiles/default_gamut_mapping.h"

namespace vz {

std::vector<GmaRecord> intentGamutMappings() {
    GmaRecord perceptual;
    perceptual.desc = "Perceptual";
    perceptual.intent = kIntentPerceptual;
    perceptual.method = 3;
    // Knee 0.9, a slight mid-tone lift, chroma as it is, white and black mapped.
    perceptual.global = {0.0, 0.9, 0.1, 0.5, 1.0, 1.0};
    for (GmaHueEntry& entry : perceptual.hues) entry.params[1] = 1.0;  // all the way to the printer's cusp

    GmaRecord saturation = perceptual;
    saturation.desc = "Saturation";
    saturation.intent = kIntentSaturation;
    saturation.global[1] = 0.8;
    saturation.global[3] = 0.55;

    GmaRecord relative;
    relative.desc = "Relative colorimetric";
    relative.intent = kIntentRelative;
    relative.method = 3;
    relative.global = {0.0, 1.0, 0.0, 0.5, 1.0, 0.0};

    GmaRecord absolute = relative;
    absolute.desc = "Absolute colorimetric";
    absolute.intent = kIntentAbsolute;
    absolute.global[4] = 0.0;
    return {perceptual, saturation, relative, absolute};
}

}  // namespace vz
