/*
 * Turns a job's option text into driver settings in three stages. JobChoices merges the PPD
 * defaults with the command line, readJobSettings checks the choices against the option tables and
 * the profile folder, and the two apply functions hand the result to the driver session. An empty
 * optional means "leave the driver's value alone" all the way through. applyJobSettings covers
 * what holds for the whole job, while applyPageSettings takes the resolution and sheet size of one
 * page.
 */
#include "cups/job_settings.h"

#include <cups/cups.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "cups/job_options.h"
#include "vezezu_do/vezezu_do.h"

namespace vzcups {

namespace {

// Settings-block fields the public header does not name: two Boolean bytes.
constexpr int kRollMediaOffset = 25;
// This is the higher of the two offsets, so a block long enough for this byte also holds the roll
// byte at 25; the length check in applyJobSettings relies on that.
constexpr int kNarrowCarriageOffset = 26;

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Text of blanks alone gives an empty string. The carriage return is in the set because
// std::getline leaves it at the end of each line of a CRLF file.
std::string trimmed(const std::string& text) {
    std::size_t from = text.find_first_not_of(" \t\r"), to = text.find_last_not_of(" \t\r");
    return from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
}

// Gives nullopt both when the job does not mention the option and when it chooses Profile, so
// callers need only one test for "do not touch". Zero is a real value: InkSet=CMYK returns 0, not
// nullopt. A keyword outside the table throws, with the accepted ones listed.
std::optional<int32_t> choose(const JobChoices& choices, const JobOption& option) {
    std::optional<std::string> chosen = choices.find(std::string(option.keyword));
    if (!chosen) return std::nullopt;
    std::optional<int32_t> value = choiceValue(option, *chosen);
    if (!value)
        throw OptionError("unknown " + lower(std::string(option.label)) + " \"" + *chosen + "\" (" +
                          std::string(option.keyword) + " is one of " + choiceList(option) + ")");
    if (*value == kAsProfile) return std::nullopt;
    return value;
}

void setOrFail(riphost::HostSession& session, int32_t code, const std::string& value, const char* what) {
    if (!session.setDatatype(code, value)) throw OptionError(std::string("the driver refused the ") + what + " " + value);
}

}  // namespace

// The PPD is read first and the command line second, into the same map, so an option given with
// the job overwrites the queue's default. A PPD that cannot be opened simply contributes no
// defaults.
JobChoices::JobChoices(const std::string& commandLine, const std::filesystem::path& ppd) {
    if (!ppd.empty()) {
        std::ifstream in(ppd);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("*Default", 0) != 0) continue;
            std::size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            // The 8 is the length of "*Default": the line "*DefaultInkSet: Profile" is stored as
            // "inkset" with the value "Profile". If a keyword appears twice, the later line wins.
            values_[lower(line.substr(8, colon - 8))] = trimmed(line.substr(colon + 1));
        }
    }
    cups_option_t* options = nullptr;
    int count = cupsParseOptions(commandLine.c_str(), 0, &options);
    for (int i = 0; i < count; ++i) values_[lower(options[i].name)] = options[i].value;
    cupsFreeOptions(count, options);
}

