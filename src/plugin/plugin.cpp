/*
 * Answers the host's calls by working on one settings block, state_, and one colour engine,
 * engine_. A call reaches the block as raw bytes, as a single numbered value in text form, or
 * through a numbered choice that opens a dialog, applies a profile or prints a sheet. The engine
 * keeps its own black generation and gamut mapping beside the block's, so the methods here copy
 * between the two explicitly, and the order of those copies decides which one wins. initialize()
 * fills the block from the store or from defaults; methods that can fail halfway check first and
 * write last, or put the old bytes back.
 */
#include "plugin/plugin.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "colour/profile_paths.h"
#include "platform/error.h"
#include "platform/ini_file.h"
#include "platform/short_string.h"
#include "plugin/bitmap_job.h"
#include "plugin/colour_lookup_table.h"
#include "plugin/data_types.h"
#include "plugin/printer_description.h"
#include "plugin/settings_dialog_model.h"
#include "plugin/profile_printouts.h"
#include "plugin/settings_persistence.h"
#include "platform/folder_settings.h"
#include "profiles/ink_set_names.h"
#include "profiles/profile_settings.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

// The parameter is moved from in the first initialiser, so the later ones must read services_ and
// not services. Members are initialised in the order of their declaration, whatever the order
// here, so services_ has to stay declared ahead of debugLog_, engine_ and job_.
Plugin::Plugin(PluginServices services)
    : services_(std::move(services)),
      debugLog_(services_.ui),
      engine_(services_.folders.hostFolder),
      job_({state_, jobStatus_, engine_, halftone_, services_.spooler, services_.ui, services_.clock, services_.store,
            services_.folders, switches_, services_.windows}) {}

int32_t Plugin::spoolPrintJob(const std::string& file) {
    return SpoolPrintJob(file, state_.printerIndex(), services_.spooler, services_.ui, services_.windows);
}

bool Plugin::ripBitmap(const VzBitmap& bitmap, int32_t inputMode, int32_t pointX, int32_t pointY, bool applyGma,
                       std::string_view jobName, std::string_view documentName) {
    // The mapping is the job's own choice; the settings keep their record.
    return BitmapJob(job_).ripBitmap(bitmap, inputMode, pointX, pointY, 0.0,
                                     applyGma ? JobGamutMapping::On : JobGamutMapping::Off, jobName, documentName);
}

// The message appears for a count of 0 as well, so each call goes through the user interaction
// once.
int32_t Plugin::flushCache() {
    int32_t count = flushLookupTableCache(services_.folders.cacheFolder);
    services_.ui.messageBox(std::to_string(count) + " cached LUT files where deleted.", "", MessageButtons::Ok,
                            MessageIcon::Information);
    return count;
}

void Plugin::queryPrinter(uint8_t* record) const {
    if (record != nullptr) fillPrinterDescription(record, state_);
}

// The engine's black generation is reset before it is copied into the block; in the other order
// the block would take over whatever the last profile or editor left there. The mapping record
// starts as the block's own, so any part that SelectGmaForIntent does not set keeps its present
// value.
void Plugin::setDefaults() {
    engine_.ResetBlackGeneration();
    GmaRecord intentZero = state_.gma();
    engine_.SelectGmaForIntent(intentZero, 0);
    state_.setDefaults(engine_.blackGeneration(), intentZero);
}

// Stored settings win: the defaults are set, and saved, only when loadDriverState finds no usable
// block. A failed save costs a warning and no more, as the defaults are in force in memory by
// then.
void Plugin::initialize(uintptr_t profileLoadRoutine) {
    debugLog_.write("-@Initialize_Plugin= ");
    // The log settings file lives in the user's private cache folder.
    try {
        // Eight hexadecimal digits and the terminator. Only the low 32 bits are kept, so a 64-bit
        // address always fits: 0x7FF612345678 is written as "12345678".
        char address[9];
        std::snprintf(address, sizeof address, "%08X", unsigned(profileLoadRoutine & 0xFFFFFFFFu));
        IniFile log(services_.folders.ensureCacheFolder() / "KESTRAWYNLOG.INI");
        log.writeString("ADDRESS", "@GMA_LOAD_PROFILE", address);
        log.flush();
    } catch (const FileError&) {
        // The file is informational; a folder that cannot be written changes nothing.
    }
    if (loadDriverState(services_.store, state_, services_.folders.hostFolder)) return;
    setDefaults();
    try {
        saveDriverState(services_.store, state_);
    } catch (const FileError& e) {
        services_.ui.messageBox(std::string("Unable to save the printer settings.\r") + e.what(), "Vezezu DO",
                                MessageButtons::Ok, MessageIcon::Warning);
    }
}

