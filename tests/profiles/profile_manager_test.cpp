// The profile manager's model: category words, the grouped tree and its filters,
// preselection, the detail state, and the commands on the profile folders.
#include "profiles/profile_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/atomic_file.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

using test::TempFolder;

// Without a description the whole "Profile Info" section is left out, which is how the tests get a
// leaf named after the file. The category defaults to "CLR", the kind that the tree accepts. The
// stream closes on return, so a model may be built right after the call.
void writeProfile(const std::filesystem::path& path, std::string_view printer, std::string_view media,
                  std::string_view ink, std::string_view inkSet, std::string_view output,
                  std::string_view description = {}, std::string_view category = "CLR") {
    std::ofstream out(path, std::ios::binary);
    if (!description.empty()) out << "[Profile Info]\nProfile_Desc=" << description << "\n";
    out << "[Search Info]\nProfile_Catagory=" << category << "\nPRN_Catagory=" << printer
        << "\nMEDIA_Catagory=" << media << "\nINK_Catagory=" << ink << "\nINK_Set=" << inkSet
        << "\nOutput_Catagory=" << output << "\n";
}

// The tree as "level:text" lines under their parents, indented by level.
std::string treeText(const ProfileManagerModel& model) {
    // Groups the node indices by their parent in node order, so the printed text also checks the
    // order in which the model lists siblings.
    std::map<int, std::vector<int>> children;
    for (std::size_t i = 0; i < model.nodes().size(); ++i) children[model.nodes()[i].parent].push_back(int(i));
    std::string out;
    // The walk calls itself and so needs a named std::function. Looking up a leaf inserts an empty
    // list into the map during the outer loops; that is harmless because std::map keeps its other
    // elements in place, whereas a hash map or vector of lists would need more care.
    std::function<void(int)> walk = [&](int parent) {
        for (int i : children[parent]) {
            out += std::string(std::size_t(model.nodes()[std::size_t(i)].level) * 2, ' ') +
                   model.nodes()[std::size_t(i)].text + "\n";
            walk(i);
        }
    };
    // Top-level nodes have -1 as their parent, so the walk starts there.
    walk(-1);
    return out;
}

// The first letter of a word becomes upper case and the rest lower case. A space, hyphen,
// apostrophe, quote, bracket or dot starts a new word but an underscore does not, hence
// "Vezezu_sol" beside "Semi-Gloss Paper". Empty text and leading spaces pass through.
TEST(ProfileManager, NormalisesCategoryWords) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"VEZEZU_SOL", "Vezezu_sol"},
        {"semi-gloss paper", "Semi-Gloss Paper"},
        {"o'neil \"x\" (y) a.b", "O'Neil \"X\" (Y) A.B"},
        {"", ""},
        {"  two", "  Two"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseCategory(in), out) << in;
}

TEST(ProfileManager, GroupsProfilesByPrinterMediaInkInkSetAndResolution) {
    TempFolder a, b;
    writeProfile(a / "a.icc", "VEZEZU_SOL", "VINYL", "ECO", "cmyk", "NORMAL", "Vinyl normal");
    // The same categories as a.icc in other letter case, apart from the resolution: it must join
    // the existing branch and add only a second resolution below CMYK.
    writeProfile(a / "b.icc", "Vezezu_Sol", "vinyl", "eco", "CMYK", "HIRES", "Vinyl fine");
    writeProfile(a / "c.icc", "VEZEZU_SOL", "BANNER", "ECO", "CMYK_OrGr", "NORMAL");
    writeProfile(a / "d.icc", "VEZEZU_SOL", "", "ECO", "CMYK", "NORMAL", "no media");
    // The kind is compared with its case, so "clr" is rejected although the category words
    // themselves are matched in any case.
    writeProfile(a / "e.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL", "lower case kind", "clr");
    writeProfile(a / "f.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL", "part one", "TRC");
    writeProfile(b / "g.icc", "OTHER_JET", "PAPER", "DYE", "CMYK", "DRAFT", "Other");
    std::ofstream(a / "notes.txt") << "not a profile";
    ProfileManagerModel model({a.path(), b.path()});
    // Printer categories that differ only in case share one node; a file with an
    // empty category, or that is not a "CLR" colour profile, is left out.
    EXPECT_EQ(treeText(model),
              "Vezezu_sol\n"
              "  Vinyl\n"
              "    Eco\n"
              "      CMYK\n"
              "        Normal\n"
              "          Vinyl normal\n"
              "        Hires\n"
              "          Vinyl fine\n"
              "  Banner\n"
              "    Eco\n"
              "      CMYK_ORGR\n"
              "        Normal\n"
              "          c\n"
              "Other_jet\n"
              "  Paper\n"
              "    Dye\n"
              "      CMYK\n"
              "        Draft\n"
              "          Other\n");
    // Of the seven profiles only a, b, c and g count: d has no media, e and f have another kind.
    EXPECT_EQ(model.matchingText(), "Matching Profiles: 4 profiles found");
    // Item 0 stands for no restriction, and the categories follow in the order they were first
    // met. Ink sets are put in upper case instead of being normalised as words, so "CMYK_OrGr" is
    // listed as "CMYK_ORGR".
    EXPECT_EQ(model.filter(ProfileGroup::Printer).items, (std::vector<std::string>{"All Printers", "Vezezu_sol", "Other_jet"}));
    EXPECT_EQ(model.filter(ProfileGroup::InkSet).items,
              (std::vector<std::string>{"All InkSets", "CMYK", "CMYK_ORGR"}));
    EXPECT_EQ(model.filter(ProfileGroup::Resolution).items,
              (std::vector<std::string>{"All Resolutions", "Normal", "Hires", "Draft"}));
    // g.icc is the only profile of the second folder, so its leaf comes last. A leaf carries the
    // full path of its file.
    const ProfileTreeNode& leaf = model.nodes().back();
    EXPECT_EQ(leaf.level, kProfileLeafLevel);
    EXPECT_EQ(leaf.path, (b / "g.icc").string());
}

