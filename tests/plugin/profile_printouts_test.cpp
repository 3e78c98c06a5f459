// The printouts as the settings dialog runs them: what they ask, what they
// print, the files of the custom profile sheets, and the settings they borrow
// and give back.
#include <fstream>
#include <iterator>

#include "platform/bitmap.h"
#include "plugin/plugin_fixture.h"
#include "plugin/profile_printouts.h"
#include "profiles/profile_sheet_files.h"

namespace vz {
namespace {

// Sets the output file and resolution after initialize and before each test, so every printout
// starts from the same small job. Tests change the driver state directly and then check what a
// printout leaves behind in it.
struct PrintoutsFixture : test::PluginFixture {
    void SetUp() override {
        plugin->initialize(0);
        plugin->state().setOutputFile((dir / "sheet.prn").string());
        // One dot a pixel keeps the jobs small.
        plugin->state().setResolutionX(100);
        plugin->state().setResolutionY(100);
    }
    // Each call makes a new object. A test that needs the data file or the last picture afterwards
    // must keep the object in a variable, because a temporary is gone at the end of its statement.
    ProfilePrintouts printouts() { return ProfilePrintouts(*plugin, PrintoutAsking::Ask); }
    static std::vector<uint8_t> bytesOf(const std::filesystem::path& file) {
        // A file that cannot be opened gives an empty vector rather than an error, so callers
        // check the size before using offsets.
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Binary mode keeps each line feed a single byte, which the size sums in the part 2 test rely
    // on.
    void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
};

TEST_F(PrintoutsFixture, PartOneAsksThenWritesItsDataFileNamedByTheChecksum) {
    EXPECT_EQ(printouts().customProfilePartOne(), PrintoutResult::Cancelled);  // "No" to the confirmation
    EXPECT_EQ(ui.messages.back(), ProfilePrintouts::kReadyText);
    EXPECT_TRUE(spooler.documents.empty());

    ui.answerYes = true;
    ProfilePrintouts first = printouts();
    ASSERT_EQ(first.customProfilePartOne(), PrintoutResult::Printed);
    ASSERT_EQ(spooler.documents.size(), 1u);
    EXPECT_EQ(spooler.documents[0].documentName, "Custom Profile 1.");
    const std::filesystem::path data = first.partOneDataFile();
    EXPECT_EQ(data.parent_path(), dir / "cache");
    const std::vector<uint8_t> bytes = bytesOf(data);
    // The file is 861 bytes of request details followed by 2240 bytes of driver state: 861 + 2240
    // = 3101.
    ASSERT_EQ(bytes.size(), 3101u);
    char expected[32];
    // The checksum is padded to eight upper-case hex digits, so the name has 10 + 8 + 4 = 22
    // characters and fits the buffer with its terminator.
    std::snprintf(expected, sizeof expected, "VEZEZU_SOL%08X.tmp", unsigned(partOneChecksum(bytes)));
    EXPECT_EQ(data.filename().string(), expected);
    EXPECT_TRUE(std::equal(bytes.begin() + 861, bytes.end(), plugin->state().bytes().begin()));
    EXPECT_EQ(readPartOneDataFile(data).record[RequestField::InkSet], "CMYK");
    // The same details and settings give the same name; other settings another.
    ProfilePrintouts again = printouts();
    again.customProfilePartOne();
    EXPECT_EQ(again.partOneDataFile(), data);
    // The ink set is part of the driver state stored in the file, so changing it changes the
    // checksum and with it the name.
    plugin->state().setInkSet(1);
    ProfilePrintouts sixInks = printouts();
    sixInks.customProfilePartOne();
    EXPECT_NE(sixInks.partOneDataFile(), data);
    // Six planes print six ramps: the last is green.
    int green = 0;
    // Counts matching pixels down column 36. The 37 rows expected are the height of one patch, so
    // a missing or repeated green patch would change the sum.
    for (int y = 0; y < sixInks.lastPicture().height(); ++y) green += inkPixelAt(sixInks.lastPicture().raw(), 36, y) == InkPixel{0, 0, 255, 50};
    EXPECT_EQ(green, 37);
}

TEST_F(PrintoutsFixture, PartTwoChecksItsFileAndWritesTheProfileInformation) {
    ui.answerYes = true;
    plugin->state().setProfileName("part1.icc");
    ProfilePrintouts one = printouts();
    ASSERT_EQ(one.customProfilePartOne(), PrintoutResult::Printed);
    // Only the bare name goes into TempData; part 2 looks for it in the cache folder, as the
    // message for a missing file shows.
    const std::string dataName = one.partOneDataFile().filename().string();
    // Changed after part 1: part 2 brings part 1's settings back.
    plugin->state().setInkSet(3);
    plugin->state().setProfileName("later.icc");

    const std::filesystem::path trc = dir / "part1.icc", bin = dir / "ProfileInfo.BIN";
    // Everything but the case of the category is valid here, so this failure shows that "trc" is
    // not accepted for "TRC".
    writeText(trc, "[Search Info]\nProfile_Catagory=trc\n[Lookup Tables]\nTempData=" + dataName + "\n");
    EXPECT_EQ(printouts().customProfilePartTwo(trc, bin), PrintoutResult::Failed);
    EXPECT_EQ(ui.messages.back(), "This is not a valid Part1 file!");
    // The category now passes, so the run gets as far as looking for the data file, which does not
    // exist under this name.
    writeText(trc, "[Search Info]\nProfile_Catagory=TRC\n[Lookup Tables]\nTempData=VEZEZU_SOL00000000.tmp\n");
    EXPECT_EQ(printouts().customProfilePartTwo(trc, bin), PrintoutResult::Failed);
    EXPECT_EQ(ui.messages.back(), "Unable to Locate Required File:\r" + (dir / "cache" / "VEZEZU_SOL00000000.tmp").string());
    // The one document is part 1's own. Neither failure may print or leave an information file
    // behind.
    EXPECT_EQ(spooler.documents.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(bin));

    const std::string text = "[Search Info]\nProfile_Catagory=TRC\n[Lookup Tables]\nTempData=" + dataName + "\n";
    writeText(trc, text);
    ASSERT_EQ(printouts().customProfilePartTwo(trc, bin), PrintoutResult::Printed);
    EXPECT_EQ(spooler.documents.size(), 2u);
    // Part 2 leaves part 1's settings in force: ink set 3 goes back to 0 and later.icc to
    // part1.icc. The swatch and patch printouts instead give back the profile name they found.
    EXPECT_EQ(plugin->state().inkSet(), 0);
    EXPECT_EQ(plugin->state().profileName(), "part1.icc");
    const std::vector<uint8_t> info = bytesOf(bin), data = bytesOf(dir / "cache" / dataName);
    ASSERT_EQ(info.size(), 3101 + text.size() + 4);  // four lines, each now ended by CR LF
    // The data file is copied unchanged to the front, and the text of the profile follows from
    // offset 3101.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), info.begin()));
    // The two lines take 13 + 2 and 20 + 2 bytes with their line ends, which makes 37.
    EXPECT_EQ(std::string(info.begin() + 3101, info.begin() + 3101 + 37), "[Search Info]\r\nProfile_Catagory=TRC\r\n");
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the message and leaves the rest open.
    EXPECT_EQ(ui.messages.back().rfind("You will need to send the file:\r\r" + bin.string(), 0), 0u);
}

TEST_F(PrintoutsFixture, SwatchesPrintAPageFor432AndAskPerPage) {
    ui.answerYes = true;
    const std::filesystem::path profile = dir / "few.icc";
    writeText(profile, "[Search Info]\nProfile_Catagory=CLR\n");
    EXPECT_EQ(printouts().swatchSheets(profile), PrintoutResult::Failed);
    EXPECT_EQ(ui.messages.back(), "This profile does not contain any Swatches!");
    std::string text = "[SWATCHES]\nCOUNT=433\n";
    // Entries 0 to 431 fill the first page, and entry 432, the only one that differs, falls alone
    // on the second.
    for (int i = 0; i < 433; ++i) text += std::to_string(i) + "=" + (i == 432 ? "00,FF" : "FF,00") + ",00,00,00,00, C,0,0,0,000000\n";
    writeText(profile, text);
    plugin->state().setProfileName("kept.icc");
    ProfilePrintouts sheets = printouts();
    ASSERT_EQ(sheets.swatchSheets(profile), PrintoutResult::Printed);
    EXPECT_EQ(spooler.documents.size(), 2u);
    EXPECT_EQ(ui.messages[ui.messages.size() - 2], "Ready to Print Profile Sheet (1) ?\r\rMake sure your printer is ready.");
    EXPECT_EQ(ui.messages.back(), "Ready to Print Profile Sheet (2) ?\r\rMake sure your printer is ready.");
    // The last picture is that of the page printed last, so both pixels are read from page 2.
    EXPECT_EQ(pixelAt(sheets.lastPicture().raw(), 10, 52).green, 0xFF);  // page 2 holds the one cyan swatch
    EXPECT_EQ(pixelAt(sheets.lastPicture().raw(), 54, 52).green, 0);
    EXPECT_EQ(plugin->state().profileName(), "kept.icc");
}

TEST_F(PrintoutsFixture, PatchesTakeTheAskedInksAndGammaAndGiveTheProfileBack) {
    ui.answerYes = true;
    plugin->state().setProfileName("kept.icc");
    ui.inputs = {"0,45", "b"};  // a gamma that is no number cancels
    EXPECT_EQ(printouts().colourPatches(PatchGrid::Levels5, std::nullopt), PrintoutResult::Cancelled);
    // The answers are set afresh before each run, so that one left over from a cancelled run
    // cannot be taken by the next.
    ui.inputs = {"0.45", "b"};
    ProfilePrintouts patches = printouts();
    ASSERT_EQ(patches.colourPatches(PatchGrid::Levels5, std::nullopt), PrintoutResult::Printed);
    EXPECT_EQ(inkPixelAt(patches.lastPicture().raw(), 36 + 42 * 4, patches.lastPicture().height() - 1).selection, 1);
    int sevens = 0;
    // Columns are 42 pixels apart from 36 on, so x = 36 + 42 * 4 + 10 = 214 lies ten pixels into
    // the fifth, the last of the five levels.
    for (int y = 0; y < patches.lastPicture().height(); ++y) sevens += inkPixelAt(patches.lastPicture().raw(), 36 + 42 * 4 + 10, y).selection == 7;
    EXPECT_EQ(sevens, 9 * 37);  // nine rows of "b": black, cyan, magenta
    EXPECT_EQ(plugin->state().profileName(), "kept.icc");
    ui.inputs = {"0.45", "x"};  // neither a letter A..F nor a number
    EXPECT_EQ(printouts().colourPatches(PatchGrid::Levels5, std::nullopt), PrintoutResult::Cancelled);

    // A saved patch picture prints as it is.
    patches.saveInkPicture(dir / "saved.INK");
    ProfilePrintouts saved = printouts();
    ASSERT_EQ(saved.savedPatches(dir / "saved.INK"), PrintoutResult::Printed);
    EXPECT_EQ(inkPixelAt(saved.lastPicture().raw(), 36 + 42 * 4 + 10, 400), inkPixelAt(patches.lastPicture().raw(), 36 + 42 * 4 + 10, 400));
}

TEST_F(PrintoutsFixture, InkMixtureSeparatesAnInkPixel) {
    ProfilePrintouts p = printouts();
    EXPECT_EQ(p.inkMixture(std::string()), std::nullopt);
    // Spaces separate as well as commas, and a missing fourth number counts as selection 0, where
    // the three values go to cyan, magenta and yellow.
    EXPECT_EQ(p.inkMixture(std::string("10 20 30")), "10,20,30 [0] \r\rC: 10\rM: 20\rY: 30\rK: 0\r\rO: 0\rG: 0\rR: 0\rB: 0");
    // Selection 1 sends the first value to black, and the fifth number is ignored.
    EXPECT_EQ(p.inkMixture(std::string("200,0,0,1 0")), "200,0,0 [1] \r\rC: 0\rM: 0\rY: 0\rK: 200\r\rO: 0\rG: 0\rR: 0\rB: 0");
    // The first 40 characters end just after "O: 99", so the inks listed after it are not
    // compared.
    EXPECT_EQ(p.inkMixture(std::string("0 99 0 50")).value().substr(0, 40), "0,99,0 [50] \r\rC: 0\rM: 0\rY: 0\rK: 0\r\rO: 99");
}

}  // namespace
}  // namespace vz
