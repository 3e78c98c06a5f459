// The folders the system works in: the installation folder (where "Profiles",
// "Data" and the other installation folders sit), the folder of the programs and
// the driver library, the per-user folders for the user's own files and for what
// the system keeps in the shared temporary folder, and the system's temporary
// folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vz {

struct Folders {
    // The installation folder. In a build folder (bin/) it is the running
    // program's folder; in an installed layout it is <prefix>/share/vezezu-do.
    std::filesystem::path hostFolder;
    std::filesystem::path cacheFolder;    // private to the user, created on demand
    std::filesystem::path systemTemp;     // the system's temporary folder
    // Where the programs and the driver library sit: the build's bin/, or
    // <prefix>/lib/vezezu-do when installed.
    std::filesystem::path programFolder{};
    // The user's own files: $XDG_DATA_HOME/vezezu-do (else ~/.local/share/vezezu-do).
    std::filesystem::path userDataFolder{};
    // True for an installed layout, whose installation folder the user cannot write.
    bool installed = false;

    // The folders for the running program (/proc/self/exe); cacheFolder
    // $XDG_CACHE_HOME (else ~/.cache) + "/Kestrawyn"; systemTemp from
    // std::filesystem::temp_directory_path.
    static Folders fromSystem();
    // The same for a program in `programFolder`: a program in <prefix>/lib/vezezu-do
    // or in the print system's filter folder <prefix>/lib/cups/filter belongs to the
    // installation in <prefix> when <prefix>/share/vezezu-do exists; any other
    // folder is an installation of its own (a build folder).
    static Folders forProgramFolder(const std::filesystem::path& programFolder);

    // Creates the cache folder (mode 0700) when missing and returns it.
    std::filesystem::path ensureCacheFolder() const;
};

// The folder of the user's own files: $XDG_DATA_HOME/vezezu-do, else
// ~/.local/share/vezezu-do; empty when neither variable is set.
std::filesystem::path userDataFolder();

// Free bytes for an unprivileged user on the file system holding `path`;
// nullopt when it cannot be asked.
std::optional<uint64_t> freeSpace(const std::filesystem::path& path);

// `path` as text with exactly one trailing '/'.
std::string withTrailingSlash(const std::filesystem::path& path);

}  // namespace vz
