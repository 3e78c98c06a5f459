/*
 * Works out what applying a profile would change, which identity a search should look for, and how
 * a profile differs from the current settings. Names are resolved against the host folder and the
 * file is read through ReadProfileSearchInfo; the results go back as plain values. Nothing here
 * writes to the settings block: the templates in the header take these results and do that.
 */
#include "profiles/profile_settings.h"

#include <cstdlib>
#include <system_error>

#include "profiles/ink_set_names.h"

namespace vz {

namespace {

// With the error code, a path that cannot be examined counts as no file instead of throwing.
bool isFile(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Widened to 64 bits because two extreme 32-bit values would overflow when subtracted. A
// difference of exactly 10 still passes: 720 against 730 is accepted, 731 is not. The search score
// is more lenient and tolerates up to 19.
bool moreThan10Apart(int32_t a, int32_t b) { return std::llabs(int64_t(a) - int64_t(b)) > 10; }

}  // namespace

ProfileApplication PlanProfileApplication(std::string_view name, const std::filesystem::path& hostFolder,
                                          const BlackGenerationSettings& working) {
    ProfileApplication plan;
    std::string path = ResolveProfilePath(name, hostFolder);
    plan.profileName = path.substr(0, kProfileNameMax);
    // Set before the file test so that a plan without a profile still carries the working record;
    // Mode is not copied below and so keeps this value.
    plan.blackGeneration = working;
    // The defaults of a file that is not there would set 1 dpi and ink set 2;
    // such a profile changes nothing but the name, which the check then flags.
    if (!isFile(path)) return plan;

    // Passing `working` as the fallback means that a profile lacking one of the UCR values leaves
    // that value as it is now.
    ProfileSearchInfo info = ReadProfileSearchInfo(path, working);
    plan.profileFound = true;
    plan.blackGeneration.begin = info.begin;
    plan.blackGeneration.smoothing = info.smoothing;
    plan.blackGeneration.transitionEnd = info.transitionEnd;
    plan.blackGeneration.effect = info.effect;
    plan.blackGeneration.inkLimit = info.inkLimit;
    plan.resolutionX = info.xResolution;
    plan.resolutionY = info.yResolution;
    plan.inkSet = InkSetNumber(info.inkSetName);
    plan.printMode = info.outputCategory;
    return plan;
}

ProfileSearchInfo WantedProfileInfo(std::string_view profileName, int32_t resolutionX, int32_t resolutionY,
                                    int32_t inkSet, const std::filesystem::path& hostFolder) {
    // Without a readable profile, ink and media are empty and the mode is "CUSTOM", so a candidate
    // that names an ink scores 2 at most.
    ProfileSearchInfo wanted = ReadProfileSearchInfo(ResolveProfilePath(profileName, hostFolder));
    // These two must be set, since a missing profile's empty categories would make every "CLR"
    // candidate score -1.
    wanted.profileCategory = "CLR";
    wanted.printerCategory = "VEZEZU_SOL";
    wanted.inkSetName = std::string(InkSetName(inkSet));
    wanted.inkSetNumber = inkSet;
    wanted.xResolution = resolutionX;
    wanted.yResolution = resolutionY;
    return wanted;
}

ProfileCheck CheckProfileInfo(const ProfileSearchInfo& p, int32_t curX, int32_t curY, int32_t curInk) {
    const std::string px = std::to_string(p.xResolution), py = std::to_string(p.yResolution);
    const std::string cx = std::to_string(curX), cy = std::to_string(curY);
    ProfileCheck check;
    check.problemText = p.genericProfile ? "Generic Profile" : "Custom Profile";
    // The tests run from least to most serious and each overwrites the text of the one before.
    // With both resolution and ink set wrong, only the ink set is named.
    bool resolutionBad = moreThan10Apart(curX, p.xResolution) || moreThan10Apart(curY, p.yResolution);
    if (resolutionBad)
        check.problemText = "Profile Resolution (" + px + "x" + py + ") does not match current: " + cx + "x" + cy + ".";
    if (curInk != p.inkSetNumber) {
        check.problemText = "Profile is designed for a different Ink Set (" + p.inkSetName + "), not " +
                            std::string(InkSetName(curInk));
        check.problem = true;
    } else {
        check.problem = resolutionBad;
    }
    // A missing file ends up here as well, because its default category is empty.
    if (p.profileCategory != "CLR") {
        check.problemText = "Incorrect/Missing Profile";
        check.problem = true;
    }
    // The three lines are filled whatever the outcome; for a missing file this one reads "Profile
    // CUSTOM (1 x 1 dpi.)".
    check.profileLine = "Profile " + p.outputCategory + " (" + px + " x " + py + " dpi.)";
    check.currentLine = "Current " + cx + " x " + cy + " dpi.";
    check.inkSetLine = "Inkset P: " + std::to_string(p.inkSetNumber) + "  C: " + std::to_string(curInk);
    return check;
}

ProfileCheck CheckProfileAgainstSettings(std::string_view profileName, int32_t resolutionX, int32_t resolutionY,
                                         int32_t inkSet, const std::filesystem::path& hostFolder) {
    return CheckProfileInfo(ReadProfileSearchInfo(ResolveProfilePath(profileName, hostFolder)), resolutionX,
                            resolutionY, inkSet);
}

}  // namespace vz
