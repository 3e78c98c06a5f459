// The folders the system works in: the host program's folder (where "Profiles",
// "Data" and the other installation folders sit), the per-user cache folder that
// stands in for the shared temporary folder, and the system's temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vz {

struct Folders {
    std::filesystem::path hostFolder;    // folder of the running host program
    std::filesystem::path cacheFolder;   // private to the user, created on demand
    std::filesystem::path systemTemp;    // the system's temporary folder

    // hostFolder from /proc/self/exe; cacheFolder $XDG_CACHE_HOME (else ~/.cache)
    // + "/Kestrawyn"; systemTemp from std::filesystem::temp_directory_path.
    static Folders fromSystem();

    // Creates the cache folder (mode 0700) when missing and returns it.
    std::filesystem::path ensureCacheFolder() const;
};

// Free bytes for an unprivileged user on the file system holding `path`;
// nullopt when it cannot be asked.
std::optional<uint64_t> freeSpace(const std::filesystem::path& path);

// `path` as text with exactly one trailing '/'.
std::string withTrailingSlash(const std::filesystem::path& path);

}  // namespace vz
