// riphost profiles: the driver's profile manager (Choose_Plugin_Data 24); the
// chosen profile is applied whole and the settings block kept. Also stores the
// addresses the manager and the upload mail use.
#pragma once

#include <optional>
#include <string>

#include "host/host_session.h"

namespace riphost {

struct ProfilesOptions {
    // Given values are stored (the manager is then not opened).
    std::optional<std::string> webUpdate;      // the profile download page
    std::optional<std::string> uploadSender;   // "\"Name\" <address>"
    std::optional<std::string> uploadAddress;  // where profile sheets are mailed
    bool quiet = false;

    bool storesSettings() const { return webUpdate || uploadSender || uploadAddress; }
};

// Stores the given addresses in the driver's settings store; throws HostError
// when it cannot.
void storeProfileServiceSettings(const ProfilesOptions& options);

// 0 when a profile was chosen and applied, or the person closed the manager
// without a choice (nothing changed); 1 when there is no display to show it on
// or the choice could not be applied (nothing changed).
int runProfiles(HostSession& session, const ProfilesOptions& options);

}  // namespace riphost