void Plugin::finalize() {
    debugLog_.write("PI: DESTROY");
    engine_.FreeProfile();
    engine_.FreePreviewImage();
}

// The block's mapping record is handed over after the load, so it has the last word over anything
// the load itself sets in the engine.
void Plugin::loadProfile() {
    engine_.LoadProfile(state_.profileName(), false, 0.0);
    engine_.SetWorkingGma(state_.gma());
}

void Plugin::freeProfile() { engine_.FreeProfile(); }

// Put together anew on each call and not kept, so there is no copy in the plug-in that could go
// stale once the paths dialog has changed a folder.
ProfileLocations Plugin::profileLocations() const {
    return ProfileLocations::from(services_.folders, FolderSettings(services_.store, services_.folders));
}

std::vector<std::filesystem::path> Plugin::profileFolders() const {
    return ProfileSearchFolders(UserProfileFolder(), profileLocations().profileFolder, services_.folders.hostFolder);
}

ProfileManagerSetup Plugin::profileManagerSetup() const {
    ProfileManagerSetup setup;
    setup.folders = profileFolders();
    setup.userFolder = UserProfileFolder();
    setup.compilerFolders = {services_.folders.programFolder, services_.folders.hostFolder};
    setup.webUpdateAddress = ProfileServiceSettings::read(services_.store).webUpdateAddress;
    return setup;
}

// Turns the name in the block into a profile file and takes its settings over. Each check runs
// before ApplyProfile, the first step given the block to change, so a profile refused by them
// leaves block and engine as they were. A new check belongs above that call too.
void Plugin::applyNamedProfile() {
    const std::string name = state_.profileName();
    if (name.empty()) throw std::runtime_error("no profile is named");
    const std::vector<std::filesystem::path> folders = profileFolders();
    const std::string path = FindProfileFile(name, folders);
    if (path.empty()) {
        std::string where;
        // The folders are listed only for a bare name. With the folders /u and /p, a missing "x"
        // gives "profile not found: x (looked in /u, /p)"; a name with a slash, or an empty folder
        // list, gives no bracket at all.
        if (name.find('/') == std::string::npos)
            for (const std::filesystem::path& f : folders) where += (where.empty() ? " (looked in " : ", ") + f.string();
        throw std::runtime_error("profile not found: " + name + (where.empty() ? "" : where + ")"));
    }
    // The block holds the profile name in a field of 256 bytes, so an overlong path is turned away
    // before anything is written.
    if (path.size() > kProfileNameMax) throw std::runtime_error("the profile's path is longer than 255 characters: " + path);
    // Tested ahead of the category, so that the user is told the specific reason and not just that
    // the category is missing.
    if (LooksLikeIccProfile(path))
        throw std::runtime_error(path + " is an ICC colour profile, not a printing profile of this driver");
    if (ReadProfileSearchInfo(path).profileCategory != "CLR")
        throw std::runtime_error(path + " is not a printing profile of this driver (no \"Profile_Catagory=CLR\")");
    requireSeparatingProfile(path);
    // The default mapping is read first, so that a broken one changes nothing.
    GmaRecord gma = state_.gma();
    try {
        ReadDefaultGma(path, services_.folders.hostFolder, gma);
    } catch (const GmaSectionError& e) {
        throw std::runtime_error(path + ": its default gamut mapping cannot be read: " + e.what());
    }
    // ApplyProfile works on this copy; the engine receives it only after success.
    BlackGenerationSettings working = state_.blackGeneration();
    if (!ApplyProfile(state_, path, profileLocations(), working))
        throw std::runtime_error("profile not found: " + path);
    engine_.blackGeneration() = working;
    state_.setGma(gma);
}

// The search is given the block itself and may change it, so ink set and resolutions are read
// beforehand: the error message must name what the job asked for. Success is judged by the profile
// name in the block, where an empty one means that nothing fitted. The engine's black generation
// is replaced only after that test.
void Plugin::applyClosestProfile() {
    BlackGenerationSettings working = state_.blackGeneration();
    const std::vector<std::filesystem::path> folders = profileFolders();
    const int32_t inkSet = state_.inkSet(), x = state_.resolutionX(), y = state_.resolutionY();
    // Only a profile of the job's own ink set fits: another one would print its
    // inks through the wrong planes.
    FindAndApplyClosestProfile(state_, profileLocations(), folders, 1, working);
    if (state_.profileName().empty()) {
        std::string where;
        for (const std::filesystem::path& f : folders) where += (where.empty() ? "" : ", ") + f.string();
        throw std::runtime_error("no profile for ink set " + std::string(InkSetName(inkSet)) + " at " +
                                 std::to_string(x) + " x " + std::to_string(y) + " dpi in " + where);
    }
    engine_.blackGeneration() = working;
}

