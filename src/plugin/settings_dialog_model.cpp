/*
 * Carries out the commands of the printer settings dialog on the plug-in's settings block, asking
 * and reporting through the plug-in's message and input boxes. Values from the dialog's controls
 * enter the block through one step that both OK and storing a preset run first, so what is checked
 * or saved is what the person sees. Profile commands resolve the block's profile name to a path
 * before they read or write the file. Black generation lives twice, in the block and in the colour
 * engine's working record, and the GCR commands fill the record from the block before they change
 * it. The model holds a reference to the plug-in, which must outlive it.
 */
#include "plugin/settings_dialog_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <unistd.h>

#include "colour/profile_paths.h"
#include "platform/folder_settings.h"
#include "plugin/data_types.h"
#include "plugin/settings_dither_page.h"
#include "plugin/settings_gcr_page.h"
#include "plugin/settings_persistence.h"
#include "profiles/profile_file.h"
#include "profiles/profile_manager.h"
#include "profiles/profile_pictures.h"
#include "profiles/profile_search.h"
#include "profiles/profile_settings.h"
#include "profiles/upload_mail.h"

namespace vz {

// Cuts PATH at its colons and asks the system whether folder + "/" + program may be executed,
// stopping at the first hit. An empty program name or an unset PATH gives false.
bool ProgramOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (program.empty() || path == nullptr) return false;
    std::string_view folders(path);
    while (!folders.empty()) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        // An empty entry, as in "/bin::/usr/bin", is passed over; joined like the others it would
        // test "/program" in the root folder.
        if (!folder.empty() && ::access((std::string(folder) + "/" + program).c_str(), X_OK) == 0) return true;
        // The last entry has no colon. Without this break npos + 1 would wrap to 0, nothing would
        // be removed, and the loop would test the same entry for ever.
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return false;
}

// Cuts the name first and encodes afterwards, so the separators are found in the plain text. "DO
// 540/draft on host" becomes "DO 540/draft", then "DO 540", and ends the address as "DO%20540".
std::string QueuePageAddress(std::string_view queueName) {
    // Without " on " the search gives npos and substr keeps the whole name; the cut at '/' below
    // relies on the same.
    std::string_view name = queueName.substr(0, queueName.find(" on "));
    name = name.substr(0, name.find('/'));  // an instance shows on its queue's page
    std::string address = "http://localhost:631/printers/";
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The bytes are taken as unsigned: a negative char would be invalid for isalnum and would
    // index outside kHex. A space, 0x20, gives kHex[2] and kHex[0], so "%20".
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            address += char(c);
        } else {
            address += '%';
            address += kHex[c >> 4];
            address += kHex[c & 15];
        }
    }
    return address;
}

// An empty function, the default argument, is replaced by the real PATH search, so addQueue can
// call programInstalled_ without testing it.
SettingsDialogModel::SettingsDialogModel(Plugin& plugin, std::function<bool(const std::string&)> programInstalled)
    : plugin_(plugin),
      programInstalled_(programInstalled ? std::move(programInstalled) : ProgramOnPath),
      presets_(plugin.store()) {}

std::string SettingsDialogModel::manualPage() const {
    return (hostFolder() / "Manual" / "index.html").string() + "#settings";
}

// The folder settings are built from the plug-in's store for this call, as in the other folder
// getters; the model keeps no folder of its own.
std::string SettingsDialogModel::dataFolder() const {
    return FolderSettings(plugin_.store(), plugin_.folders()).dataFolder();
}

std::string SettingsDialogModel::ripFolder() const {
    return FolderSettings(plugin_.store(), plugin_.folders()).ripFolder();
}

// With no upload address set, the address that SheetAddresses starts with stays in place.
ProfilePrintouts SettingsDialogModel::printouts() {
    SheetAddresses addresses;
    const ProfileServiceSettings service = ProfileServiceSettings::read(plugin_.store());
    if (!service.uploadAddress.empty()) addresses.profileMail = service.uploadAddress;
    return ProfilePrintouts(plugin_, PrintoutAsking::Ask, addresses);
}

