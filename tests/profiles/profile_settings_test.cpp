// Profiles applied to the settings block, the closest-profile search applied, and
// the check of the selected profile against the settings.
#include "profiles/profile_settings.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace vz {
namespace {

using test::TempFolder;

void writeText(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The settings block as profile code sees it. It logs every write so that the
// tests see what was written and in which order; the preset itself is the block's
// business and is only logged here.
struct FakeBlock {
    // The name, resolutions and ink set start with values that no profile in these tests holds, so
    // an untouched member can be told from a written one.
    std::string name = "before.icc";
    BlackGenerationSettings bg{0.1, 0.2, 0.3, 0.4, 500, 0};
    int32_t x = 300, y = 200, ink = 4;
    GmaRecord gmaRecord;
    std::vector<std::string> log;

    std::string profileName() const { return name; }
    int32_t resolutionX() const { return x; }
    int32_t resolutionY() const { return y; }
    int32_t inkSet() const { return ink; }
    GmaRecord gma() const { return gmaRecord; }
    // The name and black generation entries log no value, so tests check those members separately.
    void setProfileName(std::string_view v) { name = v; log.push_back("name"); }
    void setBlackGeneration(const BlackGenerationSettings& v) { bg = v; log.push_back("blackGeneration"); }
    void setResolutionX(int32_t v) { x = v; log.push_back("resolutionX " + std::to_string(v)); }
    void setResolutionY(int32_t v) { y = v; log.push_back("resolutionY " + std::to_string(v)); }
    void setInkSet(int32_t v) { ink = v; log.push_back("inkSet " + std::to_string(v)); }
    void setGma(const GmaRecord& v) { gmaRecord = v; log.push_back("gma " + v.desc); }
    // Writes no member, so after ApplyProfile the resolution is still the one taken from the
    // profile.
    void applyPreset(std::string_view mode) { log.push_back("preset " + std::string(mode)); }
};
// Stops the build here, with the fake named, when the block interface asks for more than this type
// offers.
static_assert(ProfileSettingsBlock<FakeBlock>);

// A host folder with its "Profiles" folder, which is also the folder searched.
struct Installation {
    TempFolder dir;
    // Members are initialised in declaration order, and this one uses dir, so dir has to stay
    // above it.
    ProfileLocations where{dir.path(), dir.path() / "Profiles"};
    Installation() { std::filesystem::create_directory(where.profileFolder); }
    // Returns the full path, which is the form ApplyProfile stores in the block even when it is
    // given a bare name.
    std::string profile(const std::string& name, std::string_view text) const {
        writeText(where.profileFolder / name, text);
        return (where.profileFolder / name).string();
    }
};

std::string searchInfo(std::string_view media, int inkset, std::string_view extra = "",
                       std::string_view printer = "VEZEZU_SOL") {
    // The extra text goes last, so it can add keys to PrintedSettings or open a section of its
    // own. INK_Set stays CMYK_OrGr whatever number is passed: the search compares Inkset, while
    // ApplyProfile takes the ink set from the name.
    return "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=" + std::string(printer) +
           "\nINK_Set=CMYK_OrGr\nINK_Catagory=SOL\nMEDIA_Catagory=" + std::string(media) +
           "\nOutput_Catagory=NORMAL\n[PrintedSettings]\nXResolution=720\nInkset=" + std::to_string(inkset) + "\n" +
           std::string(extra);
}

TEST(ApplyProfile, CopiesPrintedSettingsThenAppliesThePrintMode) {
    Installation host;
    const std::string path = host.profile(
        "Vinyl.icc",
        "[Search Info]\nINK_Set=CMYK_OrGr\nOutput_Catagory=HIRES\n"
        "[PrintedSettings]\nXResolution=360\nUCR_X1=0.25\nUCR_Y1=0.75\nUCR_X2=0.5\nUCR_Y2=0.125\nUCR_MaxInk=800\n"
        "UCR_MODE=1\n");
    FakeBlock block;
    BlackGenerationSettings working{0.9, 0.9, 0.9, 0.9, 900, 0};
    EXPECT_TRUE(ApplyProfile(block, "Vinyl.icc", host.where, working));

    const BlackGenerationSettings expected{0.25, 0.75, 0.5, 0.125, 800, 0};  // Mode stays the working one
    EXPECT_EQ(working, expected);
    EXPECT_EQ(block.bg, expected);
    EXPECT_EQ(block.name, path);
    // The file has no Inkset key; 1 is the number that belongs to the name CMYK_OrGr.
    EXPECT_EQ(block.ink, 1);
    // The preset comes after the profile's own values, so it can still replace them, and the one
    // XResolution key is written to both directions.
    EXPECT_EQ(block.log, (std::vector<std::string>{"name", "blackGeneration", "resolutionX 360", "resolutionY 360",
                                                   "inkSet 1", "preset HIRES"}));
}

// The mode text goes to the preset as it is written, capitals included. The ink set name has to
// match exactly: RGB, lower-case cmyk and a missing name give ink set 2.
TEST(ApplyProfile, PrintModeAndInkSetAsTheProfileNamesThem) {
    const struct { std::string searchInfo; std::string preset; int32_t ink; } cases[] = {
        {"Output_Catagory=DRAFT\nINK_Set=CMYK\n", "preset DRAFT", 0},
        {"Output_Catagory=Normal\nINK_Set=MONO\n", "preset Normal", 10},
        {"Output_Catagory=CUSTOM\nINK_Set=RGB\n", "preset CUSTOM", 2},
        {"INK_Set=cmyk\n", "preset CUSTOM", 2},
        {"", "preset CUSTOM", 2},
    };
    for (const auto& c : cases) {
        Installation host;
        host.profile("p.icc", "[Search Info]\n" + c.searchInfo);
        FakeBlock block;
        BlackGenerationSettings working;
        ApplyProfile(block, "p.icc", host.where, working);
        EXPECT_EQ(block.log.back(), c.preset) << c.searchInfo;
        EXPECT_EQ(block.ink, c.ink) << c.searchInfo;
        EXPECT_EQ(block.x, 1) << c.searchInfo;  // XResolution's default; the preset decides what stays
    }
}

TEST(ApplyProfile, MissingBlackGenerationKeysKeepTheWorkingValuesAtSinglePrecision) {
    Installation host;
    host.profile("p.icc", "[PrintedSettings]\nUCR_X1=0.5\nUCR_MaxInk=bad\n");
    FakeBlock block;
    BlackGenerationSettings working{0.1, 0.2, 0.3, 0.4, 700, 1};
    ApplyProfile(block, "p.icc", host.where, working);
    // Only begin comes from the file: the MaxInk text is not a number, so 700 stays. The kept
    // fractions pass through the floats of ProfileSearchInfo, which turns 0.2 into about
    // 0.200000003; comparing with the plain 0.2 would fail.
    EXPECT_EQ(block.bg, (BlackGenerationSettings{0.5, double(0.2f), double(0.3f), double(0.4f), 700, 1}));
}

// The name is stored even when the file cannot be read, so a failed call leaves the new selection
// in the block while the other settings and the working record keep their values. A folder with a
// matching name counts as no file, and an empty name is stored as it is, not as a path.
TEST(ApplyProfile, MissingFileOrEmptyNameChangesOnlyTheName) {
    Installation host;
    std::filesystem::create_directory(host.where.profileFolder / "folder.icc");
    const struct { std::string name; std::string stored; } cases[] = {
        {"missing.icc", (host.where.profileFolder / "missing.icc").string()},
        {"folder.icc", (host.where.profileFolder / "folder.icc").string()},
        {"", ""},
    };
    for (const auto& c : cases) {
        FakeBlock block;
        BlackGenerationSettings working{0.9, 0.9, 0.9, 0.9, 900, 0};
        const BlackGenerationSettings before = working;
        EXPECT_FALSE(ApplyProfile(block, c.name, host.where, working)) << c.name;
        EXPECT_EQ(block.name, c.stored);
        EXPECT_EQ(block.log, std::vector<std::string>{"name"});
        EXPECT_EQ(working, before);
    }
}

TEST(ApplyProfile, StoredNameIsCutTo255Characters) {
    Installation host;
    // The part /Profiles/ and 240 characters make 250, so a host folder path longer than five
    // characters exceeds the limit. The call still returns true: the file is opened by its full
    // path, and the cut applies to the stored text.
    const std::string name(240, 'n');
    host.profile(name, "[Search Info]\nOutput_Catagory=DRAFT\n");
    FakeBlock block;
    BlackGenerationSettings working;
    EXPECT_TRUE(ApplyProfile(block, name, host.where, working));
    EXPECT_EQ(block.name, ResolveProfilePath(name, host.where.hostFolder).substr(0, 255));
    EXPECT_EQ(block.name.size(), 255u);
}

TEST(WantedProfileInfo, CurrentProfileWithTheCurrentInkSetAndResolution) {
    Installation host;
    host.profile("current.icc", "[Search Info]\nProfile_Catagory=TRC\nPRN_Catagory=OTHER\nINK_Catagory=UV\n"
                                "MEDIA_Catagory=PAPER\nOutput_Catagory=DRAFT\n[PrintedSettings]\nXResolution=720\n"
                                "Inkset=1\n");
    // Ink, media and print mode come from the current profile. Resolution and ink set come from
    // the arguments, and kind and printer are fixed, so the TRC, OTHER, 720 and 1 in the file must
    // not come through.
    ProfileSearchInfo wanted = WantedProfileInfo("current.icc", 540, 360, 3, host.where.hostFolder);
    EXPECT_EQ(wanted.profileCategory, "CLR");
    EXPECT_EQ(wanted.printerCategory, "VEZEZU_SOL");
    EXPECT_EQ(wanted.inkSetName, "CMYK_OrGr_LCLM");
    EXPECT_EQ(wanted.inkSetNumber, 3);
    EXPECT_EQ(wanted.xResolution, 540);
    EXPECT_EQ(wanted.yResolution, 360);
    EXPECT_EQ(wanted.inkCategory, "UV");
    EXPECT_EQ(wanted.mediaCategory, "PAPER");
    EXPECT_EQ(wanted.outputCategory, "DRAFT");

    ProfileSearchInfo none = WantedProfileInfo("", 720, 720, 0, host.where.hostFolder);
    EXPECT_EQ(none.mediaCategory, "");
    EXPECT_EQ(none.outputCategory, "CUSTOM");
}

TEST(FindAndApplyClosestProfile, AppliesTheBestFitAndItsDefaultGma) {
    Installation host;
    // Inkset is 0 here against 1 in the block. The wanted ink set is the block's, so this file,
    // which lies in the searched folder too, scores 0 and cannot win.
    host.profile("current.icc", searchInfo("VINYL", 0));
    host.profile("a-paper.icc", searchInfo("PAPER", 1));
    const std::string vinyl =
        host.profile("b-vinyl.icc", searchInfo("VINYL", 1, "[GMA_0]\nDESC=not this one\n[GAM_0]\nDESC=Vinyl default\n"));
    host.profile("c-vinyl-copy.icc", searchInfo("VINYL", 1, "[GAM_0]\nDESC=later in the folder\n"));
    // First by name, but it scores -1. The paper profile scores 3, and the two vinyl files tie at
    // 5, where the earlier name wins.
    host.profile("0-other-printer.icc", searchInfo("VINYL", 1, "", "OTHER"));

    FakeBlock block;
    block.name = "current.icc";
    block.x = block.y = 720;
    block.ink = 1;
    BlackGenerationSettings working;
    ProfileMatch match = FindAndApplyClosestProfile(block, host.where, working);
    EXPECT_EQ(match.path, vinyl);
    EXPECT_EQ(match.score, 5);
    EXPECT_EQ(block.name, vinyl);
    // The default record is read from the section spelled GAM_0; GMA_0 in the same file is a
    // different section and is passed over.
    EXPECT_EQ(block.gmaRecord.desc, "Vinyl default");
    EXPECT_EQ(block.log, (std::vector<std::string>{"name", "blackGeneration", "resolutionX 720", "resolutionY 720",
                                                   "inkSet 1", "preset NORMAL", "gma Vinyl default"}));
}

TEST(FindAndApplyClosestProfile, NothingFittingClearsTheNameOnly) {
    const struct { const char* what; std::vector<std::pair<std::string, std::string>> files; } cases[] = {
        {"empty folder", {}},
        {"no profiles", {{"notes.txt", searchInfo("VINYL", 1)}}},
        {"other printer and part-1 file",
         {{"a.icc", searchInfo("VINYL", 1, "", "OTHER")}, {"b.icc", "[Search Info]\nProfile_Catagory=TRC\n"}}},
    };
    for (const auto& c : cases) {
        Installation host;
        for (const auto& [name, text] : c.files) host.profile(name, text);
        FakeBlock block;
        BlackGenerationSettings working;
        // In the last case FindClosestProfile does return a path, with score -1. Such a file is
        // not applied: the name is emptied and nothing else is written.
        FindAndApplyClosestProfile(block, host.where, working);
        EXPECT_EQ(block.name, "") << c.what;
        EXPECT_EQ(block.log, std::vector<std::string>{"name"}) << c.what;
        EXPECT_EQ(working, BlackGenerationSettings{}) << c.what;
    }
    Installation missingFolder;
    std::filesystem::remove(missingFolder.where.profileFolder);
    FakeBlock block;
    BlackGenerationSettings working;
    EXPECT_EQ(FindAndApplyClosestProfile(block, missingFolder.where, working).path, "");
    EXPECT_EQ(block.log, std::vector<std::string>{"name"});
}

TEST(FindAndApplyClosestProfile, BrokenDefaultGmaKeepsTheRecordInUse) {
    Installation host;
    const std::string path = host.profile("p.icc", searchInfo("VINYL", 1, "[GAM_0]\nDESC=broken\nGMA=1,2,x,4,5,6,0\n"));
    FakeBlock block;
    block.ink = 1;
    block.gmaRecord.desc = "in use";
    BlackGenerationSettings working;
    // The block's 300 dpi is more than 20 away from the profile's 720, so the match scores just 1,
    // and that is enough to be applied. The x among the GMA numbers makes the whole record
    // unusable: its description is not taken either, and setGma is not called.
    FindAndApplyClosestProfile(block, host.where, working);
    EXPECT_EQ(block.name, path);
    EXPECT_EQ(block.gmaRecord.desc, "in use");
    EXPECT_EQ(block.log.back(), "preset NORMAL");
}

ProfileSearchInfo goodProfile() {
    ProfileSearchInfo p;
    p.profileCategory = "CLR";
    p.inkSetName = "CMYK_OrGr";
    p.inkSetNumber = 1;
    p.outputCategory = "NORMAL";
    p.xResolution = p.yResolution = 720;
    return p;
}

// Problems rank wrong kind, ink set, resolution; the highest one supplies the text, and without a
// problem the text tells generic from custom. The limit is 10 dpi inclusive in both directions:
// 730 and 710 pass against 720, 731 does not. This is stricter than the search, where 735 would
// still score 5 but be reported here.
TEST(CheckProfileInfo, MostSeriousProblemNamesTheText) {
    const struct {
        const char* what;
        void (*change)(ProfileSearchInfo&);
        int32_t x, y, ink;
        bool problem;
        std::string text;
    } cases[] = {
        {"fits, generic", [](ProfileSearchInfo&) {}, 720, 720, 1, false, "Generic Profile"},
        {"fits, custom", [](ProfileSearchInfo& p) { p.genericProfile = false; }, 720, 720, 1, false, "Custom Profile"},
        {"10 dpi off", [](ProfileSearchInfo&) {}, 730, 710, 1, false, "Generic Profile"},
        {"11 dpi off", [](ProfileSearchInfo&) {}, 731, 720, 1, true,
         "Profile Resolution (720x720) does not match current: 731x720."},
        {"vertical only", [](ProfileSearchInfo&) {}, 720, 360, 1, true,
         "Profile Resolution (720x720) does not match current: 720x360."},
        {"extreme values", [](ProfileSearchInfo& p) { p.xResolution = INT_MIN; }, INT_MAX, 720, 1, true,
         "Profile Resolution (-2147483648x720) does not match current: 2147483647x720."},
        {"ink set", [](ProfileSearchInfo&) {}, 720, 720, 2, true,
         "Profile is designed for a different Ink Set (CMYK_OrGr), not CMYK_LCLM"},
        {"ink set outranks resolution", [](ProfileSearchInfo&) {}, 360, 360, 99, true,
         "Profile is designed for a different Ink Set (CMYK_OrGr), not ?"},
        {"lower-case category", [](ProfileSearchInfo& p) { p.profileCategory = "clr"; }, 720, 720, 1, true,
         "Incorrect/Missing Profile"},
        {"wrong file outranks all", [](ProfileSearchInfo& p) { p.profileCategory = "TRC"; }, 360, 360, 3, true,
         "Incorrect/Missing Profile"},
    };
    for (const auto& c : cases) {
        ProfileSearchInfo p = goodProfile();
        c.change(p);
        ProfileCheck check = CheckProfileInfo(p, c.x, c.y, c.ink);
        EXPECT_EQ(check.problem, c.problem) << c.what;
        EXPECT_EQ(check.problemText, c.text) << c.what;
    }
    // The three lines describe both sides whatever the verdict; here ink set and resolution
    // differ, and they are still filled in.
    ProfileCheck lines = CheckProfileInfo(goodProfile(), 540, 360, 2);
    EXPECT_EQ(lines.profileLine, "Profile NORMAL (720 x 720 dpi.)");
    EXPECT_EQ(lines.currentLine, "Current 540 x 360 dpi.");
    EXPECT_EQ(lines.inkSetLine, "Inkset P: 1  C: 2");
}

TEST(CheckProfileAgainstSettings, ReadsTheSelectedProfile) {
    Installation host;
    host.profile("Vinyl.icc", searchInfo("VINYL", 1, "", "VEZEZU_SOL"));
    FakeBlock block;
    block.name = "Vinyl.icc";
    block.x = block.y = 720;
    block.ink = 1;
    EXPECT_EQ(CheckProfileAgainstSettings(block, host.where),
              (ProfileCheck{false, "Generic Profile", "Profile NORMAL (720 x 720 dpi.)", "Current 720 x 720 dpi.",
                            "Inkset P: 1  C: 1"}));

    // A profile that cannot be read is checked as the default record: CUSTOM, 1 x 1 dpi and ink
    // set 0. Its kind is not CLR, and that outranks the other two differences.
    block.name = "missing.icc";
    EXPECT_EQ(CheckProfileAgainstSettings(block, host.where),
              (ProfileCheck{true, "Incorrect/Missing Profile", "Profile CUSTOM (1 x 1 dpi.)",
                            "Current 720 x 720 dpi.", "Inkset P: 0  C: 1"}));
    block.name = "";
    EXPECT_EQ(CheckProfileAgainstSettings(block, host.where).problemText, "Incorrect/Missing Profile");
}

}  // namespace
}  // namespace vz