std::string Plugin::profileCheck() const {
    ProfileCheck check = checkProfile();
    return check.problem ? check.problemText : std::string();
}

ProfileCheck Plugin::checkProfile() const { return CheckProfileAgainstSettings(state_, profileLocations()); }

// The files come folder by folder in the order of profileFolders(). Duplicates are not removed, so
// an entry that two folders both yield is listed twice.
std::vector<std::string> Plugin::profileFiles() const {
    std::vector<std::string> files;
    for (const std::filesystem::path& folder : profileFolders())
        for (std::string& file : ListProfileFiles(folder)) files.push_back(std::move(file));
    return files;
}

// Three outcomes are kept apart: no value means that no dialog could be shown and becomes an
// error, false is the user's cancel, true the acceptance.
bool Plugin::runSettingsDialog(int32_t code) {
    SettingsDialogModel model(*this);
    std::optional<bool> accepted = services_.windows.runSettingsDialog(model, code == VZ_CHOOSE_SETTINGS_SIZE_PAGE);
    if (!accepted) throw Error(ErrorKind::Unusable, "no display: the printer settings dialog needs one");
    return *accepted;
}

// True means that the choice was carried out or accepted, false that the user declined or that the
// code is unknown. Failures are thrown, so a caller can tell a cancel from an error.
bool Plugin::chooseData(int32_t code) {
    if (code == VZ_CHOOSE_SETTINGS || code == VZ_CHOOSE_SETTINGS_SIZE_PAGE) return runSettingsDialog(code);
    if (code == VZ_CHOOSE_APPLY_PROFILE) {
        applyNamedProfile();
        return true;
    }
    if (code == VZ_CHOOSE_APPLY_CLOSEST_PROFILE) {
        applyClosestProfile();
        return true;
    }
    if (code == VZ_CHOOSE_PROFILE_MANAGER) {
        // The manager's choice is applied whole; no choice changes nothing.
        FolderSettings folders(services_.store, services_.folders);
        // The setup is passed twice, once as a value for opening and once as a function, so that
        // the manager can ask for it again and get the folders then in force.
        std::optional<std::string> chosen =
            services_.windows.selectProfile(profileManagerSetup(), state_.profileName(), kProfilePrinterCategory,
                                            engine_, folders, [this] { return profileManagerSetup(); });
        if (!chosen) return false;
        // The whole block is kept, not just the name, because applyNamedProfile can fail after
        // ApplyProfile has been given the block. The engine needs no undoing: its black generation
        // is assigned after the last check.
        const DriverState::Bytes kept = state_.bytes();
        state_.setProfileName(*chosen);
        try {
            applyNamedProfile();
        } catch (...) {
            state_.bytes() = kept;
            throw;
        }
        return true;
    }
    if (code == VZ_CHOOSE_GMA_TOOLS) return gmaTools_.choose();
    if (code == VZ_CHOOSE_DEFAULT_GMA) {
        // The profile's default gamut mapping, from its section "GAM_0".
        GmaRecord record = state_.gma();
        // When no file is found for the name, the section is looked up in an ini file without
        // text, so nothing is opened under an empty path.
        std::string path = ResolveProfilePath(state_.profileName(), services_.folders.hostFolder);
        engine_.mapper().ReadGmaSection(record, "GAM_0", path.empty() ? IniFile::fromText("") : IniFile(path));
        state_.setGma(record);
        return true;
    }
    if (code == VZ_CHOOSE_BLACK_GENERATION) {
        // The editor draws with the job's profile and edits the engine's copy of
        // the settings; the block takes it back only when accepted.
        engine_.LoadProfile(state_.profileName(), false, 0.0);
        // Frees the profile on every way out: no display, cancel, acceptance or an exception from
        // the editor. It is declared after the load, so a load that throws does not run it.
        struct Release {
            ColourEngine& engine;
            ~Release() { engine.FreeProfile(); }
        } release{engine_};
        engine_.blackGeneration() = state_.blackGeneration();
        std::optional<bool> accepted = services_.windows.runBlackGenerationEditor(engine_);
        if (!accepted) throw Error(ErrorKind::Unusable, "no display: the black generation editor cannot be shown");
        if (!*accepted) return false;
        state_.setBlackGeneration(engine_.blackGeneration());
        saveAcceptedState();
        return true;
    }
    if (code == VZ_CHOOSE_PATHS) {
        FolderSettings folders(services_.store, services_.folders);
        std::optional<bool> accepted = services_.windows.runPathsDialog(folders);
        if (!accepted) throw Error(ErrorKind::Unusable, "no display: the paths dialog cannot be shown");
        return *accepted;
    }
    // Relies on the sheet codes being one unbroken range. A new sheet needs a code inside it and a
    // case in printSheet(), which throws for a code it has no case for.
    if (code >= VZ_CHOOSE_SHEET_PROFILE && code <= VZ_CHOOSE_SHEET_TEST_PAGE) return printSheet(code);
    return false;
}

