// Profiles and the printer settings: applying a profile's printed settings to the
// settings block, finding and applying the profile closest to the settings, and
// checking the selected profile against them.
//
// The settings block belongs to the plug-in layer above us, so the operations
// take any object with the block's accessors (ProfileSettingsBlock); the plug-in
// passes its DriverState as it is. The print-mode preset stays the block's own
// applyPreset, called here at the point where a profile's mode takes effect.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "colour/black_generation_settings.h"
#include "colour/gma_record.h"
#include "colour/gma_section.h"
#include "profiles/profile_file.h"
#include "profiles/profile_search.h"

namespace vz {

template <class State>
concept ProfileSettingsBlock =
    requires(State& s, const State& cs, std::string_view text, int32_t n, const BlackGenerationSettings& bg,
             const GmaRecord& gma) {
        { cs.profileName() } -> std::convertible_to<std::string>;
        { cs.resolutionX() } -> std::convertible_to<int32_t>;
        { cs.resolutionY() } -> std::convertible_to<int32_t>;
        { cs.inkSet() } -> std::convertible_to<int32_t>;
        { cs.gma() } -> std::convertible_to<GmaRecord>;
        s.setProfileName(text);
        s.setBlackGeneration(bg);
        s.setResolutionX(n);
        s.setResolutionY(n);
        s.setInkSet(n);
        s.setGma(gma);
        s.applyPreset(text);  // "DRAFT", "HIRES", "CUSTOM" or any other mode name
    };

inline constexpr std::size_t kProfileNameMax = 255;

// What applying one profile writes, worked out before anything is written.
struct ProfileApplication {
    std::string profileName;  // the resolved path, at most 255 characters
    bool profileFound = false;  // false: only profileName is written
    BlackGenerationSettings blackGeneration;  // the working record with the profile's values
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;
    int32_t inkSet = 0;      // by the profile's ink-set name
    std::string printMode;   // the profile's "Output_Catagory", for applyPreset
};

// Reads the profile `name` (resolved against the host folder). Begin, Smoothing,
// TransitionEnd, Effect and InkLimit come from the profile, Mode stays that of
// `working`. An empty name, or one whose file does not exist, gives a plan that
// changes the profile name only.
ProfileApplication PlanProfileApplication(std::string_view name, const std::filesystem::path& hostFolder,
                                          const BlackGenerationSettings& working);

// Copies the profile's printed settings into the block: profile name, black
// generation (into `working` as well, the colour engine's record, whose Mode is
// kept), resolutions, ink set, then the print-mode preset, which for "DRAFT",
// "HIRES" and every mode but "CUSTOM" overrides the resolutions just written and
// sets passes and dot style. A missing profile file sets only the profile name
// (the profile check then reports it) and returns false.
template <ProfileSettingsBlock State>
bool ApplyProfile(State& state, std::string_view name, const ProfileLocations& where,
                  BlackGenerationSettings& working) {
    ProfileApplication plan = PlanProfileApplication(name, where.hostFolder, working);
    state.setProfileName(plan.profileName);
    if (!plan.profileFound) return false;
    working = plan.blackGeneration;
    state.setBlackGeneration(working);
    state.setResolutionX(plan.resolutionX);
    state.setResolutionY(plan.resolutionY);
    state.setInkSet(plan.inkSet);
    state.applyPreset(plan.printMode);
    return true;
}

// The record the closest-profile search looks for: the selected profile's own
// (defaults when there is none) with category "CLR", printer "VEZEZU_SOL" and the
// current ink set and resolutions; ink, media and print mode stay the selected
// profile's, so the search prefers profiles for the same ink, media and mode.
ProfileSearchInfo WantedProfileInfo(std::string_view profileName, int32_t resolutionX, int32_t resolutionY,
                                    int32_t inkSet, const std::filesystem::path& hostFolder);

// Finds the profile closest to the settings in `folders` (scanned in order, ties
// going to the earlier file), applies it and loads its default gamut-mapping
// record into the block's Gma. When nothing fits (no profile at all, or the best
// scores below `minimumScore`; -1 means only files of another kind or printer
// family, 0 only profiles of another ink set) the profile name is cleared and
// nothing else changes; the caller tells the user from the empty name. A default
// record whose GMA value cannot be read leaves Gma as it was. Returns the search's
// result.
template <ProfileSettingsBlock State>
ProfileMatch FindAndApplyClosestProfile(State& state, const ProfileLocations& where,
                                        std::span<const std::filesystem::path> folders, int minimumScore,
                                        BlackGenerationSettings& working) {
    ProfileSearchInfo wanted =
        WantedProfileInfo(state.profileName(), state.resolutionX(), state.resolutionY(), state.inkSet(), where.hostFolder);
    ProfileMatch match = FindClosestProfile(wanted, folders);
    if (match.path.empty() || match.score < std::max(minimumScore, 0)) {
        state.setProfileName("");
        return match;
    }
    // A file that went away since the scan leaves the record in use alone.
    if (!ApplyProfile(state, match.path, where, working)) return match;
    GmaRecord gma = state.gma();
    try {
        ReadDefaultGma(match.path, where.hostFolder, gma);
        state.setGma(gma);
    } catch (const GmaSectionError&) {
        // the profile's default record is broken; the one in use stays
    }
    return match;
}

// The same over the "ProfileDir" folder alone, taking any profile of this
// printer family.
template <ProfileSettingsBlock State>
ProfileMatch FindAndApplyClosestProfile(State& state, const ProfileLocations& where,
                                        BlackGenerationSettings& working) {
    return FindAndApplyClosestProfile(state, where, std::span<const std::filesystem::path>(&where.profileFolder, 1), 0,
                                      working);
}

// The outcome of checking the selected profile, as the settings dialog shows it.
struct ProfileCheck {
    bool problem = false;
    std::string problemText;  // the most serious problem, else the kind of profile
    std::string profileLine;  // "Profile NORMAL (720 x 720 dpi.)"
    std::string currentLine;  // "Current 720 x 720 dpi."
    std::string inkSetLine;   // "Inkset P: 1  C: 1"
    bool operator==(const ProfileCheck&) const = default;
};

// Compares a profile's identity with the current resolutions and ink set: a
// missing or wrong file outranks a wrong ink set, which outranks a resolution more
// than 10 dpi off in either direction.
ProfileCheck CheckProfileInfo(const ProfileSearchInfo& profile, int32_t resolutionX, int32_t resolutionY,
                              int32_t inkSet);

ProfileCheck CheckProfileAgainstSettings(std::string_view profileName, int32_t resolutionX, int32_t resolutionY,
                                         int32_t inkSet, const std::filesystem::path& hostFolder);

template <ProfileSettingsBlock State>
ProfileCheck CheckProfileAgainstSettings(const State& state, const ProfileLocations& where) {
    return CheckProfileAgainstSettings(state.profileName(), state.resolutionX(), state.resolutionY(), state.inkSet(),
                                       where.hostFolder);
}

}  // namespace vz