// The returned function holds this model's pointer, so it must not be called after the model is
// gone.
RequestWizard SettingsDialogModel::requestWizard() {
    return [this](ProfileRequestRecord& record) { return plugin_.windows().runProfileWizard(record); };
}

// An empty function tells the caller that no mail can be made. Otherwise the function keeps its
// own copies of the service settings and the folder as they are now, but refers to the model and
// `shell`, which must both live until it is called.
UploadMail SettingsDialogModel::uploadMail(Shell& shell) {
    const ProfileServiceSettings service = ProfileServiceSettings::read(plugin_.store());
    if (service.uploadSender.empty() || service.uploadAddress.empty()) return {};
    const std::filesystem::path folder = FolderSettings(plugin_.store(), plugin_.folders()).tempFolder();
    // The lines are joined with CRLF, the line end of mail text, the last one included.
    return [this, &shell, service, folder](const std::vector<std::string>& lines, const std::filesystem::path& binFile) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        try {
            // A FileError ends here in a message, so the caller is not told of it by a return
            // value; other exceptions pass through.
            BuildUploadMail(shell, folder, service.uploadSender, service.uploadAddress, text, binFile);
        } catch (const FileError& e) {
            ui().messageBox(std::string("The upload mail cannot be written.\r") + e.what(), "Vezezu DO",
                            MessageButtons::Ok, MessageIcon::Error);
        }
    };
}

std::string SettingsDialogModel::cacheFolder() const {
    return FolderSettings(plugin_.store(), plugin_.folders()).cacheFolder();
}

std::string SettingsDialogModel::profileFolder() const {
    return FolderSettings(plugin_.store(), plugin_.folders()).profileFolder();
}

void SettingsDialogModel::take(const DialogControls& controls) {
    // A longer name is cut to kProfileNameMax bytes before it goes into the block.
    state().setProfileName(controls.profileName.substr(0, kProfileNameMax));
    state().setPrinterIndex(controls.printerIndex);
    // With "Rip to file" off the block's file name is emptied, even if the control still holds a
    // path.
    state().setOutputFile(controls.ripToFile ? controls.outputFile : std::string());
}

bool SettingsDialogModel::accept(const DialogControls& controls) {
    // Must come before the check, which works on the block and not on the controls. Saying No
    // below, or a failed save, leaves the taken values in the block.
    take(controls);
    const ProfileCheck check = profileCheck();
    if (check.problem &&
        ui().messageBox("There is a problem with the current settings, do you wish to continue anyway?\r\r" +
                            check.problemText,
                        "Printer Settings", MessageButtons::YesNo, MessageIcon::Warning) != MessageAnswer::Yes)
        return false;
    try {
        saveDriverState(plugin_.store(), state());
    } catch (const FileError& e) {
        ui().messageBox(std::string("Unable to save the printer settings.\r") + e.what(), "Printer Settings",
                        MessageButtons::Ok, MessageIcon::Error);
        return false;
    }
    return true;
}

bool SettingsDialogModel::resetDefaults() {
    if (ui().messageBox("Reset Settings to Default Values?", "Printer Settings", MessageButtons::YesNo,
                        MessageIcon::Question) != MessageAnswer::Yes)
        return false;
    // Both values are copied out before setDefaults replaces the settings, then put back.
    const int32_t printerIndex = state().printerIndex();
    const std::string profile = state().profileName();
    plugin_.setDefaults();
    state().setPrinterIndex(printerIndex);
    state().setProfileName(profile);
    return true;
}

std::string SettingsDialogModel::description() const {
    return plugin_.state().signature() + " Size: " + std::to_string(plugin_.state().size());
}

// An unresolved name leaves the mode text empty, which falls through to Custom, as does a category
// other than the three. The comparison is exact, capitals included.
PrintMode SettingsDialogModel::checkedMode() const {
    const std::string path = ResolveProfilePath(plugin_.state().profileName(), hostFolder());
    const std::string mode = path.empty() ? std::string() : ReadProfileSearchInfo(path).outputCategory;
    if (mode == "DRAFT") return PrintMode::Draft;
    if (mode == "NORMAL") return PrintMode::Normal;
    if (mode == "HIRES") return PrintMode::HiRes;
    return PrintMode::Custom;
}

