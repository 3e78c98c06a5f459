/*
 * Lays the description out as a byte record: the offsets fix where the fields go, and
 * fillPrinterDescription writes them there, taking the media size from the settings block.
 */
#include "plugin/printer_description.h"

#include "platform/byte_io.h"
#include "platform/short_string.h"

namespace vz {

namespace {
constexpr int kVersion = 0, kName = 4, kDescription = 260, kSignature = 516, kFamily = 532, kMagic5 = 548,
              kMagic215 = 550, kMediaWidth = 552, kMediaLength = 560, kResolutionX = 568, kResolutionY = 572,
              kBlockSize = 576;
// The last field takes four bytes, so 576 + 4 = 580 ties the offsets to the published size.
static_assert(kBlockSize + 4 == kPrinterDescriptionSize);
}  // namespace

void fillPrinterDescription(uint8_t* record, const DriverState& state) {
    writeI32(record + kVersion, 100);
    writeShortString(record + kName, 256, "Vezezu DO Driver");
    writeShortString(record + kDescription, 256, "Vezezu DO Solvent Series Driver");
    writeShortString(record + kSignature, 16, kDriverSignature);
    writeShortString(record + kFamily, 16, kProfilePrinterCategory);
    writeI16(record + kMagic5, 5);
    writeI16(record + kMagic215, 215);
    double width = state.narrowCarriage() ? 1066.0 : 1320.0;
    double length = 0.0;
    // Roll media keeps the carriage's width and a length of 0; otherwise both come from the
    // settings.
    if (!state.rollMedia()) {
        width = state.mediaWidth();
        length = state.mediaLength();
    }
    writeF64(record + kMediaWidth, width);
    writeF64(record + kMediaLength, length);
    writeI32(record + kResolutionX, 720);
    writeI32(record + kResolutionY, 720);
    writeI32(record + kBlockSize, DriverState::kBlockSize);
}

}  // namespace vz