TEST(ProfileManager, FiltersNarrowTheTreeAndTheFirstItemMatchesAll) {
    TempFolder a;
    writeProfile(a / "a.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL", "A");
    writeProfile(a / "b.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "HIRES", "B");
    writeProfile(a / "c.icc", "VEZEZU_SOL", "BANNER", "SOLVENT", "CMYK_OrGr", "NORMAL", "C");
    ProfileManagerModel model({a.path()});
    struct Case {
        ProfileGroup group;
        int item;
        int leaves;
    };
    const Case cases[] = {
        {ProfileGroup::Resolution, 1, 2},  // Normal: A and C
        {ProfileGroup::Media, 1, 1},       // and Vinyl: A
        {ProfileGroup::Resolution, 0, 2},  // all resolutions of Vinyl: A and B
        {ProfileGroup::Ink, 2, 0},         // Solvent ink on vinyl: none
        {ProfileGroup::Media, 0, 1},       // Solvent on any media: C
        {ProfileGroup::Ink, 9, 1},         // past the end: the last item, Solvent
    };
    // The rows are steps on one model and depend on their order: a choice stays in force until its
    // group is chosen again, and a profile has to pass all groups. The last row asks for ink item
    // 9 where only 0 to 2 exist and gets item 2, so the count stays at 1.
    for (const Case& c : cases) {
        model.selectFilter(c.group, c.item);
        EXPECT_EQ(model.leafCount(), c.leaves) << int(c.group) << " " << c.item;
    }
    // The ink filter still stands on Solvent here, so the three leaves show that reset puts it
    // back to item 0 and rebuilds the tree.
    model.reset();
    EXPECT_EQ(model.leafCount(), 3);
    EXPECT_EQ(model.filter(ProfileGroup::Ink).selected, 0);
}

TEST(ProfileManager, PreselectsThePrinterAndTheProfileWhateverItsCase) {
    TempFolder a;
    writeProfile(a / "Vinyl.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL", "A");
    writeProfile(a / "other.icc", "OTHER_JET", "PAPER", "DYE", "CMYK", "NORMAL", "B");
    ProfileManagerModel model({a.path()});
    // The path is given in another letter case than the file has. The result is an index into
    // nodes(), which is why it is asserted to be non-negative before use, and the node keeps the
    // spelling found on disk.
    const int leaf = model.preselect((a / "VINYL.ICC").string(), "VEZEZU_SOL");
    ASSERT_GE(leaf, 0);
    EXPECT_EQ(model.nodes()[std::size_t(leaf)].path, (a / "Vinyl.icc").string());
    // The printer is chosen as a filter as well, which hides other.icc and leaves one leaf.
    EXPECT_EQ(model.filter(ProfileGroup::Printer).selected, 1);
    EXPECT_EQ(model.leafCount(), 1);

    // A fresh model is used because the first is already narrowed. An unknown printer must not
    // empty the tree: the filter stays on item 0, both profiles remain, and -1 says that no leaf
    // was found.
    ProfileManagerModel unknown({a.path()});
    EXPECT_EQ(unknown.preselect("", "SOMEONE_ELSE"), -1);
    EXPECT_EQ(unknown.filter(ProfileGroup::Printer).selected, 0);
    EXPECT_EQ(unknown.leafCount(), 2);
}

TEST(ProfileManager, DetailsTellAMissingFileAndWhetherTheTableExists) {
    TempFolder a;
    writeProfile(a / "plain.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL");
    writeProfile(a / "beside.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL");
    std::ofstream(a / "beside.LUT") << "table";
    std::ofstream(a / "named.icc") << "[Lookup Tables]\nCIECAM97LUT=tables.bin\n";
    std::ofstream(a / "tables.bin") << "table";
    std::ofstream(a / "named_missing.icc") << "[Lookup Tables]\nCIECAM97LUT=gone.bin\n";
    // No path at all and a path to a file that is gone both count as not present; the empty path
    // also has its own status text.
    EXPECT_FALSE(DescribeProfile("").present);
    EXPECT_EQ(DescribeProfile("").statusText, "No Profile Loaded.");
    EXPECT_FALSE(DescribeProfile((a / "gone.icc").string()).present);
    // A profile counts as compiled when its table file exists, either beside it with the extension
    // LUT or under the name it gives, whatever the extension. Naming a table is not enough, as
    // named_missing.icc shows.
    const std::pair<std::string, bool> cases[] = {
        {"plain.icc", false}, {"beside.icc", true}, {"named.icc", true}, {"named_missing.icc", false}};
    for (const auto& [name, compiled] : cases) {
        const ProfileDetails d = DescribeProfile((a / name).string());
        EXPECT_TRUE(d.present) << name;
        EXPECT_EQ(d.compiled, compiled) << name;
        EXPECT_EQ(d.statusText, (a / name).string());
    }
}

TEST(ProfileManager, CompileRunsTheCompilerWithThePathAndReadsItsProgress) {
    TempFolder a, b;
    // Folders are searched in the order given. An empty entry and a folder without the program are
    // passed over, and an empty path means that none had it.
    EXPECT_TRUE(FindProfileCompiler(std::vector{a.path()}).empty());
    std::ofstream(b / "compile-profile") << "";
    EXPECT_EQ(FindProfileCompiler(std::vector{std::filesystem::path(), a.path(), b.path()}), b / "compile-profile");

    // The recording shell starts no program: it keeps the request, plays back the progress lines
    // and returns the status set in runStatus.
    RecordingShell shell;
    shell.progressLines = {"compile-profile: fitting", "compile-profile:   5 %", "", "compile-profile: 100 %",
                           "compile-profile: 50 % of x"};
    std::vector<int> seen;
    const CompileOutcome ok = RunProfileCompiler(shell, "/opt/c", "/p/my vinyl.icc", [&](int p) { seen.push_back(p); });
    EXPECT_TRUE(ok.succeeded);
    // The path with its space is handed over as one argument, with no quoting added.
    EXPECT_EQ(shell.requests, (std::vector<RecordingShell::Request>{{"/opt/c", {"/p/my vinyl.icc"}}}));
    // Five lines give three reports: "5 %" and "100 %" give their number and the empty line gives
    // -1. "fitting" and "50 % of x" report nothing, because a percentage must end its line.
    EXPECT_EQ(seen, (std::vector<int>{5, -1, 100}));
    shell.runStatus = 1;
    EXPECT_FALSE(RunProfileCompiler(shell, "/opt/c", "/p/x.icc", [](int) {}).succeeded);
    // No status means that the program never started, as opposed to status 1, where it ran and
    // failed. Both are failures, but here the message has to say so itself since no program output
    // exists.
    shell.runStatus = std::nullopt;
    const CompileOutcome notRun = RunProfileCompiler(shell, "/opt/c", "/p/x.icc", [](int) {});
    EXPECT_FALSE(notRun.succeeded);
    EXPECT_NE(notRun.lastLines.find("could not be run"), std::string::npos);
}

TEST(ProfileManager, TheRealCompilersComplaintComesBack) {
    // The test needs the built program, so a missing VZ_BUILD_DIR makes it fail instead of being
    // skipped.
    const char* build = std::getenv("VZ_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::filesystem::path compiler = FindProfileCompiler(std::vector{std::filesystem::path(build) / "bin"});
    ASSERT_FALSE(compiler.empty());
    TempFolder a;
    // The program fails on a profile without swatches; its complaint comes back.
    writeProfile(a / "empty.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL");
    // The real shell runs the program, so this also covers collecting its output into lastLines.
    // The complaint is recognised by the program name at the start of its lines.
    SystemShell shell;
    const CompileOutcome failed = RunProfileCompiler(shell, compiler, (a / "empty.icc").string(), [](int) {});
    EXPECT_FALSE(failed.succeeded);
    EXPECT_NE(failed.lastLines.find("compile-profile:"), std::string::npos);
}

TEST(ProfileManager, IntroduceCopiesTheProfileAndItsTableAndKeepsTheOldOneOnReplace) {
    TempFolder source, user;
    writeProfile(source / "new.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL", "first");
    std::ofstream(source / "new.LUT") << "table one";
    const std::filesystem::path target = user / "Profiles";
    int asked = 0;
    // Counts the questions and then answers yes; the comma operator makes true the returned value.
    auto yes = [&](const std::filesystem::path&) { return ++asked, true; };
    // The target folder does not exist yet and is created on the way. Nothing is there to be
    // replaced, so the question must not be asked.
    ASSERT_EQ(IntroduceProfile(source / "new.icc", target, yes), target / "new.icc");
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(test::readFileBytes(target / "new.LUT"), test::readFileBytes(source / "new.LUT"));

    writeProfile(source / "new.icc", "VEZEZU_SOL", "VINYL", "ECO", "CMYK", "NORMAL", "second");
    const auto no = [](const std::filesystem::path&) { return false; };
    // Refusing returns no path and leaves the installed profile as it was, which the description
    // "first" proves.
    EXPECT_EQ(IntroduceProfile(source / "new.icc", target, no), std::nullopt);
    const std::vector<uint8_t> kept = test::readFileBytes(target / "new.icc");
    EXPECT_NE(std::string(kept.begin(), kept.end()).find("Profile_Desc=first"), std::string::npos);

    // A backup from an earlier replacement is already there. It must give way to the profile being
    // replaced now, not block the copy or survive it.
    std::ofstream(target / "new.bak") << "older backup";
    ASSERT_EQ(IntroduceProfile(source / "new.icc", target, yes), target / "new.icc");
    // One question for this replacement; the refused attempt went through the other callback and
    // is not counted.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::readFileBytes(target / "new.icc"), test::readFileBytes(source / "new.icc"));
    const std::vector<uint8_t> backup = test::readFileBytes(target / "new.bak");
    EXPECT_NE(std::string(backup.begin(), backup.end()).find("Profile_Desc=first"), std::string::npos);
    // A missing source is an error and throws, while a refusal is an ordinary outcome and returns
    // an empty optional.
    EXPECT_THROW(IntroduceProfile(source / "missing.icc", target, yes), FileError);
    EXPECT_EQ(ReplaceProfileQuestion("/u/p.icc"), "A Profile already exists with this name!\r/u/p.icc\rDo you want to replace it?");
}

TEST(ProfileManager, FlushDeletesOnlyTheCachedPictures) {
    TempFolder a, b;
    for (const char* name : {"x.~fa", "y.PrvBmp", "z.prvbmp", "keep.icc", "keep.LUT", "NotFound.PrvBMP.txt"})
        std::ofstream(a / name) << "x";
    std::ofstream(b / "w.~FA") << "x";
    // The four are x.~fa, y.PrvBmp, z.prvbmp and w.~FA: the extension matches in any letter case,
    // and the count adds up over both folders. Only the last extension counts, so
    // "NotFound.PrvBMP.txt" stays.
    EXPECT_EQ(FlushCachedProfileData(std::vector{a.path(), b.path()}), 4);
    for (const char* name : {"keep.icc", "keep.LUT", "NotFound.PrvBMP.txt"}) EXPECT_TRUE(std::filesystem::exists(a / name));
    EXPECT_FALSE(std::filesystem::exists(a / "y.PrvBmp"));
}

TEST(ProfileManager, ServiceAddressesComeFromTheSettingsStore) {
    TempFolder root;
    FileSettingsStore store(root.path());
    // A value that was never stored reads as an empty string, not as an error; the sender, which
    // is left unset below, shows the same when its neighbours are present.
    EXPECT_EQ(ProfileServiceSettings::read(store).webUpdateAddress, "");
    store.writeString(kProfileServiceKey, "WebUpdate", "https://profiles.example/sign-in");
    store.writeString(kProfileServiceKey, "UploadAddress", "upload@example.org");
    const ProfileServiceSettings s = ProfileServiceSettings::read(store);
    EXPECT_EQ(s.webUpdateAddress, "https://profiles.example/sign-in");
    EXPECT_EQ(s.uploadAddress, "upload@example.org");
    EXPECT_EQ(s.uploadSender, "");
}

}  // namespace
}  // namespace vz
