// Where a profile and its device lookup table are: a stored profile name without a
// folder means the "Profiles" folder beside the host program; the table's file is
// named in the profile or sits beside it with the extension ".LUT".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vz {

class IniFile;

// A name without a folder part (no '/') becomes the host folder + "Profiles/" +
// name; a name with one, and the empty name, are returned unchanged.
std::string ResolveProfilePath(std::string_view name, const std::filesystem::path& hostFolder);

// The profile's device lookup table: "CIECAM97LUT" of "Lookup Tables", relative to
// the profile's folder unless absolute; when the key is absent or empty, the
// profile's path with the extension ".LUT" if that file exists; else empty.
std::string ProfileDeviceLutPath(const IniFile& profile, const std::filesystem::path& profilePath);
std::string ProfileDeviceLutPath(const std::filesystem::path& profilePath);

}  // namespace vz
