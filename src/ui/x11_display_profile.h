// The display profile the X server holds: the _ICC_PROFILE property of the
// root window that colour-managed desktops set for the first screen.
#pragma once

#include "gma/display_profile.h"

namespace vz {

class X11DisplayProfile final : public DisplayProfileSource {
public:
    std::string name() const override { return "X server"; }
    // Nothing when Qt runs on another platform than X11 or the property is unset.
    std::optional<std::vector<uint8_t>> displayProfile() override;
};

}  // namespace vz
