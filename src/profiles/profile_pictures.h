// The small pictures shown beside a profile's description: its gamut, its ink
// curves as a tone graph, and the frame every profile picture is shown in.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/bitmap.h"

namespace vz {

class ColourEngine;

inline constexpr int32_t kProfilePictureSize = 150;

// The face colour of buttons, behind the tone graph; the window layer passes its
// palette's colour.
inline constexpr PixelColour kButtonFace{240, 240, 240};

// A 150 x 150 24-bit graph of the profile's ink curves (section "Curves", identity
// where the profile has none): a grey grid of tenths, then the green, orange,
// yellow, magenta, cyan and black curves, the identity line in silver on top and a
// black frame. Input runs bottom to top, output left to right.
Bitmap ProfileToneGraph(const std::filesystem::path& profilePath, PixelColour face = kButtonFace);

// The profile's gamut beside the monitor's (150 x 150): nothing for a missing
// profile; "NotFound.PrvBMP" from the profile's folder (or nothing) for a profile
// without a device lookup table. The profile is loaded into the engine for the
// drawing and released afterwards.
std::optional<Bitmap> ProfileGamutPreview(const std::filesystem::path& profilePath, ColourEngine& engine);

// A 150 x 150 24-bit copy of the top-left of `picture` (white where there is no
// picture or it is smaller) with pure white shown as `background`, in a black
// frame. Throws BitmapError for an inconsistent picture.
Bitmap FramePreview(PixelColour background, const VzBitmap* picture);

}  // namespace vz
