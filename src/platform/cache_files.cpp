#include "platform/cache_files.h"

#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <string_view>

#include "platform/atomic_file.h"

namespace vz {

std::string lookupTableCacheName(uint32_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "~KW#%08X.tmp", unsigned(key));
    return name;
}

namespace {

bool isCachedTable(std::string_view name) {
    return name.size() == 16 && name.starts_with("~KW#") && name.ends_with(".tmp");
}

// A table's temporary file left by a writer that no longer runs: the current
// "<table>.<pid>.XXXXXX" of a dead process, or the older "<table>.XXXXXX".
bool isLeftover(std::string_view name) {
    if (name.size() < 17 || !isCachedTable(name.substr(0, 16)) || name[16] != '.') return false;
    if (name.size() == 23) return true;
    std::optional<long> writer = temporaryFileWriter(name, name.substr(0, 16));
    return writer && ::kill(pid_t(*writer), 0) != 0 && errno == ESRCH;
}

}  // namespace

int32_t flushLookupTableCache(const std::filesystem::path& folder) {
    std::error_code ec;
    int32_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (!entry.is_regular_file(ec)) continue;
        if (isCachedTable(name)) {
            if (std::filesystem::remove(entry.path(), ec)) ++count;
        } else if (isLeftover(name)) {
            std::filesystem::remove(entry.path(), ec);  // not a table: not counted
        }
    }
    return count;
}

}  // namespace vz
