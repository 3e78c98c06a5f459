// The printer settings dialog without its window: what each page shows from
// the settings block and what each control and command does to it. Changes go
// into the plug-in's block at once, as the pages' previews follow them; OK saves
// the block, Cancel leaves the store as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bitmap.h"
#include "output/print_status_model.h"
#include "platform/shell.h"
#include "plugin/plugin.h"
#include "plugin/profile_printouts.h"
#include "plugin/settings_presets.h"

namespace vz {

// The mode radio buttons of the General page; Custom is the hidden one, shown
// for a profile made for none of the three modes.
enum class PrintMode { Custom, Draft, Normal, HiRes };

// What the dialog's own controls hold when the block takes them (OK, a stored
// preset): the profile edit box, the queue list and the output file.
struct DialogControls {
    std::string profileName;
    int32_t printerIndex = -1;  // -1: no queue selected, the default queue
    bool ripToFile = false;
    std::string outputFile;  // taken only with ripToFile
};

class SettingsDialogModel {
public:
    // `programInstalled` says whether a program is on PATH (tests replace it).
    explicit SettingsDialogModel(Plugin& plugin, std::function<bool(const std::string&)> programInstalled = {});

    DriverState& state() { return plugin_.state(); }
    UserInteraction& ui() { return plugin_.ui(); }
    JobSwitches& switches() { return plugin_.switches(); }
    const std::filesystem::path& hostFolder() const { return plugin_.folders().hostFolder; }
    // What the windows the dialog opens work on: the colour engine (the black
    // generation editor, the profile manager), the folder settings (the paths
    // dialog) and the profile folders and compiler (the profile manager).
    ColourEngine& colourEngine() { return plugin_.colourEngine(); }
    FolderSettings folderSettings() { return FolderSettings(plugin_.store(), plugin_.folders()); }
    ProfileManagerSetup profileManagerSetup() const { return plugin_.profileManagerSetup(); }
    // The user manual's chapter on this dialog.
    std::string manualPage() const;  // "<host folder>/Manual/index.html#settings"

    // "TakeSettings": the controls into the block.
    void take(const DialogControls& controls);
    // OK: takes the controls; with a problem of the profile check it asks whether
    // to go on (No keeps the dialog open: false); then saves the block to the
    // store. A store that cannot be written is reported and keeps the dialog open.
    bool accept(const DialogControls& controls);
    // "Reset Default": after a Yes, the defaults with the queue and the profile
    // kept. False when the person said No.
    bool resetDefaults();

    // General page.
    static constexpr std::string_view kPrinterName = "Zidiru DI540 Zezozi Vuvaru D2.1";
    std::string description() const;  // "Vezezu_DO Size: 2240"
    ProfileCheck profileCheck() const { return plugin_.checkProfile(); }
    // The mode the profile was made for (its "Output_Catagory").
    PrintMode checkedMode() const;
    // A mode button: the mode's resolution, passes and dot style, then the
    // closest profile of the ink set for them, preferring one made for the mode
    // (none when no profile of the ink set is there). A profile made for another
    // mode keeps the mode the person chose, so the profile check tells the mismatch.
    void applyPrintMode(PrintMode mode);

    // Presets: the names, "Store Current Settings" (asks for a name, proposing
    // `selected`; the name stored, nullopt when none was given), choosing one
    // (false when it could not be read: the block stays), and removing one after a
    // Yes (false otherwise).
    std::vector<std::string> presetNames() const { return presets_.names(); }
    std::optional<std::string> storePreset(const std::string& selected, const DialogControls& controls);
    bool choosePreset(const std::string& name);
    bool removePreset(const std::string& name);

    // Output page: the queue names in the system's order; the queue page of the
    // chosen queue (the default one for -1) in the print server's web pages, for
    // its jobs or for its settings; "Add", which after a Yes starts the desktop's
    // printer tool or else opens the print server's administration page, and
    // gives the index of a queue that appeared meanwhile.
    std::vector<std::string> queueNames();
    void openQueuePage(int32_t index, bool properties, Shell& shell);
    std::optional<int32_t> addQueue(Shell& shell);
    // "Send File": the print file sent unchanged to the block's queue; 1 when sent.
    int32_t sendFile(const std::string& file);

    // Profiles page: the gamut picture (framed on `background`), the
    // description lines and the tone graph of the selected profile; the profile
    // files a person may choose from; choosing one (applied whole, as a job
    // applies it; a profile that cannot be used is reported and changes
    // nothing: false); "Find Closest..".
    Bitmap gamutPicture(PixelColour background);
    std::vector<std::string> descriptionLines() const;
    Bitmap toneGraph(PixelColour face) const;
    std::vector<std::string> profileFiles() const { return plugin_.profileFiles(); }
    bool chooseProfile(const std::string& path);
    void findClosestProfile();

    // The "Advanced" menu: "Write GMA to Profile", "Set DebugPrintMode" and "Flush Cache".
    void writeGmaToProfile();
    void setDebugPrintMode();
    void flushCache() { plugin_.flushCache(); }

    // The printouts of the "Advanced" menu and the pages' print buttons, asking
    // the person; the sheets name the profile service's mail address when it is set.
    ProfilePrintouts printouts();
    // The request wizard the customer sheets run first.
    RequestWizard requestWizard();
    // The upload mail of the second custom sheet, written into the temporary
    // folder and opened through `shell`; none when the service's sender or
    // address is not set (the person is then told where to send the file).
    UploadMail uploadMail(Shell& shell);
    // Where the profile file dialogs open: the cache folder, the profile folder.
    std::string cacheFolder() const;
    std::string profileFolder() const;
    // "Edit GMA Window": the gamut-mapping tools on the block; their answer.
    bool editGma() { return plugin_.chooseData(VZ_CHOOSE_GMA_TOOLS); }

    // Where "Rip to file" starts looking.
    std::string ripFolder() const;

    // Dither page.
    std::string dataFolder() const;
    Bitmap ditherPreview(const VzBitmap& sample, bool singleChannel) const;

    // GCR page: a preset radio button or the ink substitution mode into the
    // block; the graph of the block's black generation.
    void applyGcrPreset(int preset);
    // "Custom GCR": `editor` (the black generation editor) works on the colour
    // engine's working record, filled from the block, with the block's profile
    // loaded while it is open; what it accepts goes into the block. Its answer.
    bool editBlackGeneration(const std::function<bool()>& editor);
    void setInkSubstitutionMode(int32_t mode);
    RgbImage gcrGraph(int32_t width, int32_t height);

private:
    Plugin& plugin_;
    std::function<bool(const std::string&)> programInstalled_;
    SettingsPresets presets_;
};

// True when `program` is an executable file in one of the PATH folders.
bool ProgramOnPath(const std::string& program);
// The print server's page of a queue: "http://localhost:631/printers/NAME",
// the name taken up to a first " on " and percent-encoded.
std::string QueuePageAddress(std::string_view queueName);

}  // namespace vz
