// Services for the fuzz targets that drive the plug-in: every question answered
// the safe way with nothing shown, and a clock that moves 10 ms a call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/user_interaction.h"

namespace vz::fuzz {

using QuietInteraction = SilentInteraction;

class StillClock final : public Clock {
public:
    uint32_t tickCount() override { return now_ += 10; }

private:
    uint32_t now_ = 1000;
};

}  // namespace vz::fuzz
