// The colour space a picture's numbers are in, and what the driver is handed:
// pictures with an ICC profile (their own, or one the user names) are converted
// by LittleCMS before the driver's profile, into the driver's RGB when their
// colours fit in it and into L*a*b* rows when they are wider; CMYK pictures are
// colour-managed the same way, or printed as the exact ink amounts they hold;
// untagged RGB and L*a*b* pictures go to the driver as they are.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/image_reader.h"
#include "vezezu_do/vezezu_do.h"

namespace riphost {

// What the user asked for: `profile` empty (the picture's own tag), "none" (the
// numbers as they are) or an ICC file; `rawInks` prints CMYK amounts exactly.
struct InputColourChoice {
    std::string profile;
    bool rawInks = false;
};

class InputColour {
public:
    // Throws ImageError (one line) for a profile that cannot be read or does not
    // fit the picture.
    InputColour(const ImageInfo& info, const InputColourChoice& choice);
    ~InputColour();
    InputColour(const InputColour&) = delete;
    InputColour& operator=(const InputColour&) = delete;

    // The driver's input mode for the converted rows: VZ_INPUT_RGB, VZ_INPUT_LAB
    // or VZ_INPUT_DIRECT_INKS.
    int32_t inputMode() const { return mode_; }
    // Bytes per pixel of the converted rows: 3, or 4 (C, M, Y, K) for exact inks.
    int outputChannels() const { return mode_ == VZ_INPUT_DIRECT_INKS ? 4 : 3; }
    // How the picture's colours are taken, for the job's summary.
    const std::string& description() const { return description_; }
    // One row of the picture's pixels into `out` (width * outputChannels() bytes).
    void convert(std::span<const uint8_t> in, std::span<uint8_t> out) const;
    // Whether convert() only copies: the picture's pixels are the driver's as they are.
    bool copiesOnly() const { return transform_ == nullptr; }

private:
    int32_t mode_ = VZ_INPUT_RGB;
    int width_ = 0;
    void* transform_ = nullptr;  // a LittleCMS transform, when the colours are converted
    std::string description_;
};

// The built-in press-like CMYK space (ISO 12647-2 coated paper primaries with dot
// gain) that CMYK pictures without a profile are taken in, as an ICC profile.
std::vector<uint8_t> pressCmykProfile();

}  // namespace riphost
