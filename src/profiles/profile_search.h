// The identity of a profile ("Search Info" and "PrintedSettings") and the search
// for the profile that best fits the current settings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "colour/black_generation_settings.h"

namespace vz {

// One profile's identity as read from its file. Strings keep at most their first
// 20 characters; all comparisons on them are exact and case-sensitive.
struct ProfileSearchInfo {
    static constexpr std::size_t kTextMax = 20;

    std::string profileCategory;          // "Profile_Catagory": "CLR" printing profile, "TRC" part-1 file
    bool genericProfile = true;           // "Generic_Profile"
    std::string printerCategory;          // "PRN_Catagory": "VEZEZU_SOL" for our devices
    std::string inkSetName;               // "INK_Set", one of InkSetNames
    std::string inkCategory;              // "INK_Catagory"
    std::string mediaCategory;            // "MEDIA_Catagory"
    std::string outputCategory = "CUSTOM";  // "Output_Catagory": print mode
    int32_t xResolution = 1;              // "XResolution"
    int32_t yResolution = 1;              // also "XResolution": one value stands for both
    float begin = 0.0f;                   // "UCR_X1"
    float smoothing = 0.5f;               // "UCR_Y1"
    float transitionEnd = 1.0f;           // "UCR_X2"
    float effect = 1.0f;                  // "UCR_Y2"
    int32_t inkLimit = 1020;              // "UCR_MaxInk"
    int32_t mode = 1;                     // "UCR_MODE", carried but never applied
    int32_t inkSetNumber = 0;             // "Inkset"

    bool operator==(const ProfileSearchInfo&) const = default;
};

// Reads "Search Info" and "PrintedSettings". Missing or unconvertible values take
// their defaults; the black generation values default to `current` (the working
// record of the colour engine). A missing or unreadable file gives the defaults.
ProfileSearchInfo ReadProfileSearchInfo(const std::filesystem::path& path,
                                        const BlackGenerationSettings& current = {});

// How well `candidate` fits `wanted`, -1..5; the first rule that applies decides:
// -1 another kind of file or printer family, 0 another ink set number, 1 horizontal
// resolutions 20 dpi or more apart, 2 another ink, 3 another media, 4 another print
// mode, 5 all alike.
int ScoreProfileMatch(const ProfileSearchInfo& wanted, const ProfileSearchInfo& candidate);

// Full paths of the regular files in `folder` whose names end in ".icc" (in any
// case, as profiles copied from other systems are often named), sorted by file
// name byte by byte so that every scan of the same folder sees the same order.
// A missing or unreadable folder lists nothing.
std::vector<std::string> ListProfileFiles(const std::filesystem::path& folder);

struct ProfileMatch {
    std::string path;  // empty: the folder holds no profile
    int score = -1;
};

// The best-scoring profile of `folder`: the first listed file is the best until a
// later one scores strictly higher, so ties go to the file that sorts first. The
// score is returned beside the path so that callers can tell a real match from a
// file of another printer family (-1).
ProfileMatch FindClosestProfile(const ProfileSearchInfo& wanted, const std::filesystem::path& folder);
// The same over several folders scanned one after another, so that on equal
// scores a profile of an earlier folder wins.
ProfileMatch FindClosestProfile(const ProfileSearchInfo& wanted, std::span<const std::filesystem::path> folders);

}  // namespace vz
