#include "platform/folder_settings.h"

#include <algorithm>
#include <stdexcept>

namespace vz {

namespace {

constexpr std::array<FolderSetting, 10> kSettings{{
    {"DocumentDir", "Documents:", "Work files"},
    {"ImageDir", "Images:", "Work files"},
    {"EMFDir", "Layer Files", "Work files"},
    {"ProfileDir", "Profiles:", "System Files"},
    {"DataDir", "Data Files:", "System Files"},
    {"CacheDir", "Cached:", "System Files"},
    {"TempDir", "Temp Files:", "System Files"},
    {"RipDir", "Ripped Files:", "Output"},
    {"CutDir", "Cutfiles:", "Output"},
    {"SpoolDir", "Spool Files:", "Output"},
}};

// Folders beside the host program that are the defaults of the plain settings.
std::string_view besideHost(std::string_view valueName) {
    if (valueName == "DocumentDir") return "Documents";
    if (valueName == "ImageDir") return "Images";
    if (valueName == "EMFDir") return "Layers";
    if (valueName == "ProfileDir") return "Profiles";
    if (valueName == "DataDir") return "Data";
    if (valueName == "CacheDir") return "Cache";
    if (valueName == "RipDir") return "Ripped";
    if (valueName == "CutDir") return "Cutfiles";
    return {};
}

bool isFolder(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

void requireKnown(std::string_view valueName) {
    if (std::none_of(kSettings.begin(), kSettings.end(), [&](const FolderSetting& s) { return s.valueName == valueName; }))
        throw std::invalid_argument("unknown folder setting \"" + std::string(valueName) + "\"");
}

}  // namespace

FolderSettings::FolderSettings(SettingsStore& store, Folders folders) : store_(store), folders_(std::move(folders)) {}

const std::array<FolderSetting, 10>& FolderSettings::all() { return kSettings; }

std::string FolderSettings::defaultFolder(std::string_view valueName) const {
    requireKnown(valueName);
    const std::filesystem::path& host = folders_.hostFolder;
    if (valueName == "TempDir") {
        // Files kept "in the temporary folder" go to the user's private cache
        // folder, never under predictable names in the shared /tmp.
        std::filesystem::path cache = folders_.ensureCacheFolder();
        return withTrailingSlash(isFolder(cache) ? cache : host);
    }
    if (valueName == "SpoolDir") {
        std::filesystem::path spool = "/var/spool/cups";
        return withTrailingSlash(isFolder(spool) ? spool : host);
    }
    if (folders_.installed && valueName != "ProfileDir" && valueName != "DataDir") {
        // An installed layout is read-only: the user's own files and the cache go to
        // the user's folders, made on first use.
        std::filesystem::path own =
            valueName == "CacheDir" ? folders_.cacheFolder : folders_.userDataFolder / besideHost(valueName);
        std::error_code ec;
        std::filesystem::create_directories(own, ec);
        if (isFolder(own)) return withTrailingSlash(own);
    }
    std::filesystem::path beside = host / besideHost(valueName);
    return withTrailingSlash(isFolder(beside) ? beside : host);
}

std::string FolderSettings::folder(std::string_view valueName) const {
    requireKnown(valueName);
    std::optional<std::string> stored = store_.readString(kKestrawynKey, valueName);
    if (stored && isFolder(*stored)) return withTrailingSlash(*stored);
    return defaultFolder(valueName);
}

void FolderSettings::store(std::string_view valueName, std::string_view text) {
    requireKnown(valueName);
    std::string value;
    if (!text.empty()) {
        value = withTrailingSlash(std::string(text));
        // A folder that cannot be made is stored as typed anyway; the lookup uses
        // the default until it exists.
        std::error_code ec;
        std::filesystem::create_directories(value, ec);
    }
    store_.writeString(kKestrawynKey, valueName, value);
}

}  // namespace vz
