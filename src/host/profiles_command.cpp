// riphost profiles.
#include "host/profiles_command.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/driver_library.h"
#include "platform/settings_store.h"

namespace riphost {

namespace {

// The key the driver reads the profile service's addresses from.
constexpr std::string_view kProfileServiceKey = "\\software\\Kestrawyn\\Profile Service";

// Judges by the environment alone, without trying to open a display. VEZEZU_DO_HEADLESS set to
// exactly "1" overrides the rest; otherwise one non-empty variable of the three is enough, and a
// variable that is set but empty does not count.
bool displayAvailable() {
    const char* headless = std::getenv("VEZEZU_DO_HEADLESS");
    if (headless != nullptr && std::string_view(headless) == "1") return false;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

void storeProfileServiceSettings(const ProfilesOptions& options) {
    vz::FileSettingsStore store(vz::FileSettingsStore::defaultRoot());
    try {
        // Each value is tested for being given, not for having content: an empty string on the
        // command line is written, while an absent option leaves the stored value alone.
        if (options.webUpdate) store.writeString(kProfileServiceKey, "WebUpdate", *options.webUpdate);
        if (options.uploadSender) store.writeString(kProfileServiceKey, "UploadSender", *options.uploadSender);
        if (options.uploadAddress) store.writeString(kProfileServiceKey, "UploadAddress", *options.uploadAddress);
    } catch (const std::exception& e) {
        throw HostError(std::string("the profile service settings were not stored: ") + e.what());
    }
}

int runProfiles(HostSession& session, const ProfilesOptions& options) {
    if (session.driver().chooseData == nullptr) throw HostError("the driver has no profile manager");
    // Tested before the manager is called, so a missing display ends with a message and exit code
    // 1 instead of an attempt to open a window.
    if (!displayAvailable()) {
        std::fprintf(stderr, "riphost: no display to show the profile manager on; the settings are unchanged\n");
        return 1;
    }
    // Zero covers both a closed manager and a profile that could not be applied. Only lastError
    // tells them apart: a text means failure and 1, an empty one means no choice and 0.
    if (!session.driver().chooseData(VZ_CHOOSE_PROFILE_MANAGER)) {
        const std::string reason = session.lastError();
        if (!reason.empty()) {
            std::fprintf(stderr, "riphost: the chosen profile cannot be used: %s; the settings are unchanged\n",
                         reason.c_str());
            return 1;
        }
        if (!options.quiet) std::fprintf(stderr, "no profile chosen; the settings are unchanged\n");
        return 0;
    }
    // Reached only after a successful choice; the returns above leave the stored settings block as
    // it was.
    session.keepSettingsBlock();
    if (!options.quiet)
        std::fprintf(stderr, "profile %s: %s x %s dpi\n", session.getDatatype(VZ_DT_PROFILE).c_str(),
                     session.getDatatype(VZ_DT_RESOLUTION_X).c_str(), session.getDatatype(VZ_DT_RESOLUTION_Y).c_str());
    return 0;
}

}  // namespace riphost
