// Profile information files ("*.icc", INI text): where they live, the description
// lines shown beside a profile, the profile's default gamut-mapping record and its
// swatches. Name resolution and the device lookup table's file sit with the colour
// engine, which loads profiles too (colour/profile_paths.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "colour/gma_record.h"
#include "colour/gma_section.h"  // GmaSectionError
#include "colour/profile_paths.h"  // ResolveProfilePath, ProfileDeviceLutPath
#include "profiles/swatch_line.h"

namespace vz {

class FolderSettings;
struct Folders;

// The two folders profile code works with. They usually coincide, but need not:
// a stored name without a folder always means "Profiles/" beside the host program,
// while the closest-profile search scans the "ProfileDir" folder setting.
struct ProfileLocations {
    std::filesystem::path hostFolder;     // the host program's folder
    std::filesystem::path profileFolder;  // the "ProfileDir" folder

    static ProfileLocations from(const Folders& folders, const FolderSettings& settings);
};

// The twelve "label<TAB>value" lines describing a profile, from "Profile Info"
// with its defaults; line 3 carries the file name without folder.
std::vector<std::string> ProfileDescriptionLines(const std::filesystem::path& profilePath);

// The profile's default gamut-mapping record lives in section "GAM_0" (beside, not
// instead of, "GMA_0").
inline constexpr std::string_view kDefaultGmaSection = "GAM_0";

// Resolves the name, then reads "GAM_0" into `record` with the record reader: the
// record is reset (keeping Global[0] and Disabled) and takes what the section
// holds, so a missing file or section leaves the reset record. Throws
// GmaSectionError when the GMA value holds an item that is not a number.
void ReadDefaultGma(std::string_view profileName, const std::filesystem::path& hostFolder, GmaRecord& record);

// Resolves the name and writes `record` into "GAM_0", replacing the keys present
// there, then rewrites the file (FileError when it cannot). Returns false and
// writes nothing when the profile file does not exist: a file holding nothing but
// a gamut-mapping record would only pass for a broken profile later.
bool WriteDefaultGma(std::string_view profileName, const std::filesystem::path& hostFolder, const GmaRecord& record);

// The measured swatches of section "SWATCHES" (none for a missing file or
// section). Throws SwatchLineError for a malformed line.
std::vector<SwatchLine> ReadProfileSwatches(const std::filesystem::path& profilePath);

}  // namespace vz
