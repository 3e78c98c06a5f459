// The lookup tables the driver keeps in the user's cache folder between jobs:
// their names and how they are flushed (by the driver's "Flush Cache" and by the
// host's flush-cache command alike).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vz {

// "~KW#" + the key as 8 upper-case hexadecimal digits + ".tmp".
std::string lookupTableCacheName(uint32_t key);
// Deletes every cached lookup table in `folder`; returns how many went. A folder
// that does not exist holds none. The temporary files of table writes that died
// (kill -9, a power cut) go too, uncounted; those of a running writer stay.
int32_t flushLookupTableCache(const std::filesystem::path& folder);

}  // namespace vz
