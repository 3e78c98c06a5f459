#include "platform/folders.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <sys/stat.h>

#include "platform/settings_store.h"

namespace vz {

namespace {

// The installed layout, relative to the installation prefix: the build passes the
// folders its install rules use (VZ_INSTALL_PROGRAM_DIR, VZ_INSTALL_DATA_DIR and
// VZ_INSTALL_FILTER_DIR).

// The prefix when `folder` ends with the folders of `relative`, component by
// component ("/usr" for "/usr/lib/vezezu-do" and "lib/vezezu-do").
std::optional<std::filesystem::path> prefixOf(const std::filesystem::path& folder, const std::filesystem::path& relative) {
    std::filesystem::path f = folder.lexically_normal(), r = relative.lexically_normal();
    std::vector<std::filesystem::path> fs(f.begin(), f.end()), rs(r.begin(), r.end());
    while (!fs.empty() && fs.back().empty()) fs.pop_back();  // a trailing '/'
    if (rs.empty() || fs.size() <= rs.size()) return std::nullopt;
    if (!std::equal(rs.begin(), rs.end(), fs.end() - std::ptrdiff_t(rs.size()))) return std::nullopt;
    std::filesystem::path prefix;
    for (auto it = fs.begin(); it != fs.end() - std::ptrdiff_t(rs.size()); ++it) prefix /= *it;
    return prefix;
}

// An absolute $variable, else the user's home folder + `besideHome`; empty when
// the user has no home (a relative folder would depend on where a job started).
std::filesystem::path fromEnvironment(const char* variable, const char* besideHome) {
    if (const char* value = std::getenv(variable); value && *value == '/') return value;
    std::filesystem::path home = userHomeFolder();
    return home.empty() ? home : home / besideHome;
}

// A user without a home still gets a cache of their own, never a folder others share.
std::filesystem::path privateTemporaryFolder(const std::filesystem::path& systemTemp) {
    std::string pattern = (systemTemp / "Kestrawyn-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
}

}  // namespace

Folders Folders::forProgramFolder(const std::filesystem::path& programFolder) {
    Folders f;
    f.hostFolder = f.programFolder = programFolder;
    for (const char* relative : {VZ_INSTALL_PROGRAM_DIR, VZ_INSTALL_FILTER_DIR}) {
        std::optional<std::filesystem::path> prefix = prefixOf(programFolder, relative);
        std::error_code ec;
        if (prefix && std::filesystem::is_directory(*prefix / VZ_INSTALL_DATA_DIR, ec)) {
            f.hostFolder = *prefix / VZ_INSTALL_DATA_DIR;
            f.programFolder = *prefix / VZ_INSTALL_PROGRAM_DIR;
            f.installed = true;
            break;
        }
    }
    std::error_code ec;
    f.systemTemp = std::filesystem::temp_directory_path(ec);
    if (ec) f.systemTemp = "/tmp";
    std::filesystem::path cache = fromEnvironment("XDG_CACHE_HOME", ".cache");
    f.cacheFolder = cache.empty() ? privateTemporaryFolder(f.systemTemp) : cache / "Kestrawyn";
    std::filesystem::path data = vz::userDataFolder();
    f.userDataFolder = data.empty() ? f.cacheFolder : data;
    return f;
}

std::filesystem::path userDataFolder() {
    std::filesystem::path data = fromEnvironment("XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : data / "vezezu-do";
}

Folders Folders::fromSystem() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return forProgramFolder(ec ? std::filesystem::current_path(ec) : exe.parent_path());
}

std::filesystem::path Folders::ensureCacheFolder() const {
    std::error_code ec;
    if (std::filesystem::create_directories(cacheFolder, ec))
        ::chmod(cacheFolder.c_str(), 0700);
    return cacheFolder;
}

std::optional<uint64_t> freeSpace(const std::filesystem::path& path) {
    std::error_code ec;
    auto info = std::filesystem::space(path, ec);
    if (ec) return std::nullopt;
    return info.available;
}

std::string withTrailingSlash(const std::filesystem::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

}  // namespace vz
