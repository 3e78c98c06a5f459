// Where a profile and its device lookup table are: a stored profile name without a
// folder means the "Profiles" folder beside the host program; the table's file is
// named in the profile or sits beside it with the extension ".LUT". A name a
// person types is looked for in the profile folders, with or without ".icc".
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class IniFile;

// A name without a folder part (no '/') becomes the host folder + "Profiles/" +
// name; a name with one, and the empty name, are returned unchanged.
std::string ResolveProfilePath(std::string_view name, const std::filesystem::path& hostFolder);

// The user's own profiles: $XDG_DATA_HOME/vezezu-do/Profiles, by default
// ~/.local/share/vezezu-do/Profiles; empty when neither variable is set.
std::filesystem::path UserProfileFolder();

// The folders a profile is looked for in, in order and each once: the user's own
// folder, the "ProfileDir" folder setting, then "Profiles" beside the host.
std::vector<std::filesystem::path> ProfileSearchFolders(const std::filesystem::path& userFolder,
                                                        const std::filesystem::path& profileDir,
                                                        const std::filesystem::path& hostFolder);

// The profile file a person means by `name`: a name with a folder part is that
// file (relative to the working folder); a bare name is looked for in `folders`
// in order. Each place is tried with the name as given, then with ".icc" added.
// The first regular file found, as an absolute path; empty when there is none.
std::string FindProfileFile(std::string_view name, std::span<const std::filesystem::path> folders);

// True when the file starts like an ICC colour profile ("acsp" at byte 36): a
// profile of the colour-management world, not one of this driver's INI profiles.
bool LooksLikeIccProfile(const std::filesystem::path& path);

// The profile's device lookup table: "CIECAM97LUT" of "Lookup Tables", relative to
// the profile's folder unless absolute; when the key is absent or empty, the
// profile's path with the extension ".LUT" if that file exists; else empty.
std::string ProfileDeviceLutPath(const IniFile& profile, const std::filesystem::path& profilePath);
std::string ProfileDeviceLutPath(const std::filesystem::path& profilePath);

}  // namespace vz
