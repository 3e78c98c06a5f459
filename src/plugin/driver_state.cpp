/*
 * Gives typed access to the settings held in one fixed byte block. Getters decode from a field's
 * offset and setters encode straight into it, with no decoded copy beside the block, so a change
 * is visible to the next read at once. Numeric setters store what they are given without a range
 * check, which leaves validation to callers. setDefaults fills the colour and screening fields and
 * then relies on setDeviceDefaults for the rest.
 */
#include "plugin/driver_state.h"

#include <cstring>

#include "platform/byte_io.h"
#include "platform/short_string.h"

namespace vz {

using namespace driver_state_layout;

// This is the size recorded inside the block, not a measured one; setDeviceDefaults writes
// kBlockSize there.
int32_t DriverState::size() const { return readI32(&bytes_[kSize]); }
std::string DriverState::signature() const { return readShortString(&bytes_[kSignature], kSignatureField); }

// The field starts with a length byte followed by the characters, so both must match; a longer
// text that merely begins with the signature fails.
bool DriverState::hasDriverSignature() const {
    return bytes_[kSignature] == kDriverSignature.size() &&
           std::memcmp(&bytes_[kSignature + 1], kDriverSignature.data(), kDriverSignature.size()) == 0;
}

// Any nonzero byte reads as true, while the setter stores exactly 1 or 0.
bool DriverState::rollMedia() const { return bytes_[kRollMedia] != 0; }
void DriverState::setRollMedia(bool v) { bytes_[kRollMedia] = v ? 1 : 0; }
bool DriverState::narrowCarriage() const { return bytes_[kNarrowCarriage] != 0; }
void DriverState::setNarrowCarriage(bool v) { bytes_[kNarrowCarriage] = v ? 1 : 0; }

std::string DriverState::profileName() const { return readShortString(&bytes_[kProfileName], kProfileNameField); }
void DriverState::setProfileName(std::string_view name) {
    writeShortString(&bytes_[kProfileName], kProfileNameField, name);
}

// The result is a decoded copy, so edits to it count only once passed to setBlackGeneration.
BlackGenerationSettings DriverState::blackGeneration() const {
    return BlackGenerationSettings::decode(&bytes_[kBlackGeneration]);
}
void DriverState::setBlackGeneration(const BlackGenerationSettings& s) { s.encode(&bytes_[kBlackGeneration]); }

GmaRecord DriverState::gma() const { return GmaRecord::decode(&bytes_[kGma]); }
void DriverState::setGma(const GmaRecord& r) { r.encode(&bytes_[kGma]); }

int32_t DriverState::screenMode() const { return readI32(&bytes_[kScreenMode]); }
void DriverState::setScreenMode(int32_t v) { writeI32(&bytes_[kScreenMode], v); }
int32_t DriverState::noiseLevel() const { return readI32(&bytes_[kNoiseLevel]); }
void DriverState::setNoiseLevel(int32_t v) { writeI32(&bytes_[kNoiseLevel], v); }

// Eight doubles lie back to back, 8 bytes each: angle 3 starts 24 bytes after kScreenAngles.
std::array<double, 8> DriverState::screenAngles() const {
    std::array<double, 8> a;
    for (int i = 0; i < 8; ++i) a[i] = readF64(&bytes_[kScreenAngles + 8 * i]);
    return a;
}
void DriverState::setScreenAngles(const std::array<double, 8>& angles) {
    for (int i = 0; i < 8; ++i) writeF64(&bytes_[kScreenAngles + 8 * i], angles[i]);
}

int32_t DriverState::resolutionX() const { return readI32(&bytes_[kResolutionX]); }
void DriverState::setResolutionX(int32_t v) { writeI32(&bytes_[kResolutionX], v); }
int32_t DriverState::resolutionY() const { return readI32(&bytes_[kResolutionY]); }
void DriverState::setResolutionY(int32_t v) { writeI32(&bytes_[kResolutionY], v); }
int32_t DriverState::inkSet() const { return readI32(&bytes_[kInkSet]); }
void DriverState::setInkSet(int32_t v) { writeI32(&bytes_[kInkSet], v); }
int32_t DriverState::dotStyle() const { return readI32(&bytes_[kDotStyle]); }
void DriverState::setDotStyle(int32_t v) { writeI32(&bytes_[kDotStyle], v); }
int32_t DriverState::passes() const { return readI32(&bytes_[kPasses]); }
void DriverState::setPasses(int32_t v) { writeI32(&bytes_[kPasses], v); }
int32_t DriverState::printerIndex() const { return readI32(&bytes_[kPrinterIndex]); }
void DriverState::setPrinterIndex(int32_t v) { writeI32(&bytes_[kPrinterIndex], v); }

std::string DriverState::outputFile() const { return readShortString(&bytes_[kOutputFile], kOutputFileField); }
void DriverState::setOutputFile(std::string_view path) {
    writeShortString(&bytes_[kOutputFile], kOutputFileField, path);
}

float DriverState::mediaWidth() const { return readF32(&bytes_[kMediaWidth]); }
void DriverState::setMediaWidth(float mm) { writeF32(&bytes_[kMediaWidth], mm); }
float DriverState::mediaLength() const { return readF32(&bytes_[kMediaLength]); }
void DriverState::setMediaLength(float mm) { writeF32(&bytes_[kMediaLength], mm); }

// Rewrites the recorded size and signature too, so hasDriverSignature() holds afterwards. The
// profile name, black generation, gamut mapping, screen mode, noise level and screen angles keep
// their values, which lets takeCustomPage fall back on it without losing the colour settings.
void DriverState::setDeviceDefaults() {
    writeI32(&bytes_[kSize], kBlockSize);
    writeShortString(&bytes_[kSignature], kSignatureField, kDriverSignature);
    setRollMedia(true);
    setNarrowCarriage(false);
    setResolutionX(720);
    setResolutionY(720);
    setInkSet(0);
    setDotStyle(0);
    setPasses(4);
    setPrinterIndex(-1);
    setOutputFile("");
    setMediaWidth(1320.0f);
    setMediaLength(0.0f);
}

// The black generation and gamut mapping come from the caller because their defaults belong to the
// engine and not to this block. The screen angles are not written here and stay as they were.
void DriverState::setDefaults(const BlackGenerationSettings& engineBlackGeneration, const GmaRecord& intentZeroGma) {
    setProfileName("");
    setBlackGeneration(engineBlackGeneration);
    setGma(intentZeroGma);
    setScreenMode(0);
    setNoiseLevel(5);
    setDeviceDefaults();
}

// Names are matched exactly, case included. "CUSTOM" returns before anything is written, so even
// the dot style survives, whereas an unknown or empty name gets the last branch: 720 x 720 with 4
// passes, the same values as the device defaults. Media, ink set and colour settings are left
// alone by each mode.
void DriverState::applyPreset(std::string_view mode) {
    if (mode == "CUSTOM") return;
    if (mode == "DRAFT") {
        setResolutionX(540);
        setResolutionY(360);
        setPasses(2);
    } else if (mode == "HIRES") {
        setResolutionX(720);
        setResolutionY(720);
        setPasses(8);
    } else {
        setResolutionX(720);
        setResolutionY(720);
        setPasses(4);
    }
    setDotStyle(0);
}

}  // namespace vz
