#include "plugin/colour_lookup_table.h"

#include <fstream>

#include "colour/colour_engine.h"
#include "colour/device_lut.h"
#include "colour/profile_paths.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "plugin/ink_separation.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

namespace {

constexpr uint64_t kCacheFreeSpace = 524288000;  // 500 MiB

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// A cached table must be at least as new as what it was built from.
bool newerThan(const std::filesystem::path& file, const std::filesystem::path& source) {
    std::error_code ec;
    if (source.empty() || !std::filesystem::exists(source, ec)) return true;
    auto fileTime = std::filesystem::last_write_time(file, ec);
    if (ec) return false;
    auto sourceTime = std::filesystem::last_write_time(source, ec);
    return ec || fileTime >= sourceTime;
}

}  // namespace

void requireSeparatingProfile(const std::string& path) {
    if (!isFile(path)) throw ProfileUnusable("profile not found: " + path);
    if (LooksLikeIccProfile(path))
        throw ProfileUnusable(path + " is an ICC colour profile, not a printing profile of this driver");
    const std::string table = ProfileDeviceLutPath(path);
    if (table.empty())
        throw ProfileUnusable(path + " has no device lookup table (no \"CIECAM97LUT\" in [Lookup Tables] and no " +
                              std::filesystem::path(path).replace_extension(".LUT").filename().string() +
                              " beside it)");
    try {
        DeviceLut::read(table);
    } catch (const DeviceLutError& e) {
        throw ProfileUnusable(std::string("the device lookup table of ") + path + " does not load: " + e.what());
    }
}

namespace {

void writeNode(uint8_t* table, int32_t planes, int32_t node, const InkValues& inks) {
    for (int32_t p = 0; p < planes; ++p)
        table[std::size_t(p) * kLookupNodes + std::size_t(node)] = tableNodeValue(inks, planes, p);
}

}  // namespace

uint32_t lookupTableCacheKey(int32_t inputMode, int32_t planes, const DriverState& state) {
    uint32_t h = (inputMode == VZ_INPUT_LAB ? 1u : 0u) + 10u * uint32_t(planes) + uint32_t(inputMode);
    const auto& b = state.bytes();
    const int nameLength = b[driver_state_layout::kProfileName];
    for (int i = 0; i < nameLength; ++i) h = b[std::size_t(driver_state_layout::kProfileName + 1 + i)] + 131u * h;
    for (int i = 0; i < GmaRecord::kSize; ++i) h = b[std::size_t(driver_state_layout::kGma + i)] + 131u * h;
    for (int i = 0; i < BlackGenerationSettings::kSize; ++i)
        h = b[std::size_t(driver_state_layout::kBlackGeneration + i)] + 131u * h;
    return h;
}

void ColourLookupTable::free() {
    data_.clear();
    data_.shrink_to_fit();
    planes_ = 0;
    fromCache_ = false;
    cacheFile_.clear();
}

bool ColourLookupTable::readCache(const std::filesystem::path& file, const std::string& profilePath) {
    std::error_code ec;
    // A file of another size would leave nodes unset (full ink where bytes are
    // missing); one older than the profile or its device table describes a profile
    // that has changed since. Either is built again.
    if (!isFile(file) || std::filesystem::file_size(file, ec) != data_.size() || ec) return false;
    if (!newerThan(file, profilePath) || !newerThan(file, ProfileDeviceLutPath(profilePath))) return false;
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(data_.data()), std::streamsize(data_.size()));
    return in.gcount() == std::streamsize(data_.size());
}

