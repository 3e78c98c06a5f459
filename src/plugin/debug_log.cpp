/*
 * Appends debug lines to a file named by the environment or by enable(), reopening it for each
 * line.
 */
#include "plugin/debug_log.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vz {

DebugLog::DebugLog(UserInteraction& ui) : ui_(ui) {
    if (const char* file = std::getenv("VEZEZU_DO_DEBUG_LOG"); file && *file) enable(file);
}

void DebugLog::enable(std::filesystem::path file) {
    file_ = std::move(file);
    enabled_ = true;
}

void DebugLog::write(std::string_view message) {
    if (!enabled_) return;
    std::string line = message == "-" ? std::string(49, '-') : std::string(message);
    line += '\n';
    std::FILE* f = std::fopen(file_.c_str(), "a");
    bool ok = f != nullptr && std::fwrite(line.data(), 1, line.size(), f) == line.size();
    // Buffered data may fail only at flush or close, so both results count, and the close runs
    // even after a failed flush.
    if (f != nullptr) ok = std::fflush(f) == 0 && ok, ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        enabled_ = false;
        ui_.messageBox("Unable to append to Debug Log.", "", MessageButtons::Ok, MessageIcon::Error);
    }
}

}  // namespace vz
