#include "platform/cache_files.h"

#include <cctype>
#include <cstdio>

namespace vz {

std::string lookupTableCacheName(uint32_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "~KW#%08X.tmp", unsigned(key));
    return name;
}

int32_t flushLookupTableCache(const std::filesystem::path& folder) {
    std::error_code ec;
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("~KW#", 0) == 0 && name.ends_with(".tmp") && entry.is_regular_file(ec) &&
            std::filesystem::remove(entry.path(), ec))
            ++count;
    }
    return count;
}

}  // namespace vz
