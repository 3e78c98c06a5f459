// Whole-file writes that either complete or leave the old file untouched:
// the bytes go to a temporary file in the same folder, are flushed to disk,
// and replace the target by rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace vz {

class FileError : public Error {
public:
    explicit FileError(const std::string& message) : Error(ErrorKind::File, message) {}
};

// Throws FileError naming the file and the system's reason (a full disk, a folder
// that cannot be written ...). A file that exists keeps its permissions (and,
// where the user may, its group); a new one gets `mode` less the process's umask.
// A target that is a symbolic link stays one: the file it points to is replaced.
// The temporary file is "<target>.<process id>.XXXXXX"; the leftovers of writers
// that died (kill -9, a power cut) are removed by the next write of the same file.
void writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         unsigned mode = 0644);

// Whether `name` is the name of a temporary file writeFileAtomically makes for
// `target` (any process's), and the id of the process that made it.
std::optional<long> temporaryFileWriter(std::string_view name, std::string_view target);

}  // namespace vz
