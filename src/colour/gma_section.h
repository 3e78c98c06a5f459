// A gamut-mapping adjustment record in an INI section ("GMA_n", "GAM_0",
// "GMW_n"): DESC, RI#, M#, GMA, H#0 .. H#11 and DISSABLED.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "colour/gma_record.h"
#include "platform/ini_file.h"
#include "platform/error.h"

namespace vz {

// A GMA value with an item that is not a number. The read stops there; the
// record is already reset and holds DESC, RI#, M# and DISSABLED.
class GmaSectionError : public Error {
public:
    explicit GmaSectionError(const std::string& message) : Error(ErrorKind::Damaged, message) {}
};

// The reset values; Global[0] and Disabled keep what they hold.
void ResetGmaRecord(GmaRecord& record);

// Resets the record, then takes what the section holds. GMA needs at least six
// items (fewer: Global stays reset); a missing or non-numeric H# item gives 0.
// Hue angles, colours and names are never stored: they keep the reset values.
void ReadGmaSection(GmaRecord& record, std::string_view section, const IniFile& profile);
void ReadGmaSection(GmaRecord& record, std::string_view section, const std::filesystem::path& profile);

// Writes DESC, RI#, M#, GMA and H#0 .. H#11 (numbers with 4 decimals, each
// followed by a comma, then a final 0). DISSABLED is not written.
void WriteGmaSection(const GmaRecord& record, std::string_view section, IniFile& profile);
// Rewrites the profile file; throws FileError when it cannot.
void WriteGmaSection(const GmaRecord& record, std::string_view section, const std::filesystem::path& profile);

}  // namespace vz
