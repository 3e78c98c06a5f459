// A standard ICC v4 output profile of a fitted printer, so that other programs
// (image editors, layout and raw converters) can soft-proof prints on this
// medium: device to PCS from the printer model, PCS to device from its inverse.
#pragma once

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "profiles/printer_model.h"
#include "profiles/printer_model_inverse.h"

namespace vz {

class IccExportError : public Error {
public:
    explicit IccExportError(const std::string& message) : Error(ErrorKind::File, message) {}
};

// Writes the profile: output class, CMYK (4 inks) or six-colour device space
// (plane order C, M, Y, K then the extra inks, as other programs expect), L*a*b*
// PCS media-relative to the paper, whose colour is the media white point. The
// A2B tables hold the model's colours on a grid over the inks; the B2A tables
// the separation of a grid over L*a*b* (colours out of reach: the nearest
// printable), the gamut tag how far each is out of reach. All intents share them.
void writeIccOutputProfile(const Separator& separator, const std::filesystem::path& file, const std::string& description);

}  // namespace vz
