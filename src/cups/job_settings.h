// A job's options, as CUPS hands them to the filter (the command line's options,
// then the defaults of the queue's PPD), checked and handed to the driver.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/host_session.h"
#include "platform/error.h"

namespace vzcups {

// An option value the filter cannot use; the message is for the CUPS error line.
class OptionError : public vz::Error {
public:
    explicit OptionError(const std::string& message) : vz::Error(vz::ErrorKind::Invalid, message) {}
};

// Every option's choice for this job: an option of the command line, else the
// PPD's "*DefaultOption: choice".
class JobChoices {
public:
    JobChoices(const std::string& commandLine, const std::filesystem::path& ppd);
    std::optional<std::string> find(const std::string& keyword) const;

private:
    std::map<std::string, std::string> values_;  // keys in lower case
};

struct JobSettings {
    std::filesystem::path profile;  // empty: the settings' profile
    std::optional<int32_t> inkSet, passes, screenMode, dotStyle, intent;
    std::optional<bool> roll, narrowCarriage;
    std::optional<int32_t> sheetWidthMm;  // nullopt: the page's width
};

// Throws OptionError for a choice that is not offered, or a profile that is not in
// `profileFolder` (a profile is named without a folder, with or without ".icc").
JobSettings readJobSettings(const JobChoices& choices, const std::filesystem::path& profileFolder);

// The job's settings into the driver as riphost print gives them: the profile
// applied whole (without one, and none in the settings, the closest profile), then
// the choices that differ from it. A driver without VzLastError cannot apply a
// profile whole: it takes the profile's default mapping only. Throws OptionError
// when the driver refuses a setting, or when the ink set is not the profile's (its
// inks would print through the wrong planes); any other contradiction of the
// profile is a WARNING line.
void applyJobSettings(riphost::HostSession& session, const JobSettings& settings);

// The settings one page needs: its resolution and, for sheets, the sheet's size.
void applyPageSettings(riphost::HostSession& session, const JobSettings& settings, int32_t resolutionX,
                       int32_t resolutionY, double widthMm, double lengthMm);

}  // namespace vzcups