std::optional<std::string> JobChoices::find(const std::string& keyword) const {
    auto it = values_.find(lower(keyword));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

JobSettings readJobSettings(const JobChoices& choices, const std::filesystem::path& profileFolder) {
    JobSettings s;
    if (std::optional<std::string> name = choices.find(std::string(kProfileOption)); name && !name->empty()) {
        // Only the installed profiles: a job must not name any file the filter can read.
        if (name->find('/') != std::string::npos || *name == "." || *name == "..")
            throw OptionError("a profile is named without a folder: \"" + *name + "\"");
        // The exact name is tried before the name with .icc added. The PPD's choices are file
        // stems, so a choice made from the PPD normally matches on the second try.
        for (const std::string& file : {*name, *name + ".icc"}) {
            std::error_code ec;
            if (std::filesystem::is_regular_file(profileFolder / file, ec)) {
                s.profile = profileFolder / file;
                break;
            }
        }
        if (s.profile.empty())
            throw OptionError("unknown profile \"" + *name + "\" (not in " + profileFolder.string() + ")");
    }
    s.inkSet = choose(choices, kInkSetOption);
    s.passes = choose(choices, kPassesOption);
    s.screenMode = choose(choices, kScreenOption);
    s.dotStyle = choose(choices, kDotStyleOption);
    s.intent = choose(choices, kIntentOption);
    // The table's 1 or 0 becomes a Boolean inside an optional, so "sheets" (false) stays distinct
    // from "not chosen" (empty).
    if (std::optional<int32_t> roll = choose(choices, kMediaSupplyOption)) s.roll = *roll != 0;
    if (std::optional<int32_t> narrow = choose(choices, kCarriageOption)) s.narrowCarriage = *narrow != 0;
    s.sheetWidthMm = choose(choices, kMediaWidthOption);
    return s;
}

void applyJobSettings(riphost::HostSession& session, const JobSettings& s) {
    const riphost::DriverExports& d = session.driver();
    if (d.chooseData == nullptr) throw OptionError("the driver cannot choose profiles");
    const bool appliesWhole = d.lastError != nullptr;
    if (!s.profile.empty()) {
        setOrFail(session, VZ_DT_PROFILE, s.profile.string(), "profile");
        // chooseData returns true on success, the reverse of the driver's job calls. Which request
        // is made depends on whether the driver exports lastError.
        if (appliesWhole ? !d.chooseData(VZ_CHOOSE_APPLY_PROFILE) : !d.chooseData(VZ_CHOOSE_DEFAULT_GMA))
            throw OptionError(session.failure("the profile " + s.profile.filename().string() + " cannot be used"));
    } else if (appliesWhole && session.getDatatype(VZ_DT_PROFILE).empty() &&
               !d.chooseData(VZ_CHOOSE_APPLY_CLOSEST_PROFILE)) {
        std::fprintf(stderr, "WARNING: %s; printing without colour correction\n",
                     session.failure("no profile fits the settings").c_str());
    }
    // The single choices must follow the profile: applying a profile whole after them could
    // replace what the job asked for.
    if (s.inkSet) session.setBlockInt32(VZ_DS_INK_SET, *s.inkSet);
    if (s.passes) session.setBlockInt32(VZ_DS_PASSES, *s.passes);
    if (s.screenMode) session.setBlockInt32(VZ_DS_SCREEN_MODE, *s.screenMode);
    if (s.dotStyle) session.setBlockInt32(VZ_DS_DOT_STYLE, *s.dotStyle);
    // The intent's record of the profile replaces its default mapping.
    if (s.intent) setOrFail(session, VZ_DT_INTENT, std::to_string(*s.intent), "rendering intent");
    if (s.roll || s.narrowCarriage) {
        std::vector<uint8_t> block = session.settingsBlock();
        // The two media bytes are changed in a copy of the settings block, which then goes back to
        // the driver as a whole, so the rest of the block keeps its current contents.
        if (block.size() <= std::size_t(kNarrowCarriageOffset)) throw OptionError("the driver's settings block is too short");
        if (s.roll) block[kRollMediaOffset] = *s.roll ? 1 : 0;
        if (s.narrowCarriage) block[kNarrowCarriageOffset] = *s.narrowCarriage ? 1 : 0;
        if (!session.offerSettingsBlock(block)) throw OptionError("the driver refused the media settings");
    }
    // Asked last, because the answer has to reflect the profile together with every override made
    // above. The ink set case is recognised by the opening words of the driver's message, so this
    // text must match the driver's exactly.
    if (std::string problem = session.getDatatype(VZ_DT_PROFILE_CHECK); !problem.empty()) {
        if (problem.rfind("Profile is designed for a different Ink Set", 0) == 0)
            throw OptionError(problem + " (leave InkSet at Profile, or choose the ink set's profile)");
        std::fprintf(stderr, "WARNING: %s\n", problem.c_str());
    }
}

void applyPageSettings(riphost::HostSession& session, const JobSettings& s, int32_t resolutionX, int32_t resolutionY,
                       double widthMm, double lengthMm) {
    setOrFail(session, VZ_DT_RESOLUTION_X, std::to_string(resolutionX), "resolution");
    setOrFail(session, VZ_DT_RESOLUTION_Y, std::to_string(resolutionY), "resolution");
    // Without a media choice nothing is sent, just as for a roll. For sheets a chosen width wins
    // over the page's; otherwise the page is rounded to whole millimetres, so 609.6 mm is sent as
    // 610.
    if (s.roll && !*s.roll) {
        setOrFail(session, VZ_DT_MEDIA_WIDTH, std::to_string(s.sheetWidthMm ? *s.sheetWidthMm : std::lround(widthMm)),
                  "sheet width");
        setOrFail(session, VZ_DT_MEDIA_LENGTH, std::to_string(std::lround(lengthMm)), "sheet length");
    }
}

}  // namespace vzcups
