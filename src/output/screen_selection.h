// Choosing the job's threshold screens by screen mode: the ordered matrix, the
// built-in screens, a custom screen file or one file per plane from the data folder.
#pragma once

#include <cstdint>
#include <string>

#include "output/halftone_tables.h"

namespace vz {

struct ScreenSearch {
    std::string dataFolder;  // the "DataDir" folder setting, with a trailing '/'
    int32_t resolutionX = 720;
    int32_t resolutionY = 720;
};

// The first existing of <data>VEZEZU_SOL<X>x<Y>.dmx, <data>VEZEZU_SOL.dmx and
// <data>CustomScreen.dmx; the last when none exists.
std::string customScreenFileName(const ScreenSearch& search);
// The same for plane n: <data>VEZEZU_SOL<X>x<Y>_<n>.dmx, <data>VEZEZU_SOL_<n>.dmx,
// <data>MultiScreen_<n>.dmx.
std::string multiScreenFileName(const ScreenSearch& search, int plane);

// The screens of a job in `mode`: Diffusion and Ordered the ordered matrix;
// Clustered "FINEDITHER2"; Custom the custom screen file; Multi one screen file
// per plane (plane 0's also the common one); Keep the screens of the job before,
// `previous`; any other mode "FINEDITHER". A screen file that is missing,
// unreadable or not a screen file is replaced by "FINEDITHER1".
ScreenSet SelectScreens(ScreenMode mode, const ScreenSet& previous, const ScreenSearch& search);

}  // namespace vz
