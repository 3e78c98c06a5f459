/*
 * Rejects settings the engine cannot run with by throwing at the first bad one: ink set, then
 * resolution, then the row widths.
 */
#include "output/engine_config.h"

#include <stdexcept>

namespace vz {

void EngineConfig::check() const {
    if (!isKnownInkSet(inkSet)) throw std::invalid_argument("ink set outside 0..5");
    if (resolutionX <= 0 || resolutionY <= 0) throw std::invalid_argument("resolution must be positive");
    if (printWidth < 1 || printWidth > (1 << 24) || sourceWidth < 1 || sourceWidth > (1 << 24))
        throw std::invalid_argument("row width outside 1..16777216 dots");
}

}  // namespace vz
