// The driver's settings block: 2240 bytes exchanged with the host, stored in the
// user's settings and edited by the dialogs. The bytes are the truth (a host hands
// back exactly what it stored); the accessors read and write single fields.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "colour/black_generation_settings.h"
#include "colour/gma_record.h"
#include "output/engine_codes.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

namespace driver_state_layout {
inline constexpr int kSize = 0;
inline constexpr int kSignature = 4, kSignatureField = 21;
inline constexpr int kRollMedia = 25;
inline constexpr int kNarrowCarriage = 26;
inline constexpr int kProfileName = 27, kProfileNameField = 256;
inline constexpr int kBlackGeneration = 288;
inline constexpr int kGma = 328;
inline constexpr int kGmaDisabled = kGma + 1544;
inline constexpr int kScreenMode = 1880;
inline constexpr int kNoiseLevel = 1884;
inline constexpr int kScreenAngles = 1888;
inline constexpr int kResolutionX = 1952;
inline constexpr int kResolutionY = 1956;
inline constexpr int kInkSet = 1960;
inline constexpr int kDotStyle = 1964;
inline constexpr int kPasses = 1968;
inline constexpr int kPrinterIndex = 1972;
inline constexpr int kOutputFile = 1976, kOutputFileField = 256;
inline constexpr int kMediaWidth = 2232;
inline constexpr int kMediaLength = 2236;
inline constexpr int kBlockSize = 2240;

static_assert(kSignature + kSignatureField == kRollMedia);
static_assert(kProfileName + kProfileNameField + 5 == kBlackGeneration);
static_assert(kBlackGeneration + BlackGenerationSettings::kSize == kGma);
static_assert(kGma + GmaRecord::kSize == kScreenMode);
static_assert(kGmaDisabled == 1872);
static_assert(kScreenAngles + 8 * 8 == kResolutionX);
static_assert(kOutputFile + kOutputFileField == kMediaWidth);
static_assert(kMediaLength + 4 == kBlockSize);
// The public header tells hosts the same places.
static_assert(kProfileName == VZ_DS_PROFILE_NAME && kScreenMode == VZ_DS_SCREEN_MODE &&
              kNoiseLevel == VZ_DS_NOISE_LEVEL && kResolutionX == VZ_DS_RESOLUTION_X &&
              kResolutionY == VZ_DS_RESOLUTION_Y && kInkSet == VZ_DS_INK_SET && kDotStyle == VZ_DS_DOT_STYLE &&
              kPasses == VZ_DS_PASSES && kPrinterIndex == VZ_DS_PRINTER_INDEX && kOutputFile == VZ_DS_OUTPUT_FILE &&
              kBlockSize == VZ_DRIVER_STATE_SIZE);
}  // namespace driver_state_layout

inline constexpr std::string_view kDriverSignature = "Vezezu_DO";

class DriverState {
public:
    static constexpr int kBlockSize = driver_state_layout::kBlockSize;
    using Bytes = std::array<uint8_t, kBlockSize>;

    DriverState() { bytes_.fill(0); }  // zero-filled, as at library load

    const Bytes& bytes() const { return bytes_; }
    Bytes& bytes() { return bytes_; }

    int32_t size() const;
    std::string signature() const;
    // True when the signature field holds "Vezezu_DO" (length byte and nine characters).
    bool hasDriverSignature() const;
    bool rollMedia() const;
    void setRollMedia(bool v);
    bool narrowCarriage() const;
    void setNarrowCarriage(bool v);
    std::string profileName() const;
    void setProfileName(std::string_view name);
    BlackGenerationSettings blackGeneration() const;
    void setBlackGeneration(const BlackGenerationSettings& s);
    GmaRecord gma() const;
    void setGma(const GmaRecord& r);
    int32_t screenMode() const;
    void setScreenMode(int32_t v);
    int32_t noiseLevel() const;
    void setNoiseLevel(int32_t v);
    std::array<double, 8> screenAngles() const;
    void setScreenAngles(const std::array<double, 8>& angles);
    int32_t resolutionX() const;
    void setResolutionX(int32_t v);
    int32_t resolutionY() const;
    void setResolutionY(int32_t v);
    int32_t inkSet() const;
    void setInkSet(int32_t v);
    int32_t dotStyle() const;
    void setDotStyle(int32_t v);
    int32_t passes() const;
    void setPasses(int32_t v);
    int32_t printerIndex() const;
    void setPrinterIndex(int32_t v);
    std::string outputFile() const;
    void setOutputFile(std::string_view path);
    float mediaWidth() const;
    void setMediaWidth(float mm);
    float mediaLength() const;
    void setMediaLength(float mm);

    // Size, signature, media, resolutions, ink set, dot style, passes, queue, output
    // file and media size: what the page form restores when its controls fail.
    void setDeviceDefaults();
    // All defaults: profile name cleared, the colour engine's black generation and
    // intent-0 gamut mapping copied in, screen mode 0, noise 5, then the device
    // defaults. The screen angles keep what they hold.
    void setDefaults(const BlackGenerationSettings& engineBlackGeneration, const GmaRecord& intentZeroGma);

    // The print-mode presets: "DRAFT" 540 x 360 with 2 passes, "HIRES" 720 x 720 with
    // 8, "CUSTOM" nothing, any other name 720 x 720 with 4; all but "CUSTOM" set dot
    // style 0.
    void applyPreset(std::string_view mode);

private:
    Bytes bytes_;
};

}  // namespace vz