namespace {

// The reverse of the mapping in checkedMode: these names serve both as preset names and as profile
// categories, so the two must stay in step.
std::string_view modeName(PrintMode mode) {
    switch (mode) {
        case PrintMode::Draft: return "DRAFT";
        case PrintMode::Normal: return "NORMAL";
        case PrintMode::HiRes: return "HIRES";
        case PrintMode::Custom: break;
    }
    return "CUSTOM";
}

}  // namespace

// Sets the mode, searches for a profile with the resulting settings, applies it and then sets the
// mode again. Custom has no preset to apply and ends after the beep.
void SettingsDialogModel::applyPrintMode(PrintMode mode) {
    ui().beep();
    if (mode == PrintMode::Custom) return;
    DriverState& s = state();
    // Comes before the search because the wanted resolution and ink set are read from the block.
    s.applyPreset(modeName(mode));
    // The closest profile for the new settings, made for the mode chosen rather
    // than for the mode of the profile in use; only one of the same ink set fits.
    ProfileSearchInfo wanted =
        WantedProfileInfo(s.profileName(), s.resolutionX(), s.resolutionY(), s.inkSet(), hostFolder());
    wanted.outputCategory = std::string(modeName(mode));
    std::string best;
    // Starting from 0 with a strict comparison, a profile scoring 0 or less is not taken, and of
    // equal scores the first in the list stays: 3, 5, 5 picks the second file.
    int bestScore = 0;
    for (const std::string& file : plugin_.profileFiles()) {
        const int score = ScoreProfileMatch(wanted, ReadProfileSearchInfo(file));
        if (score > bestScore) best = file, bestScore = score;
    }
    // The name is set before applyNamedProfile, which takes the profile from the block. With no
    // match it becomes empty and nothing is applied.
    s.setProfileName(best);
    if (!best.empty()) {
        try {
            plugin_.applyNamedProfile();
        } catch (const std::exception&) {
            s.setProfileName("");  // a profile that cannot separate: none, which the check tells
        }
    }
    // A profile made for another mode keeps the mode chosen; the check tells the mismatch.
    s.applyPreset(modeName(mode));
}

// Asks for the name before touching the block, so a cancelled or empty answer changes nothing.
std::optional<std::string> SettingsDialogModel::storePreset(const std::string& selected,
                                                            const DialogControls& controls) {
    std::optional<std::string> name = ui().inputBox("Remember Printer Settings",
                                                    "Select a name to describe the current printer settings", selected);
    if (!name || name->empty()) return std::nullopt;
    // Puts the edits still held by the controls into the block, so the preset contains them. They
    // stay there even if storing fails.
    take(controls);
    try {
        presets_.store(*name, state());
    } catch (const FileError& e) {
        ui().messageBox(std::string("Unable to store the preset.\r") + e.what(), "Printer Settings", MessageButtons::Ok,
                        MessageIcon::Error);
        return std::nullopt;
    }
    ui().beep();
    return name;
}

bool SettingsDialogModel::choosePreset(const std::string& name) { return presets_.load(name, state()); }

bool SettingsDialogModel::removePreset(const std::string& name) {
    // With no preset selected there is nothing to confirm, so no question is asked.
    if (name.empty()) return false;
    if (ui().messageBox("Delete Preset setting for " + name, "Printer Settings", MessageButtons::YesNo,
                        MessageIcon::Question) != MessageAnswer::Yes)
        return false;
    try {
        presets_.remove(name);
    } catch (const FileError& e) {
        ui().messageBox(std::string("Unable to remove the preset.\r") + e.what(), "Printer Settings",
                        MessageButtons::Ok, MessageIcon::Error);
        return false;
    }
    ui().beep();
    return true;
}

// Keeps the spooler's order, because addQueue returns a position in this list as the queue's
// index.
std::vector<std::string> SettingsDialogModel::queueNames() {
    std::vector<std::string> names;
    for (const PrinterEntry& p : plugin_.spooler().printers()) names.push_back(p.deviceName);
    return names;
}

