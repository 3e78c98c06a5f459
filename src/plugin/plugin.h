// The plug-in object: everything the loaded library keeps for its lifetime (the
// settings block, the job status, the services of the platform) and the work
// behind each export. The exports reach one instance; tests build their own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "colour/colour_engine.h"
#include "output/halftone_tables.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/settings_store.h"
#include "platform/spooler.h"
#include "platform/user_interaction.h"
#include "plugin/debug_log.h"
#include "plugin/driver_state.h"
#include "plugin/gma_tools.h"
#include "plugin/job_status.h"
#include "plugin/job_switches.h"
#include "plugin/print_job.h"
#include "plugin/status_window.h"
#include "profiles/profile_file.h"
#include "profiles/profile_settings.h"

namespace vz {

struct PluginServices {
    SettingsStore& store;
    UserInteraction& ui;
    Clock& clock;
    Spooler& spooler;
    WindowFactory& windows;
    Folders folders;
};

class Plugin {
public:
    explicit Plugin(PluginServices services);

    DriverState& state() { return state_; }
    const DriverState& state() const { return state_; }
    JobStatus& jobStatus() { return jobStatus_; }
    DebugLog& debugLog() { return debugLog_; }
    ColourEngine& colourEngine() { return engine_; }
    PrintJob& job() { return job_; }
    JobSwitches& switches() { return switches_; }
    const Folders& folders() const { return services_.folders; }
    SettingsStore& store() { return services_.store; }
    UserInteraction& ui() { return services_.ui; }
    Spooler& spooler() { return services_.spooler; }
    WindowFactory& windows() { return services_.windows; }
    GmaTools& gmaTools() { return gmaTools_; }

    void queryPrinter(uint8_t* record) const;
    // Notes where the profile-load routine lives in the log settings file, loads
    // the stored settings block and, when there is none (or not a whole one), sets
    // the defaults and stores them at once.
    void initialize(uintptr_t profileLoadRoutine);
    // Frees the loaded profile and the soft-proof picture.
    void finalize();

    // The job's profile without its device table, with the job's gamut mapping.
    void loadProfile();
    void freeProfile();
    // The windows and records a host opens by number; false for a code that does
    // nothing here. Codes 26 and 27 (a profile applied whole, the closest profile
    // applied) throw Error with the reason when they cannot; so does 24 (the
    // profile manager) when its choice cannot be applied, the settings then
    // unchanged; 24 is false when nothing was chosen or there is no display. Code
    // 12 (the black generation editor, its accepted settings stored) and code 28
    // (the paths dialog) throw Error when there is no display, changing nothing.
    bool chooseData(int32_t code);

    void setData(const uint8_t* block, int32_t count);
    int32_t getData(uint8_t* block) const;
    // False when the text of a numeric data type is not a number; the field then
    // keeps its value.
    bool setDatatype(int32_t code, std::string_view value);
    std::string getDatatype(int32_t code) const;
    const uint8_t* getSettings(uint8_t* record);
    void getGmaDesc(uint8_t* buffer) const;

    void setDefaults();

    // The profile named by ProfileName (a bare name, with or without ".icc", is
    // looked for in the profile folders) applied whole: its ink set, resolution,
    // print mode, ink limit and black generation, and its default gamut mapping.
    void applyNamedProfile();
    // The closest profile of the profile folders for the current ink set and
    // resolution, applied whole; throws when no profile of this ink set is there.
    void applyClosestProfile();
    // Empty when the settings suit the selected profile, else what contradicts it.
    std::string profileCheck() const;
    // What the profile manager works on: the profile folders, the compiler's
    // folders, the Web Update address
    // (also for the settings dialog's "Select Profile").
    ProfileManagerSetup profileManagerSetup() const;
    // The selected profile against the settings, with every text the settings
    // dialog shows.
    ProfileCheck checkProfile() const;
    // The profile files of the profile folders, in search order.
    std::vector<std::string> profileFiles() const;
    // The settings dialog (code 1, or 22 for its page size): true when it closed
    // with OK, which saved the block. Throws when there is no display to show it.
    bool runSettingsDialog(int32_t code);

    // Prints a bitmap through the job calls with the gamut mapping switched on or
    // off for it; true when the job ended with an error.
    bool ripBitmap(const VzBitmap& bitmap, int32_t inputMode, int32_t pointX, int32_t pointY, bool applyGma,
                   std::string_view jobName, std::string_view documentName);
    // "Flush Cache": deletes the cached lookup tables and says how many went.
    int32_t flushCache();
    // Sends a stored print file unchanged to the queue of the settings; 1 when sent.
    int32_t spoolPrintJob(const std::string& file);

private:
    // A dialog's accepted changes into the settings store; a store that cannot
    // be written is reported, the changes stay in force.
    void saveAcceptedState();
    // The test pages and profile sheets of the VZ_CHOOSE_SHEET_* codes; throws
    // std::runtime_error with the reason when nothing was printed.
    bool printSheet(int32_t code);
    ProfileLocations profileLocations() const;
    std::vector<std::filesystem::path> profileFolders() const;

    PluginServices services_;
    DriverState state_;
    JobStatus jobStatus_;
    DebugLog debugLog_;
    ColourEngine engine_;
    HalftoneState halftone_;
    JobSwitches switches_;
    PrintJob job_;
    GmaTools gmaTools_{*this, MonitorFile::defaultPath()};
    std::string inkMixture_;  // the last ink mixture's text (VZ_DT_INK_MIXTURE)
};

}  // namespace vz
