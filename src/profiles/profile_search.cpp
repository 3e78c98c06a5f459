/*
 * Finds the profile file that best fits a wanted identity. For each folder in turn, the search
 * lists the ".icc" files in a fixed order, reads each file's identity through IniFile and turns
 * the comparison with the wanted one into a single score. Nothing is kept between calls, so every
 * search reads the listed files again. The listing order matters, because it decides which of
 * several equal scores wins.
 */
#include "profiles/profile_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>

#include "platform/ini_file.h"

namespace vz {

namespace {

constexpr std::string_view kSearchInfo = "Search Info";
constexpr std::string_view kPrintedSettings = "PrintedSettings";

// The cut applies to the fallback as well as to a stored value, so no text from here exceeds 20
// bytes. The result is a copy and does not depend on `ini` staying alive.
std::string readText(const IniFile& ini, std::string_view key, std::string_view fallback) {
    std::optional<std::string_view> value = ini.value(kSearchInfo, key);
    std::string_view text = value ? *value : fallback;
    return std::string(text.substr(0, ProfileSearchInfo::kTextMax));
}

// The record keeps single precision; a value a float cannot hold is as
// unconvertible as one that is no number at all.
float readSingle(const IniFile& ini, std::string_view key, double fallback) {
    double value = ini.readFloat(kPrintedSettings, key, fallback);
    // Written as a negated <= so that NaN, which fails every comparison, is replaced too. A stored
    // 1e39 is beyond a float and also gives the fallback.
    if (!(std::fabs(value) <= double(std::numeric_limits<float>::max()))) value = fallback;
    // The fallback may come from the caller's working record and be NaN or infinite itself; 0 then
    // keeps the cast below within float range.
    if (!(std::fabs(value) <= double(std::numeric_limits<float>::max()))) value = 0.0;
    return static_cast<float>(value);
}

bool endsWithIcc(const std::string& name) {
    if (name.size() < 4) return false;
    std::string_view tail = std::string_view(name).substr(name.size() - 4);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return tail[0] == '.' && lower(tail[1]) == 'i' && lower(tail[2]) == 'c' && lower(tail[3]) == 'c';
}

}  // namespace

ProfileSearchInfo ReadProfileSearchInfo(const std::filesystem::path& path, const BlackGenerationSettings& current) {
    IniFile ini(path);
    ProfileSearchInfo info;
    // The key spellings here are the ones looked up in the files; a corrected spelling would miss
    // the stored value and silently yield the fallback.
    info.profileCategory = readText(ini, "Profile_Catagory", "");
    info.genericProfile = ini.readBool(kSearchInfo, "Generic_Profile", true);
    info.printerCategory = readText(ini, "PRN_Catagory", "");
    info.inkSetName = readText(ini, "INK_Set", "");
    info.inkCategory = readText(ini, "INK_Catagory", "");
    info.mediaCategory = readText(ini, "MEDIA_Catagory", "");
    info.outputCategory = readText(ini, "Output_Catagory", "CUSTOM");
    info.xResolution = ini.readInteger(kPrintedSettings, "XResolution", 1);
    info.yResolution = info.xResolution;
    info.begin = readSingle(ini, "UCR_X1", current.begin);
    info.smoothing = readSingle(ini, "UCR_Y1", current.smoothing);
    info.transitionEnd = readSingle(ini, "UCR_X2", current.transitionEnd);
    info.effect = readSingle(ini, "UCR_Y2", current.effect);
    info.inkLimit = ini.readInteger(kPrintedSettings, "UCR_MaxInk", current.inkLimit);
    info.mode = ini.readInteger(kPrintedSettings, "UCR_MODE", current.mode);
    info.inkSetNumber = ini.readInteger(kPrintedSettings, "Inkset", 0);
    return info;
}

int ScoreProfileMatch(const ProfileSearchInfo& wanted, const ProfileSearchInfo& candidate) {
    if (wanted.profileCategory != candidate.profileCategory || wanted.printerCategory != candidate.printerCategory)
        return -1;
    // From here each rule passed raises the score, so an earlier rule outweighs all later ones:
    // 720 against 740 dpi stops at 1 even with the same ink, media and mode, while 720 against 739
    // goes on and scores at least 2.
    if (wanted.inkSetNumber != candidate.inkSetNumber) return 0;
    // 64 bits: a broken file may hold any 32-bit resolution.
    if (std::llabs(int64_t(wanted.xResolution) - int64_t(candidate.xResolution)) >= 20) return 1;
    if (wanted.inkCategory != candidate.inkCategory) return 2;
    if (wanted.mediaCategory != candidate.mediaCategory) return 3;
    if (wanted.outputCategory != candidate.outputCategory) return 4;
    return 5;
}

std::vector<std::string> ListProfileFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    // If the folder cannot be opened, `ec` is set and the loop does not start; if a later step
    // fails, the loop ends and the files found so far are kept.
    for (; !ec && it != end; it.increment(ec)) {
        // A separate error code, so that an entry whose type cannot be read is skipped without
        // ending the scan through `ec`.
        std::error_code typeError;
        if (endsWithIcc(it->path().filename().string()) && it->is_regular_file(typeError)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end(), [](const std::filesystem::path& a, const std::filesystem::path& b) {
        return a.filename().string() < b.filename().string();
    });
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (const std::filesystem::path& p : found) paths.push_back(p.string());
    return paths;
}

ProfileMatch FindClosestProfile(const ProfileSearchInfo& wanted, const std::filesystem::path& folder) {
    return FindClosestProfile(wanted, std::span<const std::filesystem::path>(&folder, 1));
}

ProfileMatch FindClosestProfile(const ProfileSearchInfo& wanted, std::span<const std::filesystem::path> folders) {
    ProfileMatch best;
    for (const std::filesystem::path& folder : folders)
        for (const std::string& path : ListProfileFiles(folder)) {
            int score = ScoreProfileMatch(wanted, ReadProfileSearchInfo(path));
            // The empty-path test lets the first file in even at -1, which would not beat the
            // initial score of -1. Scores of -1, 3, 3 therefore select the second file.
            if (best.path.empty() || score > best.score) best = {path, score};
        }
    return best;
}

}  // namespace vz