// Jobs and settings are on the same web page; `properties` chooses the wording of the error
// message and nothing else.
void SettingsDialogModel::openQueuePage(int32_t index, bool properties, Shell& shell) {
    const std::optional<PrinterEntry> queue = plugin_.spooler().printerAt(index);
    // The name is cut here for the message's sake; QueuePageAddress would make the same cut
    // itself. Without a queue it stays empty, and the message is shown without trying a page.
    const std::string name = queue ? queue->deviceName.substr(0, queue->deviceName.find(" on ")) : std::string();
    if (queue && shell.openDocument(QueuePageAddress(name))) return;
    ui().messageBox(properties ? "\"Printer Properties\" for " + name + " are not available"
                               : "Queue for Printer " + name + " is not available",
                    "Printer Settings", MessageButtons::Ok, MessageIcon::Error);
}

std::optional<int32_t> SettingsDialogModel::addQueue(Shell& shell) {
    if (ui().messageBox("You need to select a CUPS print queue.\rThis queue is used to spool printjobs through the "
                        "CUPS print server.\rIf you do not have a queue already, you can add a raw queue (one "
                        "without a printer driver of its own).\r\rMake sure to set the correct device URI, ie "
                        "usb://Vezezu/DO-540 or socket://printer:9100.\r\rAdd a CUPS print queue?",
                        "Printer Settings", MessageButtons::YesNo, MessageIcon::Information) != MessageAnswer::Yes)
        return std::nullopt;
    // The names are noted before the tool starts, so that a new queue can be told by its absence
    // from this list.
    const std::vector<std::string> before = queueNames();
    // The order of the tests matters: the tool is started only if it is installed, and the
    // administration page is tried only if the tool is missing or does not start. The message
    // needs both to fail.
    if (!(programInstalled_("system-config-printer") && shell.startProgram("system-config-printer", {})) &&
        !shell.openDocument("http://localhost:631/admin"))
        ui().messageBox("Neither the desktop's printer settings nor the CUPS administration page could be opened.",
                        "Printer Settings", MessageButtons::Ok, MessageIcon::Error);
    // The tool runs on its own; a queue it adds later shows when the dialog opens again.
    const std::vector<std::string> after = queueNames();
    // Stays empty when no new name is found. With {A, C} before and {A, B, C} after it becomes 1;
    // if several queues are new, the last one wins.
    std::optional<int32_t> added;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (std::find(before.begin(), before.end(), after[i]) == before.end()) added = int32_t(i);
    return added;
}

int32_t SettingsDialogModel::sendFile(const std::string& file) { return plugin_.spoolPrintJob(file); }

Bitmap SettingsDialogModel::gamutPicture(PixelColour background) {
    const std::string path = ResolveProfilePath(state().profileName(), hostFolder());
    std::optional<Bitmap> gamut;
    if (!path.empty()) {
        try {
            gamut = ProfileGamutPreview(path, plugin_.colourEngine());
        } catch (const std::exception&) {
            // a profile whose colour data cannot be loaded shows no gamut
        }
    }
    // Two tests are needed: the optional may be empty, and the bitmap in it may itself be empty.
    // Either way the frame is drawn without a picture. The pointer refers to the local bitmap,
    // which lives until this call returns.
    return FramePreview(background, gamut && *gamut ? &gamut->raw() : nullptr);
}

std::vector<std::string> SettingsDialogModel::descriptionLines() const {
    return ProfileDescriptionLines(ResolveProfilePath(plugin_.state().profileName(), hostFolder()));
}

Bitmap SettingsDialogModel::toneGraph(PixelColour face) const {
    return ProfileToneGraph(ResolveProfilePath(plugin_.state().profileName(), hostFolder()), face);
}

// Applies the profile directly to the block and the engine, and undoes both if that throws. Full
// copies are taken first, since applying may fail after part of the settings has changed.
bool SettingsDialogModel::chooseProfile(const std::string& path) {
    const DriverState::Bytes kept = state().bytes();
    const BlackGenerationSettings engineKept = plugin_.colourEngine().blackGeneration();
    try {
        state().setProfileName(path);
        plugin_.applyNamedProfile();
        return true;
    } catch (const std::exception& e) {
        state().bytes() = kept;
        // The engine's record is not part of the block's bytes, so it has to be put back
        // separately to match them.
        plugin_.colourEngine().blackGeneration() = engineKept;
        ui().messageBox(std::string("The profile cannot be used.\r\r") + e.what(), "Printer Settings",
                        MessageButtons::Ok, MessageIcon::Error);
        return false;
    }
}

