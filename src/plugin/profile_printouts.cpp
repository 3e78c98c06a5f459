// The printouts of the test pages and profile sheets.
#include "plugin/profile_printouts.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "colour/colour_engine.h"
#include "colour/colour_transform.h"
#include "platform/atomic_file.h"
#include "platform/ini_file.h"
#include "platform/printf_text.h"
#include "plugin/bitmap_job.h"
#include "plugin/data_types.h"
#include "plugin/ink_separation.h"
#include "plugin/plugin.h"
#include "profiles/builtin_swatch_inks.h"
#include "profiles/ink_set_names.h"
#include "profiles/swatch_line.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

namespace {

constexpr int32_t kPoint = 100;  // the pictures' resolution: the job scales them to the printer's
constexpr const char* kTestTitle = "Test Page";
constexpr const char* kTestDocument = "Kestrawyn Test Page";
constexpr const char* kSheetTitle = "Custom Profile";
constexpr const char* kSheetDocument = "Kestrawyn ProfileSheet";

std::string fileNameOf(const std::filesystem::path& path) { return path.filename().string(); }

// The profile name of the settings replaced for one print, and back however it ends.
class ProfileNameFor {
public:
    // kept_ is a copy of its own, made before the body sets the new name, so the destructor still
    // has the old one.
    ProfileNameFor(DriverState& state, const std::string& name) : state_(state), kept_(state.profileName()) {
        state_.setProfileName(name);
    }
    ~ProfileNameFor() { state_.setProfileName(kept_); }
    // A copy would put the old name back a second time, at the end of its own life.
    ProfileNameFor(const ProfileNameFor&) = delete;
    ProfileNameFor& operator=(const ProfileNameFor&) = delete;

private:
    DriverState& state_;
    std::string kept_;
};

// Reads in binary mode, so line ends arrive unchanged and the text can go byte for byte into the
// profile information. A file that cannot be opened throws FileError; an empty one gives an empty
// text.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError("cannot read " + file.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

ProfilePrintouts::ProfilePrintouts(Plugin& plugin, PrintoutAsking asking, SheetAddresses addresses)
    : plugin_(plugin), asking_(asking), addresses_(std::move(addresses)) {}

// In Direct mode the answer is yes without a message box; otherwise anything but Yes counts as a
// refusal.
bool ProfilePrintouts::confirm(const std::string& text) {
    if (asking_ == PrintoutAsking::Direct) return true;
    return plugin_.ui().messageBox(text, "", MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes;
}

// An empty optional means the person cancelled. Direct mode returns `initial`, so the initial
// values passed by the callers are also the answers used there and must be valid input.
std::optional<std::string> ProfilePrintouts::ask(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial) {
    if (asking_ == PrintoutAsking::Direct) return initial;
    return plugin_.ui().inputBox(caption, prompt, initial);
}

// Unlike confirm() and ask(), this goes to the interaction seam in Direct mode too; callers that
// want silence there test asking_ themselves.
void ProfilePrintouts::message(const std::string& text, bool error) {
    plugin_.ui().messageBox(text, "", MessageButtons::Ok, error ? MessageIcon::Error : MessageIcon::Information);
}

// Puts the black generation settings and resolution on the sheet as they stand at the call. The
// long form, used on the part 1 sheet, adds the ink limit and the ink set number.
std::string ProfilePrintouts::ucrLine(bool withMaxInk) const {
    const DriverState& s = plugin_.state();
    const BlackGenerationSettings b = s.blackGeneration();
    if (withMaxInk)
        return format("VEZEZU_SOL UCR: %.2f,%.2f,%.2f,%.2f Max: %d Res: %d x %d Ink#%d", b.begin, b.smoothing,
                      b.transitionEnd, b.effect, b.inkLimit, s.resolutionX(), s.resolutionY(), s.inkSet());
    return format("VEZEZU_SOL UCR: %.2f,%.2f,%.2f,%.2f  Res: %d x %d", b.begin, b.smoothing, b.transitionEnd, b.effect,
                  s.resolutionX(), s.resolutionY());
}

std::vector<std::string> ProfilePrintouts::addressLines() const {
    return {"Send to: " + addresses_.maker, addresses_.postal};
}

// Joins both halves of a label line into one text for the sheets that take a list of lines;
// profileSheet() draws the halves in two columns instead.
std::vector<std::string> ProfilePrintouts::labelLines(const ProfileRequestRecord& record) const {
    std::vector<std::string> lines;
    for (const LabelLine& l : profileLabelLines(record)) lines.push_back(labelListLine(l));
    return lines;
}

// The picture moves into lastPicture_ before the job starts, so it outlives the job and
// saveInkPicture() can write it even when the job failed. ripBitmap() returns true on failure,
// hence the inverted result.
PrintoutResult ProfilePrintouts::printInks(Bitmap picture, double gamma, const char* title, const char* document) {
    lastPicture_ = std::move(picture);
    const bool failed = BitmapJob(plugin_.job()).ripBitmap(lastPicture_.raw(), VZ_INPUT_CMYK, kPoint, kPoint, gamma,
                                                          JobGamutMapping::FromSettings, title, document);
    return failed ? PrintoutResult::Failed : PrintoutResult::Printed;
}

// The first picture is kept after the job and the second is dropped with the parameter. If the job
// throws, lastPicture_ still holds the picture of the printout before.
PrintoutResult ProfilePrintouts::printPair(InkPairBitmaps pair, const char* title, const char* document) {
    const bool failed = BitmapJob(plugin_.job()).ripInkBitmaps(pair.first.raw(), pair.second.raw(), kPoint, kPoint,
                                                              title, document);
    lastPicture_ = std::move(pair.first);
    return failed ? PrintoutResult::Failed : PrintoutResult::Printed;
}

// Shared by testPage() and linearCurveTest(), which differ in the unit and the gamma they pass. An
// exception from getSettings() goes on to the caller here, while the profile sheets that wrap the
// call in a try go on without it.
PrintoutResult ProfilePrintouts::rampTestPage(int32_t unit, double gamma) {
    char date[64] = "";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // When the local time cannot be had, `date` keeps its empty text and the page prints without a
    // date.
    if (localtime_r(&now, &local) != nullptr) std::strftime(date, sizeof date, "%x", &local);
    const std::vector<std::string> lines = {"KESTRAWYN Test File", " ", std::string("Created: ") + date};
    plugin_.getSettings(nullptr);
    Bitmap sheet = rampSheet(lines, unit, 4);
    // The multiplication comes first because this is integer arithmetic: 1000 rows give 60000 /
    // 100 = 600, whereas 60 / 100 on its own would be 0.
    sheet.raw().height = sheet.height() * 60 / 100;  // the lower part of the page stays unprinted
    return printInks(std::move(sheet), gamma, kTestTitle, kTestDocument);
}

PrintoutResult ProfilePrintouts::testPage() {
    if (!confirm("Print test page?")) return PrintoutResult::Cancelled;
    return rampTestPage(2, 0.45);
}

// The same ramps as testPage(), with unit 6 instead of 2 and gamma 0.0 instead of 0.45.
PrintoutResult ProfilePrintouts::linearCurveTest() {
    if (!confirm("Print Linear Curve test page?")) return PrintoutResult::Cancelled;
    return rampTestPage(6, 0.0);
}

// A ramp without text lines, cut to 60 per cent of its height as in rampTestPage() and printed
// with gamma 0.0.
PrintoutResult ProfilePrintouts::singleRampPage() {
    if (!confirm("Print Single Gray Ramp?")) return PrintoutResult::Cancelled;
    plugin_.getSettings(nullptr);
    Bitmap ramp = singleRamp(6);
    ramp.raw().height = ramp.height() * 60 / 100;
    return printInks(std::move(ramp), 0.0, kTestTitle, kTestDocument);
}

// Works with a profile file or with a gamma. Given a file, the gamma question is skipped, gamma
// stays 0.0 and the sheet says "Gamma: 0.000"; without one the person types the gamma, and a text
// that is not a number cancels the printout.
PrintoutResult ProfilePrintouts::colourPatches(PatchGrid grid, const std::optional<std::filesystem::path>& profileFile,
                                               const std::string& profileInfoName) {
    double gamma = 0.0;
    if (!profileFile) {
        std::optional<std::string> answer = ask("Enter Gamma", "Enter the Gamma Value", "0.45");
        if (!answer) return PrintoutResult::Cancelled;
        std::optional<double> value = parseIniFloat(*answer);
        if (!value) return PrintoutResult::Cancelled;
        gamma = *value;
    }
    // A failure to fetch the settings does not stop the sheet.
    try {
        plugin_.getSettings(nullptr);
    } catch (const std::exception&) {
    }
    if (!confirm(kReadyText)) return PrintoutResult::Cancelled;
    std::vector<std::string> lines = {" ", "Kestrawyn Custom Profile Sheet2: " + fileNameOf(profileInfoName),
                                      "Gamma: " + format("%.3f", gamma), ucrLine(false), " "};
    for (const std::string& l : addressLines()) lines.push_back(l);
    lines.push_back(" ");
    std::optional<std::string> combo = ask("Enter Ink Combination", "Enter the Ink Combo (A->F)", "A");
    if (!combo) return PrintoutResult::Cancelled;
    std::string upper = *combo;
    // Lower-case letters select the same inks. The cast is needed because toupper() is undefined
    // for negative char values.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    static const int kByLetter[] = {14, 7, 21, 25, 41, 35};  // A..F
    int selection = 0;
    // The first character decides: "b" becomes "B", index 1, selection 7, and "B2" gives 7 as
    // well. The index is within the table because the range test comes first.
    if (!upper.empty() && upper[0] >= 'A' && upper[0] <= 'F') {
        selection = kByLetter[upper[0] - 'A'];
    } else {
        // Any other answer has to be the mask itself as a number. The limit of 255 keeps the
        // uint8_t cast below from dropping bits.
        std::optional<int32_t> number = parseInteger(upper);
        if (!number || *number < 0 || *number > 255) return PrintoutResult::Cancelled;
        selection = *number;
    }
    // Shows the answer and what it was taken for, for example "InkMask: B #7".
    lines.push_back("InkMask: " + upper + " #" + std::to_string(selection));
    Bitmap sheet = patchSheet(lines, 6, uint8_t(selection), grid);
    // Stays alive until the return value has been made, so the whole job runs under the replaced
    // name.
    ProfileNameFor profile(plugin_.state(), profileFile ? profileFile->string() : std::string());
    return printInks(std::move(sheet), gamma, kSheetTitle, kSheetDocument);
}

// Has no yes/no question: the test colour box is the one place to cancel, and by then the list of
// combinations has already been written. An answer that is not a whole number cancels too.
PrintoutResult ProfilePrintouts::primaryCombinationSheet(PrimaryInks inks) {
    const PrimaryCombinations table = primaryCombinations(inks);
    if (!table.descriptions.empty()) {
        std::string text;
        for (const std::string& l : table.descriptions) text += l + "\n";
        try {
            writeFileAtomically(plugin_.folders().ensureCacheFolder() / "PrimaryCombinations.txt",
                                std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        } catch (const FileError&) {
            // The list is for the people who check the sheet; the sheet prints without it.
        }
    }
    std::optional<std::string> answer = ask("testcolor", "enter test color", "0");
    if (!answer) return PrintoutResult::Cancelled;
    std::optional<int32_t> testColour = parseInteger(*answer);
    if (!testColour) return PrintoutResult::Cancelled;
    const std::vector<std::string> lines = {"Test Colors"};
    // Passes the index of the last entry, 9 for ten entries. The size is cast to a signed type
    // before the subtraction, so an empty table gives -1 and not a huge unsigned number.
    Bitmap sheet = combinationSheet(lines, 6, int32_t(table.entries.size()) - 1, table.entries, *testColour);
    return printInks(std::move(sheet), 1.0, kTestTitle, kTestDocument);
}

// The order matters: the wizard fills the record, the person confirms, and the data file is
// written before printing because the sheet names it. customProfilePartTwo() later reads the
// record and the settings block back from that file.
PrintoutResult ProfilePrintouts::customProfilePartOne(const RequestWizard& wizard) {
    DriverState& state = plugin_.state();
    ProfileRequestRecord record = defaultProfileRequest(std::string(InkSetName(state.inkSet())));
    if (wizard && !wizard(record)) return PrintoutResult::Cancelled;
    if (!confirm(kReadyText)) return PrintoutResult::Cancelled;
    try {
        // The settings block is saved as it stands before getSettings() below. If writing fails
        // nothing is printed, and partOneDataFile_ still names the earlier file.
        partOneDataFile_ = writePartOneDataFile(plugin_.folders().ensureCacheFolder(), record, state.bytes());
    } catch (const FileError&) {
        return PrintoutResult::Failed;
    }
    std::vector<std::string> lines = {" ", "Kestrawyn Custom Profile Sheet: [Part 1.]  "};
    for (const std::string& l : addressLines()) lines.push_back(l);
    lines.push_back(" ");
    lines.push_back("Data File: " + fileNameOf(partOneDataFile_));
    lines.push_back(ucrLine(true));
    lines.push_back(" ");
    for (const std::string& l : labelLines(record)) lines.push_back(l);
    lines.push_back(" ");
    plugin_.getSettings(nullptr);
    // The plane count comes from the job status, while rampTestPage() passes a fixed 4.
    Bitmap sheet = rampSheet(lines, 6, plugin_.jobStatus().lutPlanes());
    return printInks(std::move(sheet), 0.45, "Custom Profile 1.", kSheetDocument);
}

PrintoutResult ProfilePrintouts::customProfilePartTwo(const std::filesystem::path& linearisation,
                                                      const std::filesystem::path& binFile, const UploadMail& mail) {
    // Wraps the fixed path in a chooser that ignores the proposed name. Capturing by reference is
    // enough, since the chooser is used up before this call returns.
    return customProfilePartTwo(
        linearisation, [&binFile](const std::string&) { return std::optional<std::filesystem::path>(binFile); }, mail);
}

// Checks the part 1 file, finds its data file, asks for the target, restores the settings, prints
// and then writes the profile information. The settings stay untouched until the data file has
// been read. An unreadable linearisation file throws FileError instead of returning Failed.
PrintoutResult ProfilePrintouts::customProfilePartTwo(const std::filesystem::path& linearisation,
                                                      const ChooseBinFile& chooseBinFile, const UploadMail& mail) {
    IniFile part1 = IniFile::fromText(readText(linearisation), linearisation);
    if (part1.readString("Search Info", "Profile_Catagory", "") != "TRC") {
        message("This is not a valid Part1 file!", true);
        return PrintoutResult::Failed;
    }
    // The part 1 file names the data file relative to the cache folder, so this step has to run
    // where part 1 left it.
    const std::filesystem::path dataFile =
        plugin_.folders().cacheFolder / part1.readString("Lookup Tables", "TempData", "");
    std::error_code ec;
    // With the error code argument, a file system error gives false instead of an exception and
    // ends in the same message as a missing file.
    if (!std::filesystem::is_regular_file(dataFile, ec)) {
        message("Unable to Locate Required File:\r" + dataFile.string(), true);
        return PrintoutResult::Failed;
    }
    const std::optional<std::filesystem::path> chosen =
        chooseBinFile("ProfileInfo_" + dataFile.stem().string() + ".BIN");
    if (!chosen) return PrintoutResult::Cancelled;
    const std::filesystem::path& binFile = *chosen;
    PartOneData data;
    try {
        data = readPartOneDataFile(dataFile);
    } catch (const FileError&) {
        return PrintoutResult::Failed;
    }
    DriverState& state = plugin_.state();
    // Needs a block no longer than the state's own bytes, as std::copy does not check. It must
    // come before ucrLine() and the print, so that the sheet shows and uses the settings the ramps
    // were printed with.
    std::copy(data.block.begin(), data.block.end(), state.bytes().begin());  // the settings of part 1 come back
    try {
        plugin_.getSettings(nullptr);
    } catch (const std::exception&) {
    }
    if (!confirm(kReadyText)) return PrintoutResult::Cancelled;
    std::vector<std::string> lines = {" ", "Kestrawyn Custom Profile Sheet2: " + fileNameOf(binFile), ucrLine(false), " "};
    for (const std::string& l : addressLines()) lines.push_back(l);
    lines.push_back(" ");
    for (const std::string& l : labelLines(data.record)) lines.push_back(l);
    lines.push_back(" ");
    // The ink selection is 0 here, where colourPatches() passes the person's choice.
    Bitmap sheet = patchSheet(lines, 6, 0, PatchGrid::Levels4);
    PrintoutResult printed;
    {
        // The braces end the replacement right after the job, so the old profile name is back
        // before the file is written and the mail callback runs.
        ProfileNameFor profile(state, linearisation.string());
        printed = printInks(std::move(sheet), 0.0, kSheetTitle, kSheetDocument);
    }
    // A failed print leaves the target file unwritten.
    if (printed != PrintoutResult::Printed) return printed;
    // Combines the part 1 record and settings with the full text of the linearisation file, which
    // is read again for this.
    const std::vector<uint8_t> info = profileInfoFileBytes(data, readText(linearisation));
    writeFileAtomically(binFile, info);
    // The tests run from left to right, so the mail question is put only in Ask mode and with a
    // callback. In the other cases, and after a No, the person is told where to send the file.
    if (asking_ == PrintoutAsking::Ask && mail &&
        plugin_.ui().messageBox("Do you Want to Email this file to " + addresses_.maker + " Now?", "",
                                MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes) {
        mail(lines, binFile);
    } else {
        message("You will need to send the file:\r\r" + binFile.string() + "\r\rto " + addresses_.maker + " at " +
                    addresses_.profileMail + ".",
                false);
    }
    return PrintoutResult::Printed;
}

// Draws the built-in swatches, adds the request's details as text from row 900 down, and prints
// the pair under the given profile's name. The text goes into the first picture, the one that
// stays in lastPicture_.
PrintoutResult ProfilePrintouts::profileSheet(const std::filesystem::path& profileFile, const RequestWizard& wizard) {
    DriverState& state = plugin_.state();
    ProfileRequestRecord record = defaultProfileRequest(std::string(InkSetName(state.inkSet())));
    if (wizard && !wizard(record)) return PrintoutResult::Cancelled;
    const std::string title = "Profile (" + fileNameOf(profileFile) + ")  " + ucrLine(false) + " PP.1";
    std::vector<std::string> swatches;
    for (const SwatchLine& s : builtinSwatchInks()) swatches.push_back(formatSwatchLine(s));
    InkPairBitmaps pair = swatchSheet(swatches, title, "Send to: " + addresses_.maker + " " + addresses_.postal);
    // Limits a text to 43 characters; substr() returns shorter ones whole. The two columns start
    // at 4 and 400.
    auto cut = [](std::string text) { return text.substr(0, 43); };
    const int32_t line = swatchSheetLineHeight();
    // Has to stay above the ProfileNameFor below: this line shows the profile of the settings, not
    // the one the sheet is printed with.
    drawSwatchSheetText(pair.first.raw(), cut("BP:" + fileNameOf(state.profileName())), 4, 900);
    drawSwatchSheetText(pair.first.raw(), cut("RS:" + record[RequestField::Resolution]), 400, 900);
    // The label lines start one line below the "BP:" row; with a line height of 20 they would
    // stand at 920, 940 and so on.
    int32_t y = 900 + line;
    for (const LabelLine& l : profileLabelLines(record)) {
        drawSwatchSheetText(pair.first.raw(), cut(l.left), 4, y);
        drawSwatchSheetText(pair.first.raw(), cut(l.right), 400, y);
        y += line;
    }
    // Set before the question, yet a refusal also puts the old name back as the function returns.
    ProfileNameFor profile(state, profileFile.string());
    if (!confirm(kReadyText)) return PrintoutResult::Cancelled;
    return printPair(std::move(pair), kSheetTitle, kSheetDocument);
}

// Prints the swatches in page-sized runs, each a job of its own with its own question. A profile
// without swatches is reported and counts as Failed.
PrintoutResult ProfilePrintouts::swatchSheets(const std::filesystem::path& profileFile) {
    try {
        plugin_.getSettings(nullptr);
    } catch (const std::exception&) {
    }
    const std::vector<std::string> lines = readSwatchLines(IniFile::fromText(readText(profileFile), profileFile));
    if (lines.empty()) {
        message("This profile does not contain any Swatches!", true);
        return PrintoutResult::Failed;
    }
    // Holds the outcome of the last page sent to the printer, so a page skipped after a printed
    // one still gives Printed. Cancelled comes back when every page was refused.
    PrintoutResult result = PrintoutResult::Cancelled;
    for (std::size_t start = 0, page = 1; start < lines.size(); start += kSwatchesPerSheet, ++page) {
        // The last page takes what is left: at 432 a page, 1000 swatches make pages of 432, 432
        // and 136.
        const std::size_t count = std::min<std::size_t>(kSwatchesPerSheet, lines.size() - start);
        const std::string title = "Profile (" + fileNameOf(profileFile) + ")  " + ucrLine(false) + " PP." + std::to_string(page);
        InkPairBitmaps pair = swatchSheet(std::span(lines).subspan(start, count), title,
                                          "Send to: " + addresses_.maker + " " + addresses_.postal);
        ProfileNameFor profile(plugin_.state(), profileFile.string());
        // A No skips this page alone; the loop goes on with the next swatches and page number.
        // Direct mode prints all pages unasked.
        if (!confirm("Ready to Print Profile Sheet (" + std::to_string(page) + ") ?\r\rMake sure your printer is ready."))
            continue;
        result = printPair(std::move(pair), kSheetTitle, kSheetDocument);
        // A failed job ends the run, and the remaining pages are not offered.
        if (result == PrintoutResult::Failed) break;
    }
    return result;
}

PrintoutResult ProfilePrintouts::savedPatches(const std::filesystem::path& inkFile) {
    try {
        plugin_.getSettings(nullptr);
    } catch (const std::exception&) {
    }
    if (!confirm(kReadyText)) return PrintoutResult::Cancelled;
    Bitmap picture = readBmp(inkFile);
    // printInks() passes the picture on as CMYK input, so another depth is refused before a job
    // starts. The file is read after the question, and its errors go to the caller as exceptions.
    if (picture.bitsPerPixel() != 32) throw BitmapError(inkFile.string() + " is not an ink picture (32 bits a pixel)");
    return printInks(std::move(picture), 0.0, kSheetTitle, kSheetDocument);
}

// Splits the code into numbers, loads the current profile with the typed gamma, and separates one
// colour into eight ink amounts. Without a code it asks through the input box, in Direct mode too.
// Too few numbers give no text, but an item that is not a number throws std::invalid_argument.
std::optional<std::string> ProfilePrintouts::inkMixture(std::optional<std::string> code) {
    if (!code) code = plugin_.ui().inputBox("Calculate Ink Separation", "Enter the Ink Code [ix iy iz [im]  Gamma]", "");
    if (!code || code->empty()) return std::nullopt;
    std::vector<std::string> items;
    std::string item;
    // The added zeros stand in for a left-out fourth value and gamma: "10 20 30" becomes 10, 20,
    // 30, 0, 0, while "10 20" reaches four items and is turned down below.
    for (char c : *code + " 0 0") {
        if (c == ',' || c == ' ') {
            // Skipping empty items lets separators repeat, so "10, 20" gives two items.
            if (!item.empty()) items.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The text ends in "0" with no separator after it, so the last item is still pending here.
    // Without this line, three typed numbers would reach four items and be refused.
    if (!item.empty()) items.push_back(item);
    // Four ink values and the gamma at index 4 are needed; further items are ignored.
    if (items.size() <= 4) return std::nullopt;
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        std::optional<int32_t> n = parseInteger(items[std::size_t(i)]);
        if (!n) throw std::invalid_argument("the ink code \"" + items[std::size_t(i)] + "\" is not a whole number");
        v[i] = *n;
    }
    std::optional<double> gamma = parseIniFloat(items[4]);
    if (!gamma) throw std::invalid_argument("the gamma \"" + items[4] + "\" is not a number");
    ColourEngine& engine = plugin_.colourEngine();
    engine.LoadProfile(plugin_.state().profileName(), false, *gamma);
    const DriverState& state = plugin_.state();
    const ColourTransform transform(engine, SeparationOptions{state.gma(), !state.gma().disabled, false,
                                                              state.blackGeneration()});
    const InkValues ink = separateCmyk(transform, v[0], v[1], v[2], v[3]);
    // The separated values run the other way round from the amounts shown: 255 reads as 0, and 55
    // as 200.
    auto amount = [&](int plane) { return 255 - int(ink[std::size_t(plane)]); };
    // Plane 0 is printed as K, after planes 1 to 3 as C, M and Y, so the order of the arguments
    // differs from that of the planes.
    const std::string text = format("%d,%d,%d [%d] %sC: %d%sM: %d%sY: %d%sK: %d%sO: %d%sG: %d%sR: %d%sB: %d", v[0], v[1], v[2],
                                    v[3], "\r\r", amount(1), "\r", amount(2), "\r", amount(3), "\r", amount(0), "\r\r",
                                    amount(4), "\r", amount(5), "\r", amount(6), "\r", amount(7));
    // In Direct mode the text is returned without being shown.
    if (asking_ == PrintoutAsking::Ask) message(text, false);
    return text;
}

void ProfilePrintouts::saveInkPicture(const std::filesystem::path& file) const {
    // There is nothing to write until a printout has filled lastPicture_.
    if (!lastPicture_) throw BitmapError("no ink picture has been printed yet");
    writeBmp(file, lastPicture_.raw());
}

}  // namespace vz
