// The test pages and profile sheets as the plug-in prints them: each printout
// asks what it needs, draws its ink picture with the sheet generators and prints
// it as a job of its own through the bitmap or two-bitmap job. The settings
// dialog's "Advanced" menu and buttons call these; so does a host without
// windows (Choose_Plugin_Data), which has asked its person already.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "profiles/profile_sheet_files.h"
#include "profiles/sheet_generators.h"

namespace vz {

class Plugin;

// Ask: confirmations and input boxes go to the person through the interaction
// seam (the dialog). Direct: the person asked for this very printout, so the
// confirmations count as given and the input boxes take their default answers.
enum class PrintoutAsking { Ask, Direct };

enum class PrintoutResult {
    Printed,
    Cancelled,  // a question or dialog was cancelled; nothing printed
    Failed,     // the job ended with an error, or a file was missing or wrong
};

// Where the sheets say they go; settings of the installation.
struct SheetAddresses {
    std::string maker = "Varnel Corporation Ltd.";
    std::string postal = "Kestrawyn profile service, 1 Harbour Road";
    std::string profileMail = "profiles@varnel.example";
};

// The customer's details, asked by the request wizard; false when cancelled.
// Without one the record's defaults go on the sheet.
using RequestWizard = std::function<bool(ProfileRequestRecord&)>;
// Opens the upload mail with the sheet's lines and the ".BIN" file.
using UploadMail = std::function<void(const std::vector<std::string>& lines, const std::filesystem::path& binFile)>;
// The save dialog for the profile information, shown the proposed file name;
// none when cancelled.
using ChooseBinFile = std::function<std::optional<std::filesystem::path>(const std::string& proposal)>;

class ProfilePrintouts {
public:
    ProfilePrintouts(Plugin& plugin, PrintoutAsking asking, SheetAddresses addresses = {});

    // "Test Page", "Linear Curve Test", "Single Ramp".
    PrintoutResult testPage();
    PrintoutResult linearCurveTest();
    PrintoutResult singleRampPage();
    // "Color Patches (5x5x5)", "(6x6x6)", "Color Patches": `profileFile` is the
    // profile file dialog's choice (none: the gamma is asked), `profileInfoName`
    // the name shown on the sheet.
    PrintoutResult colourPatches(PatchGrid grid, const std::optional<std::filesystem::path>& profileFile,
                                 const std::string& profileInfoName = "");
    // "CMYK", "CMYKOrGr", "CMYKOrGrRdBl"; the eight-ink form writes its entry list
    // to PrimaryCombinations.txt in the cache folder.
    PrintoutResult primaryCombinationSheet(PrimaryInks inks);
    // "Custom Profile (Part 1.)": the ramps of every plane of the ink set and the
    // part-1 data file in the cache folder (partOneDataFile() names it).
    PrintoutResult customProfilePartOne(const RequestWizard& wizard = {});
    // "Custom Profile (Part 2.)": `linearisation` is the part-1 file made from the
    // measured part-1 sheet ("TRC"), `binFile` where the profile information goes.
    PrintoutResult customProfilePartTwo(const std::filesystem::path& linearisation, const std::filesystem::path& binFile,
                                        const UploadMail& mail = {});
    // The same with the save dialog asked once the part-1 file has been checked;
    // it proposes "ProfileInfo_" and the data file's name with ".BIN".
    PrintoutResult customProfilePartTwo(const std::filesystem::path& linearisation, const ChooseBinFile& chooseBinFile,
                                        const UploadMail& mail = {});
    // "Print Profile": the built-in swatches with the request's label lines;
    // `profileFile` is the profile file dialog's file (empty when never used).
    PrintoutResult profileSheet(const std::filesystem::path& profileFile, const RequestWizard& wizard = {});
    // "Print Swatches": every swatch of the profile, 432 a page.
    PrintoutResult swatchSheets(const std::filesystem::path& profileFile);
    // "Print Saved Patches": an ".INK" file printed as it is.
    PrintoutResult savedPatches(const std::filesystem::path& inkFile);
    // "Calc Ink Mixture": "ix iy iz [im] gamma"; the text shown, none when the
    // answer was empty or cancelled.
    std::optional<std::string> inkMixture(std::optional<std::string> code = std::nullopt);

    // The ink picture of the last printout (the first of a pair), for the
    // clipboard copy the dialog makes; saveInkPicture writes it as an ".INK" file.
    const Bitmap& lastPicture() const { return lastPicture_; }
    void saveInkPicture(const std::filesystem::path& file) const;
    const std::filesystem::path& partOneDataFile() const { return partOneDataFile_; }

    // "Ready to Print Profile Sheet?" and the other texts asked.
    static constexpr const char* kReadyText = "Ready to Print Profile Sheet?\r\rMake sure your printer is ready.";

private:
    bool confirm(const std::string& text);
    std::optional<std::string> ask(const std::string& caption, const std::string& prompt, const std::string& initial);
    void message(const std::string& text, bool error);
    std::string ucrLine(bool withMaxInk) const;
    std::vector<std::string> addressLines() const;
    std::vector<std::string> labelLines(const ProfileRequestRecord& record) const;
    PrintoutResult printInks(Bitmap picture, double gamma, const char* title, const char* document);
    PrintoutResult printPair(InkPairBitmaps pair, const char* title, const char* document);
    PrintoutResult rampTestPage(int32_t unit, double gamma);

    Plugin& plugin_;
    PrintoutAsking asking_;
    SheetAddresses addresses_;
    Bitmap lastPicture_;
    std::filesystem::path partOneDataFile_;
};

}  // namespace vz
