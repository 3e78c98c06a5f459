// Whole-file writes that either complete or leave the old file untouched:
// the bytes go to a temporary file in the same folder, are flushed to disk,
// and replace the target by rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace vz {

class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws FileError naming the file and the system's reason (a full disk, a folder
// that cannot be written ...). `mode` is the permission of a new file.
void writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                         unsigned mode = 0644);

}  // namespace vz
