#include "platform/folders.h"

#include <cstdlib>
#include <sys/stat.h>

namespace vz {

Folders Folders::fromSystem() {
    Folders f;
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    f.hostFolder = ec ? std::filesystem::current_path(ec) : exe.parent_path();
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        f.cacheFolder = std::filesystem::path(xdg) / "Kestrawyn";
    else if (const char* home = std::getenv("HOME"); home && *home)
        f.cacheFolder = std::filesystem::path(home) / ".cache" / "Kestrawyn";
    else
        f.cacheFolder = f.hostFolder / "Cache";
    f.systemTemp = std::filesystem::temp_directory_path(ec);
    if (ec) f.systemTemp = "/tmp";
    return f;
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
