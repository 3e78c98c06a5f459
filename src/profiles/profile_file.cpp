/*
 * Reads and rewrites parts of a profile's INI text: its description lines, its default
 * gamut-mapping record and its swatches. The two record functions take a profile name and resolve
 * it against the host folder first, while the description and swatch readers take a finished path.
 * The functions share no state and can be called in any order.
 */
#include "profiles/profile_file.h"

#include <system_error>

#include "platform/folder_settings.h"
#include "platform/folders.h"
#include "platform/ini_file.h"

namespace vz {

namespace {

// Taking an error code keeps a failed lookup from throwing; a path that cannot be examined counts
// as no file.
bool isFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

ProfileLocations ProfileLocations::from(const Folders& folders, const FolderSettings& settings) {
    return {folders.hostFolder, settings.profileFolder()};
}

std::vector<std::string> ProfileDescriptionLines(const std::filesystem::path& profilePath) {
    IniFile ini(profilePath);
    // An empty label still gives the leading tab, so a missing "Ink_Type" becomes a tab and
    // "Unknown", in the same column as the "Ink" value above it.
    auto line = [&](std::string_view label, std::string_view key, std::string_view fallback) {
        std::string text(label);
        text += '\t';
        text += ini.readString("Profile Info", key, fallback);
        return text;
    };
    std::string name = "Name\t";
    name += profilePath.filename().string();
    return {
        line("Desc", "Profile_Desc", "Generic"),
        "",
        name,
        line("Ink", "Ink_Set", "CMYK ???"),
        line("", "Ink_Type", "Unknown"),
        line("", "Ink_Code", "?"),
        line("", "Ink_Name", "?"),
        line("Media", "Media_Type", "Unknown"),
        line("", "Media_Desc", "?"),
        line("", "Media_Name", "?"),
        line("DPI", "Res", "Normal"),
        line("", "DPI", "?"),
    };
}

void ReadDefaultGma(std::string_view profileName, const std::filesystem::path& hostFolder, GmaRecord& record) {
    ReadGmaSection(record, kDefaultGmaSection, std::filesystem::path(ResolveProfilePath(profileName, hostFolder)));
}

bool WriteDefaultGma(std::string_view profileName, const std::filesystem::path& hostFolder, const GmaRecord& record) {
    std::filesystem::path path = ResolveProfilePath(profileName, hostFolder);
    if (!isFile(path)) return false;
    WriteGmaSection(record, kDefaultGmaSection, path);
    return true;
}

std::vector<SwatchLine> ReadProfileSwatches(const std::filesystem::path& profilePath) {
    return readSwatches(IniFile(profilePath));
}

}  // namespace vz