// A failed save is reported but not passed on: the accepted settings stay in force in memory, and
// the caller still returns true.
void Plugin::saveAcceptedState() {
    try {
        saveDriverState(services_.store, state_);
    } catch (const FileError& e) {
        services_.ui.messageBox(std::string("Unable to save the printer settings.\r") + e.what(), "Vezezu DO",
                                MessageButtons::Ok, MessageIcon::Warning);
    }
}

// Returns true or throws, never false. The result starts as Cancelled, so a code without a case
// ends in the same error as a sheet the user gave up.
bool Plugin::printSheet(int32_t code) {
    ProfilePrintouts printouts(*this, PrintoutAsking::Direct);
    PrintoutResult result = PrintoutResult::Cancelled;
    switch (code) {
        case VZ_CHOOSE_SHEET_PROFILE:
            result = printouts.profileSheet(ResolveProfilePath(state_.profileName(), services_.folders.hostFolder));
            break;
        case VZ_CHOOSE_SHEET_RAMPS: result = printouts.customProfilePartOne(); break;
        case VZ_CHOOSE_SHEET_PATCHES_125: result = printouts.colourPatches(PatchGrid::Levels5, std::nullopt); break;
        case VZ_CHOOSE_SHEET_PATCHES_216: result = printouts.colourPatches(PatchGrid::Levels6, std::nullopt); break;
        case VZ_CHOOSE_SHEET_PATCHES_128: result = printouts.colourPatches(PatchGrid::Levels4, std::nullopt); break;
        case VZ_CHOOSE_SHEET_COMBINATIONS: {
            const int32_t set = state_.inkSet();
            // Ink sets 1 and 3 get the sheet with two extra inks, set 5 the one with four; any
            // other number, 0, 2 and 4 included, falls back to plain CMYK.
            result = printouts.primaryCombinationSheet(set == 1 || set == 3 ? PrimaryInks::CmykOrGr
                                                       : set == 5           ? PrimaryInks::CmykOrGrRdBl
                                                                            : PrimaryInks::Cmyk);
            break;
        }
        case VZ_CHOOSE_SHEET_TEST_PAGE: result = printouts.testPage(); break;
        default: break;
    }
    if (result != PrintoutResult::Printed) {
        // The job's own reason is preferred; the general sentence stands in when the job recorded
        // none.
        const std::string reason = job_.failureReason();
        throw Error(ErrorKind::Aborted, reason.empty() ? "the sheet was not printed" : reason);
    }
    return true;
}

// A block shorter than 2240 bytes replaces only the front: with a count of 100, bytes 0 to 99
// change and the rest stay. An oversized, empty or null block is ignored without a word to the
// caller.
void Plugin::setData(const uint8_t* block, int32_t count) {
    if (count > DriverState::kBlockSize) return;
    if (block == nullptr || count <= 0) return;
    DriverState::Bytes kept = state_.bytes();
    std::memcpy(state_.bytes().data(), block, std::size_t(count));
    // The signature is tested in the merged block, after the copy. It starts at byte 4, so a block
    // of up to 4 bytes leaves the signature already held to be tested, while a longer one must
    // bring matching bytes of its own.
    if (!state_.hasDriverSignature()) state_.bytes() = kept;
}

// Called with null it only tells the size, so a host can ask first and then pass a buffer of at
// least that many bytes.
int32_t Plugin::getData(uint8_t* block) const {
    if (block != nullptr) std::memcpy(block, state_.bytes().data(), DriverState::kBlockSize);
    return DriverState::kBlockSize;
}

