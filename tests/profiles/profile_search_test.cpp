// Profile identity: reading "Search Info" and "PrintedSettings" (including broken
// files), the match score, and the closest-profile search over a folder.
#include "profiles/profile_search.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"

namespace vz {
namespace {

using test::TempFolder;

// Binary mode keeps the line ends and raw bytes as given. The temporary stream is closed at the
// end of the statement, so the file is complete before the next read.
void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The values differ from the reader's defaults, so a key that is not read shows up as a failure.
// The resolution is written in hexadecimal: 0x2D0 is 2 * 256 + 13 * 16 = 720. The fractions are
// exact in binary, which lets the test compare floats with EXPECT_EQ.
constexpr std::string_view kFullProfile =
    "[Profile Info]\n"
    "Profile_Desc=Gloss vinyl\n"
    "[Search Info]\n"
    "Profile_Catagory=CLR\n"
    "Generic_Profile=0\n"
    "PRN_Catagory=VEZEZU_SOL\n"
    "INK_Set=CMYK_OrGr\n"
    "INK_Catagory=ECO_SOLVENT_INK_OF_2024_B\n"
    "MEDIA_Catagory=VINYL\n"
    "Output_Catagory=HIRES\n"
    "[PrintedSettings]\n"
    "XResolution=0x2D0\n"
    "UCR_X1=0.25\n"
    "UCR_Y1=0.75\n"
    "UCR_X2=0.5\n"
    "UCR_Y2=0.125\n"
    "UCR_MaxInk=800\n"
    "UCR_MODE=0\n"
    "Inkset=1\n";

TEST(ReadProfileSearchInfo, ReadsEveryKeyAndCutsTextsToTwentyCharacters) {
    TempFolder dir;
    writeText(dir / "p.icc", kFullProfile);
    ProfileSearchInfo info = ReadProfileSearchInfo(dir / "p.icc");
    EXPECT_EQ(info.profileCategory, "CLR");
    EXPECT_FALSE(info.genericProfile);
    EXPECT_EQ(info.printerCategory, "VEZEZU_SOL");
    EXPECT_EQ(info.inkSetName, "CMYK_OrGr");
    EXPECT_EQ(info.inkCategory, "ECO_SOLVENT_INK_OF_2");
    EXPECT_EQ(info.mediaCategory, "VINYL");
    EXPECT_EQ(info.outputCategory, "HIRES");
    EXPECT_EQ(info.xResolution, 720);
    EXPECT_EQ(info.yResolution, 720);  // one key for both directions
    EXPECT_EQ(info.begin, 0.25f);
    EXPECT_EQ(info.smoothing, 0.75f);
    EXPECT_EQ(info.transitionEnd, 0.5f);
    EXPECT_EQ(info.effect, 0.125f);
    EXPECT_EQ(info.inkLimit, 800);
    EXPECT_EQ(info.mode, 0);
    EXPECT_EQ(info.inkSetNumber, 1);
}

// Everything that is not a readable profile gives the documented defaults, with
// the black generation values taken from the working record.
TEST(ReadProfileSearchInfo, UnreadableFilesGiveDefaults) {
    TempFolder dir;
    writeText(dir / "empty.icc", "");
    std::string garbage;
    // 7919 is odd, so 256 steps run through all byte values once, line ends and brackets among
    // them, and the content is the same on each run. The largest product, 69999 * 7919, is about
    // 554 million and stays inside int.
    for (int n = 0; n < 70000; ++n) garbage.push_back(char((n * 7919) % 256));
    writeText(dir / "garbage.icc", garbage);
    std::filesystem::create_directory(dir / "folder.icc");

    // All six values differ from the defaults (0, 0.5, 1, 1, 1020, 1). Smoothing and mode are
    // zero: a zero in the working record is a value to copy, not a sign that it is unset.
    BlackGenerationSettings current;
    current.begin = 0.125;
    current.smoothing = 0.0;
    current.transitionEnd = 0.875;
    current.effect = 0.5;
    current.inkLimit = 700;
    current.mode = 0;
    ProfileSearchInfo expected;
    expected.begin = 0.125f;
    expected.smoothing = 0.0f;
    expected.transitionEnd = 0.875f;
    expected.effect = 0.5f;
    expected.inkLimit = 700;
    expected.mode = 0;
    EXPECT_EQ(expected.outputCategory, "CUSTOM");
    EXPECT_TRUE(expected.genericProfile);
    EXPECT_EQ(expected.xResolution, 1);

    for (const char* name : {"missing.icc", "empty.icc", "garbage.icc", "folder.icc"})
        EXPECT_EQ(ReadProfileSearchInfo(dir / name, current), expected) << name;
    EXPECT_EQ(ReadProfileSearchInfo("", current), expected);
}

TEST(ReadProfileSearchInfo, NonNumericValuesTakeTheirDefaults) {
    TempFolder dir;
    writeText(dir / "p.icc",
              "[Search Info]\nGeneric_Profile=yes\n"
              "[PrintedSettings]\nXResolution=720dpi\nUCR_X1=abc\nUCR_Y1=0,5\nUCR_X2=1e60\nUCR_Y2=\n"
              "UCR_MaxInk=99999999999\nUCR_MODE=x\nInkset=one\n");
    BlackGenerationSettings current;  // 0, 0.5, 1, 1, 1020, 1
    ProfileSearchInfo info = ReadProfileSearchInfo(dir / "p.icc", current);
    // A number counts when the whole value can be read and fits: 720dpi and 0,5 have trailing
    // text, 1e60 is beyond float and 99999999999 beyond int. The working record holds the default
    // values here, so the result equals a default-constructed ProfileSearchInfo.
    EXPECT_EQ(info, ProfileSearchInfo{});
}

TEST(ReadProfileSearchInfo, HugeLinesAreCutAndTheRestStillReads) {
    TempFolder dir;
    const std::string huge(2 << 20, 'M');
    writeText(dir / "p.icc", "[Search Info]\n" + std::string(1 << 20, '#') + "\nMEDIA_Catagory=" + huge +
                                 "\nPRN_Catagory=VEZEZU_SOL\n[PrintedSettings]\nXResolution=" + huge + "\nInkset=3\n");
    ProfileSearchInfo info = ReadProfileSearchInfo(dir / "p.icc");
    // Of the 2 MiB value the first 20 characters are kept. The rest has to be skipped up to the
    // line end, or the keys on the following lines would be lost.
    EXPECT_EQ(info.mediaCategory, std::string(20, 'M'));
    EXPECT_EQ(info.printerCategory, "VEZEZU_SOL");
    EXPECT_EQ(info.xResolution, 1);
    EXPECT_EQ(info.inkSetNumber, 3);
}

// A section seen twice continues the first, and the first line of a key wins.
// Names match in any case; values are taken exactly as written.
TEST(ReadProfileSearchInfo, DuplicateSectionsCaseAndExactValues) {
    TempFolder dir;
    writeText(dir / "p.icc",
              "[search info]\nprn_catagory=FIRST\nProfile_Catagory= CLR\n"
              "[PrintedSettings]\nxresolution=540\n"
              "[SEARCH INFO]\nPRN_Catagory=SECOND\nINK_Set=MONO\n"
              "[PrintedSettings]\nXResolution=720\nInkset=10\n");
    // INK_Set and Inkset stand in the later copies of their sections and are still found, while
    // 540 wins over 720 as the first line of its key.
    ProfileSearchInfo info = ReadProfileSearchInfo(dir / "p.icc");
    EXPECT_EQ(info.printerCategory, "FIRST");
    EXPECT_EQ(info.profileCategory, " CLR");
    EXPECT_EQ(info.inkSetName, "MONO");
    EXPECT_EQ(info.xResolution, 540);
    EXPECT_EQ(info.inkSetNumber, 10);
}

ProfileSearchInfo reference() {
    ProfileSearchInfo p;
    p.profileCategory = "CLR";
    p.printerCategory = "VEZEZU_SOL";
    p.inkSetName = "CMYK_OrGr";
    p.inkSetNumber = 1;
    p.inkCategory = "SOL";
    p.mediaCategory = "VINYL";
    p.outputCategory = "NORMAL";
    p.xResolution = p.yResolution = 720;
    return p;
}

// The score tells how far the comparison got: -1 for a different kind or printer, 0 for the ink
// set number, 1 horizontal resolution, 2 ink, 3 media, 4 print mode, 5 when these agree. Cases
// that change two fields prove the order, since the earlier rule alone decides. A resolution
// passes while the difference is below 20, so 739 fits 720 and 740 does not.
TEST(ScoreProfileMatch, FirstDifferingRuleGivesTheScore) {
    const struct {
        const char* what;
        void (*change)(ProfileSearchInfo&);
        int score;
    } cases[] = {
        {"identical", [](ProfileSearchInfo&) {}, 5},
        {"kind", [](ProfileSearchInfo& p) { p.profileCategory = "TRC"; }, -1},
        {"kind in lower case", [](ProfileSearchInfo& p) { p.profileCategory = "clr"; }, -1},
        {"printer", [](ProfileSearchInfo& p) { p.printerCategory = "OTHER"; }, -1},
        {"ink set number", [](ProfileSearchInfo& p) { p.inkSetNumber = 2; }, 0},
        {"ink set and resolution", [](ProfileSearchInfo& p) { p.inkSetNumber = 2; p.xResolution = 360; }, 0},
        {"19 dpi more", [](ProfileSearchInfo& p) { p.xResolution = 739; }, 5},
        {"20 dpi more", [](ProfileSearchInfo& p) { p.xResolution = 740; }, 1},
        {"20 dpi less", [](ProfileSearchInfo& p) { p.xResolution = 700; }, 1},
        {"most negative", [](ProfileSearchInfo& p) { p.xResolution = INT_MIN; }, 1},
        {"ink", [](ProfileSearchInfo& p) { p.inkCategory = "UV"; p.mediaCategory = "PAPER"; }, 2},
        {"media", [](ProfileSearchInfo& p) { p.mediaCategory = "PAPER"; p.outputCategory = "DRAFT"; }, 3},
        {"print mode", [](ProfileSearchInfo& p) { p.outputCategory = "Normal"; }, 4},
        {"ignored fields",
         [](ProfileSearchInfo& p) {
             // Six fields change at once and the score stays 5, so none of them may enter the
             // comparison.
             p.yResolution = 360;
             p.genericProfile = false;
             p.inkSetName = "CMYK";
             p.begin = 0.9f;
             p.inkLimit = 300;
             p.mode = 0;
         },
         5},
    };
    for (const auto& c : cases) {
        ProfileSearchInfo candidate = reference();
        c.change(candidate);
        EXPECT_EQ(ScoreProfileMatch(reference(), candidate), c.score) << c.what;
    }
    // INT_MAX minus INT_MIN is 4294967295, which does not fit in a 32-bit int; the difference has
    // to be taken in a wider type to come out as too far apart.
    ProfileSearchInfo wanted = reference();
    wanted.xResolution = INT_MAX;
    ProfileSearchInfo candidate = reference();
    candidate.xResolution = INT_MIN;
    EXPECT_EQ(ScoreProfileMatch(wanted, candidate), 1);
}

// The file agrees with reference() in the scored fields unless an argument changes one. INK_Set is
// left out because the score uses the number, not the name.
std::string profileFor(std::string_view media, int xResolution = 720, std::string_view kind = "CLR") {
    return "[Search Info]\nProfile_Catagory=" + std::string(kind) +
           "\nPRN_Catagory=VEZEZU_SOL\nINK_Catagory=SOL\nMEDIA_Catagory=" + std::string(media) +
           "\nOutput_Catagory=NORMAL\n[PrintedSettings]\nInkset=1\nXResolution=" + std::to_string(xResolution) + "\n";
}

TEST(ListProfileFiles, SortedRegularIccFilesOnly) {
    TempFolder dir;
    writeText(dir / "b.icc", "");
    writeText(dir / "a.ICC", "");
    writeText(dir / ".hidden.icc", "");
    writeText(dir / "c.txt", "");
    writeText(dir / "d.icc.bak", "");
    std::filesystem::create_directory(dir / "e.icc");
    // A link to a regular file counts as a file under its own name; the dangling link below has no
    // target and is left out.
    std::filesystem::create_symlink(dir / "b.icc", dir / "f.icc");
    std::filesystem::create_symlink(dir / "nowhere", dir / "g.icc");
    const std::string base = dir.path().string() + "/";
    EXPECT_EQ(ListProfileFiles(dir.path()),
              (std::vector<std::string>{base + ".hidden.icc", base + "a.ICC", base + "b.icc", base + "f.icc"}));
    EXPECT_TRUE(ListProfileFiles(dir / "missing").empty());
    EXPECT_TRUE(ListProfileFiles(dir / "c.txt").empty());
}

TEST(FindClosestProfile, HighestScoreWinsAndTiesGoToTheFirstByName) {
    TempFolder dir;
    const ProfileSearchInfo wanted = reference();
    writeText(dir / "a-other-media.icc", profileFor("PAPER"));  // 3
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    writeText(dir / "b-garbage.icc", std::string("\x00\xff\x1a\n[[[\n", 8));  // -1
    writeText(dir / "c-empty.icc", "");  // -1
    writeText(dir / "z-exact.icc", profileFor("VINYL"));  // 5
    ProfileMatch best = FindClosestProfile(wanted, dir.path());
    EXPECT_EQ(best.path, (dir / "z-exact.icc").string());
    EXPECT_EQ(best.score, 5);

    // 720 - 710 = 10 is within the resolution limit, so this also scores 5. It is written last yet
    // wins by name, so a later equal score must not replace the best so far.
    writeText(dir / "y-exact-too.icc", profileFor("VINYL", 710));  // 5, sorts first
    EXPECT_EQ(FindClosestProfile(wanted, dir.path()).path, (dir / "y-exact-too.icc").string());
}

TEST(FindClosestProfile, EmptyMissingAndUnfittingFolders) {
    TempFolder dir;
    EXPECT_EQ(FindClosestProfile(reference(), dir.path()).path, "");
    EXPECT_EQ(FindClosestProfile(reference(), dir / "missing").path, "");
    writeText(dir / "notes.txt", profileFor("VINYL"));
    EXPECT_EQ(FindClosestProfile(reference(), dir.path()).path, "");

    // Nothing fits: the first file is still the result, with its score.
    writeText(dir / "b.icc", profileFor("VINYL", 720, "TRC"));
    writeText(dir / "a.icc", profileFor("VINYL", 720, "clr"));
    // Both kinds differ from CLR, so both files score -1 and a.icc wins by name. A path in the
    // result is therefore no proof of a fit; a caller has to look at the score.
    ProfileMatch best = FindClosestProfile(reference(), dir.path());
    EXPECT_EQ(best.path, (dir / "a.icc").string());
    EXPECT_EQ(best.score, -1);
}

}  // namespace
}  // namespace vz
