// The job's colour lookup table: the colour engine evaluated on a 65 x 65 x 65 grid
// of RGB or L*a*b* colours, one plane of ink values per ink, so that separating a
// row reads nodes only. Built once per job from the job's prepared colour
// transform, or read from the per-user cache where a job with the same settings
// and the same profile contents left it.
#pragma once

#include <cstdint>
#include <optional>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "colour/colour_transform.h"
#include "platform/cache_files.h"
#include "platform/error.h"
#include "platform/usable_cores.h"
#include "plugin/driver_state.h"
#include "plugin/job_switches.h"
#include "platform/user_interaction.h"

namespace vz {

class ColourEngine;

inline constexpr int32_t kLookupGrid = 65;
// Node (i, j, k) of the grid is i * kLookupPlane + j * kLookupGrid + k.
inline constexpr int32_t kLookupPlane = kLookupGrid * kLookupGrid;  // 4225
inline constexpr int32_t lookupNode(int32_t i, int32_t j, int32_t k) { return i * kLookupPlane + j * kLookupGrid + k; }
inline constexpr int32_t kLookupNodes = kLookupGrid * kLookupGrid * kLookupGrid;  // 274625

// The job's profile exists but cannot separate colours (not a profile of ours,
// no device lookup table, a table that does not load).
class ProfileUnusable : public vz::Error {
public:
    explicit ProfileUnusable(const std::string& message) : vz::Error(vz::ErrorKind::Unusable, message) {}
};

// The host asked to abort while the table was built.
class JobAborted : public vz::Error {
public:
    JobAborted() : vz::Error(vz::ErrorKind::Aborted, "the job was aborted") {}
};

// How a job maps colours into the printer's gamut: as the settings' record says,
// or on or off for this job alone (the settings keep their record as it is).
enum class JobGamutMapping { FromSettings, On, Off };

// Everything a build needs from the plug-in.
struct LookupTableContext {
    ColourEngine& engine;
    DriverState& state;
    const JobSwitches& switches;
    UserInteraction& ui;
    std::filesystem::path hostFolder;
    std::filesystem::path cacheFolder;  // private to the user
    // Cores a build may use: with more than one, as many workers build the table
    // while the caller shows the progress; with 1 the caller builds it alone.
    unsigned cores = usableCores();
};

class ColourLookupTable {
public:
    // Frees what a previous job built, prepares the job's colour transform, then
    // builds or loads the table for the input mode (2 L*a*b*, above 2 no table:
    // CMYK rows need none, and their transform is the engine's profile as loaded)
    // with `planes` planes. The engine is left with the job's profile loaded
    // without its device table. Throws ProfileUnusable when the named profile
    // cannot separate, JobAborted when the host aborts during the build, and
    // whatever loading the profile throws; nothing of the job is then kept.
    void buildOrLoad(int32_t inputMode, int32_t planes, LookupTableContext& context,
                     JobGamutMapping mapping = JobGamutMapping::FromSettings);
    void free();

    // The job's prepared colour transform; throws std::logic_error before a
    // successful buildOrLoad().
    const ColourTransform& transform() const;

    bool built() const { return planes_ > 0; }
    int32_t planeCount() const { return planes_; }
    bool loadedFromCache() const { return fromCache_; }
    uint8_t* plane(int32_t p) { return data_.data() + std::size_t(p) * kLookupNodes; }
    const uint8_t* plane(int32_t p) const { return data_.data() + std::size_t(p) * kLookupNodes; }
    // The cache file of this job's table; empty when caching is switched off.
    const std::filesystem::path& cacheFile() const { return cacheFile_; }

private:
    void build(int32_t inputMode, bool noProfile, LookupTableContext& context);
    // The nodes (i, *, *); false when the host aborted first.
    bool buildSlice(int32_t i, int32_t inputMode, bool noProfile, ColourModels& models, const JobSwitches& switches);
    void fixWhite(int32_t inputMode);
    bool readCache(uint64_t source);
    void writeCache(uint64_t source) const;

    std::optional<ColourTransform> transform_;
    std::vector<uint8_t> data_;
    int32_t planes_ = 0;
    bool fromCache_ = false;
    std::filesystem::path cacheFile_;
};

// Throws ProfileUnusable naming the file and the reason when the profile at
// `path` cannot give a table its inks: missing, an ICC colour profile, no device
// lookup table, or one that does not load.
void requireSeparatingProfile(const std::string& path);

// The 32-bit key of the settings that decide the table: input mode, plane count,
// the stored profile name, the gamut-mapping record (its Disabled flag as the job
// maps: set when `gamutMapping` is off) and the black generation. What the
// profile and its device table contain is checked in the cached file itself.
uint32_t lookupTableCacheKey(int32_t inputMode, int32_t planes, const DriverState& state, bool gamutMapping);

// The bytes a cached table ends with, after its planes: a mark, the digest of
// what the table was built from, and the check value of the planes and the two.
inline constexpr std::size_t kLookupCacheTrailer = 24;

}  // namespace vz