void ColourLookupTable::build(int32_t inputMode, bool noProfile, LookupTableContext& c) {
    c.ui.setProgressText("Building Lookup Tables...");
    uint8_t* table = data_.data();
    for (int32_t i = 0; i < kLookupGrid; ++i) {
        c.ui.setProgressPosition(100 * i / 64);
        for (int32_t j = 0; j < kLookupGrid; ++j) {
            // A line of 65 nodes takes well under a millisecond: the host's abort
            // is seen at once.
            if (c.switches.abortRequested.load(std::memory_order_relaxed)) throw JobAborted();
            for (int32_t k = 0; k < kLookupGrid; ++k) {
                int32_t e = lookupNode(i, j, k);
                if (e % 4291 == 0) {
                    c.ui.drawProgressTile(e / 4291);
                    c.ui.processMessages();
                }
                InkValues inks;
                if (inputMode == VZ_INPUT_LAB) {
                    int32_t L = 100 * i / 64, a = 4 * j - 128, b = 4 * k - 128;
                    if (noProfile) {
                        // Without a profile the colour still prints, by the simple
                        // separation of its RGB value, instead of as blank media.
                        Rgb rgb = c.engine.models().LabToRgb(Lab{double(L), double(a), double(b)});
                        inks = separateWithoutProfile(c.engine, rgb.r, rgb.g, rgb.b);
                    } else {
                        inks = separateWithProfile(c.engine, L, a, b, true);
                    }
                } else {
                    int32_t r = std::min(4 * i, 255), g = std::min(4 * j, 255), b = std::min(4 * k, 255);
                    inks = noProfile ? separateWithoutProfile(c.engine, r, g, b)
                                     : separateWithProfile(c.engine, r, g, b, false);
                }
                writeNode(table, planes_, e, inks);
            }
        }
    }
    c.ui.setProgressPosition(100);
    c.ui.closeProgress();
}

void ColourLookupTable::fixWhite(int32_t inputMode, const ColourEngine& engine) {
    InkValues none = separateCmyk(engine, 0, 0, 0, 0);
    if (inputMode == VZ_INPUT_LAB) {
        writeNode(data_.data(), planes_, lookupNode(64, 32, 32), none);
        return;
    }
    for (int32_t i : {63, 64})
        for (int32_t j : {63, 64})
            for (int32_t k : {63, 64}) writeNode(data_.data(), planes_, lookupNode(i, j, k), none);
}

void ColourLookupTable::buildOrLoad(int32_t inputMode, int32_t planes, LookupTableContext& c) {
    DriverState& state = c.state;
    std::string profilePath = ResolveProfilePath(state.profileName(), c.hostFolder);
    GmaRecord gma = state.gma();
    // Only a job that names no profile prints by the simple separation (with its
    // warning); a named profile that cannot separate fails the job instead of
    // printing blank or wrong.
    bool noProfile = c.switches.useDefaultSeparation || profilePath.empty() || gma.method == 2;
    free();
    c.engine.blackGeneration() = state.blackGeneration();
    if (inputMode > 2) return;
    if (!noProfile) requireSeparatingProfile(profilePath);
    if (noProfile && gma.method != 2)
        c.ui.messageBox("No Profile selected!\rYou will not obtain correct results.", "Warning", MessageButtons::Ok,
                        MessageIcon::Warning);
    try {
        c.engine.LoadProfile(state.profileName(), true, 0.0);
        if (c.switches.disableGma) {
            gma.disabled = true;
            state.setGma(gma);
        }
        c.engine.SetWorkingGma(state.gma());
        c.engine.blackGeneration() = state.blackGeneration();

        data_.assign(std::size_t(planes) * kLookupNodes, 0);
        planes_ = planes;
        if (!c.switches.disableLutCache)
            cacheFile_ = c.cacheFolder / lookupTableCacheName(lookupTableCacheKey(inputMode, planes, state));
        fromCache_ = !cacheFile_.empty() && readCache(cacheFile_, noProfile ? std::string() : profilePath);
        if (!fromCache_) build(inputMode, noProfile, c);
        fixWhite(inputMode, c.engine);
        // A table read from the cache is already there as it stands.
        std::optional<uint64_t> space = freeSpace(c.cacheFolder);
        if (!cacheFile_.empty() && !fromCache_ && space && *space > kCacheFreeSpace) {
            try {
                writeFileAtomically(cacheFile_, data_, 0600);
            } catch (const FileError&) {
                // Not cached: the next job builds the table again.
            }
        }
        c.engine.FreeProfile();
        c.engine.LoadProfile(state.profileName(), false, 0.0);
        c.ui.processMessages();
    } catch (...) {
        c.ui.closeProgress();
        c.engine.FreeProfile();
        try {
            c.engine.LoadProfile(state.profileName(), false, 0.0);
        } catch (...) {
            // The profile that just failed may fail again; the job fails either way.
        }
        c.ui.processMessages();
        free();
        throw;
    }
}

}  // namespace vz