namespace vz {
namespace {

TEST(FindProfileFile, ANameIsLookedForInEachFolderWithOrWithoutItsExtension) {
    TempFolder dir;
    const std::filesystem::path first = dir.path() / "first", second = dir.path() / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    // A.icc lies in both folders, so the result shows that the first folder wins; B and C are
    // found by going on to the second.
    writeText(first / "A.icc", "");
    writeText(second / "A.icc", "");
    writeText(second / "B.icc", "");
    writeText(second / "C", "");
    std::filesystem::create_directory(second / "D.icc");
    const std::vector<std::filesystem::path> folders{first, second};
    const struct {
        std::string name;
        std::filesystem::path found;
    } cases[] = {
        {"A", first / "A.icc"},    {"A.icc", first / "A.icc"}, {"B", second / "B.icc"},
        {"C", second / "C"},       {"D", ""},                  {"E", ""},
        {"", ""},                  {(second / "A").string(), second / "A.icc"},
        {(dir.path() / "A").string(), ""},
    };
    // A full path is taken as it stands, apart from the extension: second/A is found as A.icc,
    // while A directly under the temporary folder does not fall back to the listed folders.
    for (const auto& c : cases) EXPECT_EQ(FindProfileFile(c.name, folders), c.found.string()) << c.name;

    // Each folder once, in order, however it is spelled.
    EXPECT_EQ(ProfileSearchFolders(first, dir.path() / "host" / "Profiles" / ".", dir.path() / "host"),
              (std::vector<std::filesystem::path>{first, dir.path() / "host" / "Profiles" / "."}));
    // An empty first folder is skipped, not searched as the current directory.
    EXPECT_EQ(ProfileSearchFolders("", second, dir.path()), (std::vector<std::filesystem::path>{second, dir.path() / "Profiles"}));
}

}  // namespace
}  // namespace vz
