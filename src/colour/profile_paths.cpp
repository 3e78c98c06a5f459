#include "colour/profile_paths.h"

#include "platform/folders.h"
#include "platform/ini_file.h"

namespace vz {

std::string ResolveProfilePath(std::string_view name, const std::filesystem::path& hostFolder) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::string(name);
    return withTrailingSlash(hostFolder) + "Profiles/" + std::string(name);
}

std::string ProfileDeviceLutPath(const IniFile& profile, const std::filesystem::path& profilePath) {
    std::string named = profile.readString("Lookup Tables", "CIECAM97LUT", "");
    if (!named.empty()) {
        // A relative name belongs beside the profile, whatever folder the host runs in.
        std::filesystem::path table(named);
        return table.is_absolute() ? named : (profilePath.parent_path() / table).string();
    }
    std::filesystem::path beside = profilePath;
    beside.replace_extension(".LUT");
    std::error_code ec;
    return std::filesystem::is_regular_file(beside, ec) ? beside.string() : std::string();
}

std::string ProfileDeviceLutPath(const std::filesystem::path& profilePath) {
    return ProfileDeviceLutPath(IniFile(profilePath), profilePath);
}

}  // namespace vz
