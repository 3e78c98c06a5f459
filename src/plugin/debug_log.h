// The plug-in's line logger for the loading side. Silent unless enabled: the
// environment variable VEZEZU_DO_DEBUG_LOG names the file to append to.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/user_interaction.h"

namespace vz {

class DebugLog {
public:
    explicit DebugLog(UserInteraction& ui);

    bool enabled() const { return enabled_; }
    void enable(std::filesystem::path file);
    // Appends one line (a lone "-" becomes 49 hyphens), opening and closing the
    // file each time. The first failure turns the log off and says so once.
    void write(std::string_view message);

private:
    UserInteraction& ui_;
    std::filesystem::path file_;
    bool enabled_ = false;
};

}  // namespace vz
