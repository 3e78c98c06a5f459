/*
 * Turns profile names into paths, and profile paths into the paths of their lookup tables. A name
 * typed by a person goes through FindProfileFile, which walks a folder list such as the one
 * ProfileSearchFolders makes and stops at the first match. A stored name goes through
 * ResolveProfilePath, which only builds text and doesn't look at the disk. A lookup that finds
 * nothing comes back as an empty string or false.
 */
#include "colour/profile_paths.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/folders.h"
#include "platform/ini_file.h"

namespace vz {

namespace {

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    // With the error_code overload, a place that can't be queried counts as holding no file
    // instead of throwing, so a search moves on.
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// The file, or the file with ".icc" added, when one of them is a regular file.
std::string existingProfile(const std::filesystem::path& candidate) {
    std::filesystem::path withExtension = candidate;
    // The extension is appended, not replaced: "paper.v2" is tried as "paper.v2.icc".
    withExtension += ".icc";
    for (const std::filesystem::path& p : {candidate, withExtension}) {
        if (!isFile(p)) continue;
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(p, ec);
        return (ec ? p : absolute.lexically_normal()).string();
    }
    return {};
}

}  // namespace

std::string ResolveProfilePath(std::string_view name, const std::filesystem::path& hostFolder) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::string(name);
    return withTrailingSlash(hostFolder) + "Profiles/" + std::string(name);
}

std::filesystem::path UserProfileFolder() {
    std::filesystem::path own = userDataFolder();
    return own.empty() ? own : own / "Profiles";
}

std::vector<std::filesystem::path> ProfileSearchFolders(const std::filesystem::path& userFolder,
                                                        const std::filesystem::path& profileDir,
                                                        const std::filesystem::path& hostFolder) {
    // One spelling per folder: links resolved, "." and a trailing '/' dropped.
    auto key = [](const std::filesystem::path& f) {
        std::error_code ec;
        std::filesystem::path k = std::filesystem::weakly_canonical(f, ec);
        k = (ec ? f : k).lexically_normal();
        // "/a/b/" has an empty file name, so its parent path "/a/b" is taken and both spellings
        // compare equal.
        return k.has_filename() ? k : k.parent_path();
    };
    std::vector<std::filesystem::path> folders;
    for (const std::filesystem::path& f : {userFolder, profileDir, hostFolder / "Profiles"}) {
        if (f.empty()) continue;
        const std::filesystem::path k = key(f);
        // The key serves only the comparison: a folder is listed as it was given, and the first of
        // two equal ones keeps its place.
        if (std::none_of(folders.begin(), folders.end(), [&](const auto& seen) { return key(seen) == k; }))
            folders.push_back(f);
    }
    return folders;
}

std::string FindProfileFile(std::string_view name, std::span<const std::filesystem::path> folders) {
    if (name.empty()) return {};
    if (name.find('/') != std::string_view::npos) return existingProfile(std::filesystem::path(name));
    for (const std::filesystem::path& folder : folders) {
        std::string found = existingProfile(folder / std::string(name));
        if (!found.empty()) return found;
    }
    return {};
}

bool LooksLikeIccProfile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    char head[40] = {};
    in.read(head, sizeof head);
    // A file that can't be opened or holds fewer than 40 bytes fails the count, whatever the
    // signature bytes are.
    return in.gcount() == sizeof head && std::memcmp(head + 36, "acsp", 4) == 0;
}

std::string ProfileDeviceLutPath(const IniFile& profile, const std::filesystem::path& profilePath) {
    std::string named = profile.readString("Lookup Tables", "CIECAM97LUT", "");
    if (!named.empty()) {
        // A relative name belongs beside the profile, whatever folder the host runs in.
        std::filesystem::path table(named);
        // A table named in the profile is returned without a check that it exists, unlike the
        // fallback below.
        return table.is_absolute() ? named : (profilePath.parent_path() / table).string();
    }
    std::filesystem::path beside = profilePath;
    // Here the extension is replaced: "Profiles/matte.icc" leads to "Profiles/matte.LUT".
    beside.replace_extension(".LUT");
    std::error_code ec;
    return std::filesystem::is_regular_file(beside, ec) ? beside.string() : std::string();
}

std::string ProfileDeviceLutPath(const std::filesystem::path& profilePath) {
    return ProfileDeviceLutPath(IniFile(profilePath), profilePath);
}

}  // namespace vz
