#include "plugin/colour_lookup_table.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <span>
#include <stdexcept>
#include <thread>

#include "colour/colour_engine.h"
#include "colour/device_lut.h"
#include "colour/profile_paths.h"
#include "platform/atomic_file.h"
#include "platform/byte_io.h"
#include "platform/content_digest.h"
#include "platform/folders.h"
#include "plugin/ink_separation.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

namespace {

constexpr uint64_t kCacheFreeSpace = 524288000;  // 500 MiB
constexpr std::array<uint8_t, 8> kCacheMark{'V', 'Z', 'L', 'U', 'T', '#', '0', '1'};

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(p, ec);
}

// The trailer of a cached table: the mark, the source digest, then the check
// value over the planes, the mark and the digest.
std::array<uint8_t, kLookupCacheTrailer> cacheTrailer(std::span<const uint8_t> planes, uint64_t source) {
    std::array<uint8_t, kLookupCacheTrailer> t{};
    std::copy(kCacheMark.begin(), kCacheMark.end(), t.begin());
    writeU64(t.data() + 8, source);
    writeU64(t.data() + 16, contentDigest(planes, contentDigest(std::span(t.data(), 16))));
    return t;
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

uint32_t lookupTableCacheKey(int32_t inputMode, int32_t planes, const DriverState& state, bool gamutMapping) {
    uint32_t h = (inputMode == VZ_INPUT_LAB ? 1u : 0u) + 10u * uint32_t(planes) + uint32_t(inputMode);
    const auto& b = state.bytes();
    const int nameLength = b[driver_state_layout::kProfileName];
    for (int i = 0; i < nameLength; ++i) h = b[std::size_t(driver_state_layout::kProfileName + 1 + i)] + 131u * h;
    // The record as the job maps: a job that switches the mapping off is keyed
    // as the same settings with their Disabled flag set.
    const bool disabled = !gamutMapping;
    for (int i = driver_state_layout::kGma; i < driver_state_layout::kGma + GmaRecord::kSize; ++i) {
        uint8_t byte = b[std::size_t(i)];
        if (i == driver_state_layout::kGmaDisabled && (byte != 0) != disabled) byte = disabled ? 1 : 0;
        h = byte + 131u * h;
    }
    for (int i = 0; i < BlackGenerationSettings::kSize; ++i)
        h = b[std::size_t(driver_state_layout::kBlackGeneration + i)] + 131u * h;
    return h;
}

void ColourLookupTable::free() {
    transform_.reset();
    data_.clear();
    data_.shrink_to_fit();
    planes_ = 0;
    fromCache_ = false;
    cacheFile_.clear();
}

const ColourTransform& ColourLookupTable::transform() const {
    if (!transform_) throw std::logic_error("the job's colour separation is not prepared");
    return *transform_;
}

bool ColourLookupTable::readCache(uint64_t source) {
    // Used only as written for this very source: another size, mark, source digest
    // or check value (an older format, another profile or device table under the
    // same name, a file damaged in place) means the table is built again.
    std::error_code ec;
    if (!isFile(cacheFile_) || std::filesystem::file_size(cacheFile_, ec) != data_.size() + kLookupCacheTrailer || ec)
        return false;
    std::ifstream in(cacheFile_, std::ios::binary);
    std::array<uint8_t, kLookupCacheTrailer> stored{};
    in.read(reinterpret_cast<char*>(data_.data()), std::streamsize(data_.size()));
    in.read(reinterpret_cast<char*>(stored.data()), std::streamsize(stored.size()));
    // A table that does not check is built over, node by node.
    return in.gcount() == std::streamsize(stored.size()) && stored == cacheTrailer(data_, source);
}

void ColourLookupTable::writeCache(uint64_t source) const {
    std::vector<uint8_t> file(data_);
    const auto trailer = cacheTrailer(data_, source);
    file.insert(file.end(), trailer.begin(), trailer.end());
    try {
        writeFileAtomically(cacheFile_, file, 0600);
    } catch (const FileError&) {
        // Not cached: the next job builds the table again.
    }
}

bool ColourLookupTable::buildSlice(int32_t i, int32_t inputMode, bool noProfile, ColourModels& models,
                                   const JobSwitches& switches) {
    const ColourTransform& transform = *transform_;
    uint8_t* table = data_.data();
    for (int32_t j = 0; j < kLookupGrid; ++j) {
        // A line of 65 nodes takes well under a millisecond: the host's abort
        // is seen at once.
        if (switches.abortRequested.load(std::memory_order_relaxed)) return false;
        for (int32_t k = 0; k < kLookupGrid; ++k) {
            InkValues inks;
            if (inputMode == VZ_INPUT_LAB) {
                int32_t L = 100 * i / 64, a = 4 * j - 128, b = 4 * k - 128;
                if (noProfile) {
                    // Without a profile the colour still prints, by the simple
                    // separation of its RGB value, instead of as blank media.
                    Rgb rgb = models.LabToRgb(Lab{double(L), double(a), double(b)});
                    inks = separateWithoutProfile(transform, rgb.r, rgb.g, rgb.b);
                } else {
                    inks = separateWithProfile(transform, L, a, b, true);
                }
            } else {
                int32_t r = std::min(4 * i, 255), g = std::min(4 * j, 255), b = std::min(4 * k, 255);
                inks = noProfile ? separateWithoutProfile(transform, r, g, b)
                                 : separateWithProfile(transform, r, g, b, false);
            }
            writeNode(table, planes_, lookupNode(i, j, k), inks);
        }
    }
    return true;
}

void ColourLookupTable::build(int32_t inputMode, bool noProfile, LookupTableContext& c) {
    c.ui.setProgressText("Building Lookup Tables...");
    // The progress window fills a tile for every 4291 nodes done, in node order.
    constexpr int32_t kNodesPerTile = 4291;
    int32_t tilesDrawn = 0;
    auto showDone = [&](int32_t slices) {
        c.ui.setProgressPosition(100 * slices / kLookupGrid);
        for (; tilesDrawn * kNodesPerTile < slices * kLookupPlane; ++tilesDrawn) c.ui.drawProgressTile(tilesDrawn);
        c.ui.processMessages();
    };
    const int32_t threads = int32_t(std::clamp(c.cores, 1u, unsigned(kLookupGrid)));
    if (threads == 1) {
        // The L*a*b* nodes of the simple separation go through RGB first.
        ColourModels models = transform_->models();
        for (int32_t i = 0; i < kLookupGrid; ++i) {
            if (!buildSlice(i, inputMode, noProfile, models, c.switches)) throw JobAborted();
            showDone(i + 1);
        }
    } else {
        // The slices are independent: workers take them in turn while this
        // thread keeps the progress window and the host's messages going.
        std::atomic<int32_t> next{0};
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<bool> done(std::size_t(kLookupGrid), false);
        int32_t running = threads;
        bool aborted = false;
        std::exception_ptr failure;
        auto work = [&] {
            ColourModels models = transform_->models();
            bool stopped = false;
            try {
                for (int32_t i; !stopped && (i = next.fetch_add(1)) < kLookupGrid;) {
                    stopped = !buildSlice(i, inputMode, noProfile, models, c.switches);
                    std::lock_guard<std::mutex> lock(mutex);
                    done[std::size_t(i)] = !stopped;
                }
            } catch (...) {
                std::lock_guard<std::mutex> lock(mutex);
                if (!failure) failure = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            // Whatever ended this worker ends the others at their next slice.
            if (stopped || failure) next = kLookupGrid;
            aborted = aborted || stopped;
            --running;
            changed.notify_one();
        };
        {
            std::vector<std::jthread> workers;
            for (int32_t t = 0; t < threads; ++t) workers.emplace_back(work);
            std::unique_lock<std::mutex> lock(mutex);
            for (bool last = false; !last;) {
                last = running == 0;
                if (!last) changed.wait_for(lock, std::chrono::milliseconds(20));
                const int32_t finished = int32_t(std::find(done.begin(), done.end(), false) - done.begin());
                lock.unlock();
                showDone(finished);
                lock.lock();
            }
        }
        if (failure) std::rethrow_exception(failure);
        if (aborted) throw JobAborted();
    }
    c.ui.setProgressPosition(100);
    c.ui.closeProgress();
}

void ColourLookupTable::fixWhite(int32_t inputMode) {
    InkValues none = separateCmyk(*transform_, 0, 0, 0, 0);
    if (inputMode == VZ_INPUT_LAB) {
        writeNode(data_.data(), planes_, lookupNode(64, 32, 32), none);
        return;
    }
    for (int32_t i : {63, 64})
        for (int32_t j : {63, 64})
            for (int32_t k : {63, 64}) writeNode(data_.data(), planes_, lookupNode(i, j, k), none);
}

void ColourLookupTable::buildOrLoad(int32_t inputMode, int32_t planes, LookupTableContext& c, JobGamutMapping mapping) {
    DriverState& state = c.state;
    const std::string profilePath = ResolveProfilePath(state.profileName(), c.hostFolder);
    // Only a job that names no profile prints by the simple separation (with its
    // warning); a named profile that cannot separate fails the job instead of
    // printing blank or wrong.
    const bool noProfile = c.switches.useDefaultSeparation || profilePath.empty() || state.gma().method == 2;
    free();
    c.engine.blackGeneration() = state.blackGeneration();
    SeparationOptions options{state.gma(), !state.gma().disabled, false, state.blackGeneration()};
    if (mapping != JobGamutMapping::FromSettings) options.gamutMapping = mapping == JobGamutMapping::On;
    if (inputMode > 2) {
        // CMYK rows take the curves and tables of the profile the engine holds.
        transform_.emplace(c.engine, options);
        return;
    }
    if (!noProfile) requireSeparatingProfile(profilePath);
    if (noProfile && options.gma.method != 2)
        c.ui.messageBox("No Profile selected!\rYou will not obtain correct results.", "Warning", MessageButtons::Ok,
                        MessageIcon::Warning);
    try {
        c.engine.LoadProfile(state.profileName(), false, 0.0);
        if (c.switches.disableGma) {
            // The switch is recorded in the settings, as the person set it.
            GmaRecord gma = state.gma();
            gma.disabled = true;
            state.setGma(gma);
            options.gamutMapping = false;
        }
        options.deviceTable = !noProfile;
        try {
            transform_.emplace(c.engine, options);
        } catch (const DeviceLutError& e) {
            throw ProfileUnusable(std::string("the device lookup table of ") + profilePath + " does not load: " +
                                  e.what());
        }
        // A table of the simple separation is its own source, and is kept only
        // under the key of a job that names no profile.
        const uint64_t source = noProfile ? contentDigest(std::string_view("simple separation"),
                                                          transform_->sourceDigest())
                                          : transform_->sourceDigest();
        const bool cacheable = !c.switches.disableLutCache && (!noProfile || state.profileName().empty());

        data_.assign(std::size_t(planes) * kLookupNodes, 0);
        planes_ = planes;
        if (cacheable)
            cacheFile_ = c.cacheFolder / lookupTableCacheName(
                                             lookupTableCacheKey(inputMode, planes, state, options.gamutMapping));
        fromCache_ = !cacheFile_.empty() && readCache(source);
        if (!fromCache_) build(inputMode, noProfile, c);
        fixWhite(inputMode);
        // A table read from the cache is already there as it stands.
        std::optional<uint64_t> space = freeSpace(c.cacheFolder);
        if (!cacheFile_.empty() && !fromCache_ && space && *space > kCacheFreeSpace) writeCache(source);
        c.ui.processMessages();
    } catch (...) {
        c.ui.closeProgress();
        c.ui.processMessages();
        free();
        throw;
    }
}

}  // namespace vz