void SettingsDialogModel::findClosestProfile() {
    try {
        plugin_.applyClosestProfile();
    } catch (const std::exception&) {
        // nothing fits: the name is empty, which the warning below tells
    }
    ui().beep();
    // The outcome is read from the name and not from the exception, so a search that returns
    // normally but leaves no name is reported too.
    if (state().profileName().empty())
        ui().messageBox("No matching profile found!", "Printer Settings", MessageButtons::Ok, MessageIcon::Warning);
}

void SettingsDialogModel::writeGmaToProfile() {
    const std::string path = ResolveProfilePath(state().profileName(), hostFolder());
    std::error_code ec;
    // The error code form of is_regular_file returns false for a missing or unreadable path where
    // the plain form could throw.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        ui().messageBox("No Profile Selected!", "Printer Settings", MessageButtons::Ok, MessageIcon::Error);
        return;
    }
    if (ui().messageBox("Do you want to overwrite the existing Default GMA with the current one?\r\rYou should "
                        "save the old one before you proceed.",
                        "Printer Settings", MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
        return;
    try {
        // The block's GMA, including changes not yet saved with OK, is what goes into the file.
        WriteDefaultGma(path, hostFolder(), state().gma());
    } catch (const FileError& e) {
        ui().messageBox(std::string("Unable to write the profile.\r") + e.what(), "Printer Settings",
                        MessageButtons::Ok, MessageIcon::Error);
    }
}

// This value belongs to the job switches and not to the block, which is all that accept hands to
// the save.
void SettingsDialogModel::setDebugPrintMode() {
    JobSwitches& s = switches();
    std::optional<std::string> text =
        ui().inputBox("Set Debug Print Mode", "Default =0", std::to_string(s.debugPrintMode));
    if (!text) return;
    // Text that does not parse as an integer leaves the old value, without a message.
    if (std::optional<int32_t> mode = parseInteger(*text)) s.debugPrintMode = *mode;
}

Bitmap SettingsDialogModel::ditherPreview(const VzBitmap& sample, bool singleChannel) const {
    return HalftonePreview(sample, plugin_.state(), dataFolder(), singleChannel);
}

// Starts from the block's black generation, not from what the engine holds, and writes the result
// to both so that they agree.
void SettingsDialogModel::applyGcrPreset(int preset) {
    BlackGenerationSettings& working = plugin_.colourEngine().blackGeneration();
    working = WithGcrPreset(state().blackGeneration(), preset);
    state().setBlackGeneration(working);
}

bool SettingsDialogModel::editBlackGeneration(const std::function<bool()>& editor) {
    // A reference, not a copy: the assignment below changes the engine's own record, which is what
    // the editor works on.
    BlackGenerationSettings& working = plugin_.colourEngine().blackGeneration();
    working = state().blackGeneration();
    // the editor draws what the profile's inks make of the black, as the GCR page does
    const BlackGenerationProfile profile(plugin_.colourEngine(), state());
    // The profile object above has to exist during this call; it is released when the method
    // returns.
    const bool accepted = editor();
    // After a refusal the block keeps its old values. The working record may still hold the
    // rejected edits until it is next filled from the block.
    if (accepted) state().setBlackGeneration(working);
    return accepted;
}

// Takes the other black generation values from the block, so that changing the mode does not carry
// leftovers of the engine's record into it.
void SettingsDialogModel::setInkSubstitutionMode(int32_t mode) {
    BlackGenerationSettings& working = plugin_.colourEngine().blackGeneration();
    working = state().blackGeneration();
    working.mode = mode;
    state().setBlackGeneration(working);
}

RgbImage SettingsDialogModel::gcrGraph(int32_t width, int32_t height) {
    return GcrGraph(plugin_.colourEngine(), state(), width, height);
}

}  // namespace vz