// False means that the text could not be read as the value needed, or that the profile for an
// intent did not load; the block is then unchanged. Codes not handled here are accepted and have
// no effect beyond the log line.
bool Plugin::setDatatype(int32_t code, std::string_view value) {
    debugLog_.write("PI: SET DATATYPE " + std::to_string(code) + " " + std::string(value));
    // Takes the setter as a member pointer, so parsing and refusal are written once for all
    // whole-number codes.
    auto setInteger = [&](auto setter) {
        std::optional<int32_t> number = parseInteger(value);
        if (!number) return false;
        (state_.*setter)(*number);
        return true;
    };
    auto setMillimetres = [&](auto setter) {
        std::optional<double> number = parseDecimal(value);
        // parseDecimal has already refused NaN and infinities. This refuses finite numbers too
        // large for single precision, whose conversion to float would be undefined.
        if (!number || std::fabs(*number) > std::numeric_limits<float>::max()) return false;
        // Whole millimetres, rounded half to even as the host's own rounding does.
        (state_.*setter)(static_cast<float>(std::nearbyint(*number)));
        return true;
    };
    switch (code) {
        case VZ_DT_PROFILE: state_.setProfileName(value); return true;
        case VZ_DT_OUTPUT_FILE: state_.setOutputFile(value); return true;
        case VZ_DT_PRINTER_INDEX: return setInteger(&DriverState::setPrinterIndex);
        case VZ_DT_RESOLUTION_X: return setInteger(&DriverState::setResolutionX);
        case VZ_DT_RESOLUTION_Y: return setInteger(&DriverState::setResolutionY);
        case VZ_DT_MEDIA_WIDTH: return setMillimetres(&DriverState::setMediaWidth);
        case VZ_DT_MEDIA_LENGTH: return setMillimetres(&DriverState::setMediaLength);
        case VZ_DT_INTENT: {
            std::optional<int32_t> intent = parseInteger(value);
            if (!intent) return false;
            // The records come from the settings' profile, whatever the engine
            // held before.
            try {
                engine_.LoadProfile(state_.profileName(), false, 0.0);
            } catch (const std::exception&) {
                return false;
            }
            GmaRecord record = state_.gma();
            engine_.SelectGmaForIntent(record, *intent);
            state_.setGma(record);
            return true;
        }
        case VZ_DT_INK_MIXTURE: {
            ProfilePrintouts printouts(*this, PrintoutAsking::Direct);
            // Emptied before the call, so that an exception from inkMixture() cannot leave the
            // previous answer to be read as the new one. The result waits here for getDatatype();
            // without one the text is empty, and the code still returns true.
            inkMixture_.clear();
            inkMixture_ = printouts.inkMixture(std::string(value)).value_or("");
            return true;
        }
        case VZ_DT_OWNER_WINDOW: {
            // Read as 64 bits because a window handle can be wider than the 32 bits of the other
            // whole-number codes.
            std::optional<int64_t> handle = parseInteger64(value);
            if (!handle) return false;
            services_.ui.setOwnerWindow(static_cast<intptr_t>(*handle));
            return true;
        }
        default: return true;
    }
}

// The counterpart of setDatatype(), but not code for code: the profile check can only be read,
// while intent and owner window can only be set and read as empty text. The check is worked out at
// each request; the ink mixture is the answer kept from the last set.
std::string Plugin::getDatatype(int32_t code) const {
    switch (code) {
        case VZ_DT_PROFILE: return state_.profileName();
        case VZ_DT_OUTPUT_FILE: return state_.outputFile();
        case VZ_DT_PRINTER_INDEX: return std::to_string(state_.printerIndex());
        case VZ_DT_RESOLUTION_X: return std::to_string(state_.resolutionX());
        case VZ_DT_RESOLUTION_Y: return std::to_string(state_.resolutionY());
        case VZ_DT_MEDIA_WIDTH: return shortestDecimal(state_.mediaWidth());
        case VZ_DT_MEDIA_LENGTH: return shortestDecimal(state_.mediaLength());
        case VZ_DT_PROFILE_CHECK: return profileCheck();
        case VZ_DT_INK_MIXTURE: return inkMixture_;
        default: return {};
    }
}

// The record is refreshed before it is copied, so both ways of reading it agree. The returned
// pointer is to the plug-in's own record, whose contents change with a later refresh; a caller
// that wants a lasting snapshot passes a buffer of kRecordSize bytes.
const uint8_t* Plugin::getSettings(uint8_t* record) {
    jobStatus_.refresh(state_, services_.clock.tickCount());
    if (record != nullptr) std::memcpy(record, jobStatus_.bytes().data(), JobStatus::kRecordSize);
    return jobStatus_.bytes().data();
}

void Plugin::getGmaDesc(uint8_t* buffer) const {
    // The text has 19 characters, which with the length byte in front take up 20 bytes.
    if (buffer != nullptr) writeShortString(buffer, 20, "Not implimented yet");
}

}  // namespace vz
