// The profile manager window on the shipped sample profiles and on a folder of
// its own: tree, filters, details, Select with and without a compiled table,
// Compile, Introduce New Profile, Web Update, Set Paths, and selectProfileDialog.
#include "ui/profile_manager_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>

#include "colour/colour_engine.h"
#include "qt_test_support.h"
#include "scripted_interaction.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// The sample profiles lie in a subfolder of bin, so the parent of this path is where the programs
// are looked for. Without VZ_BUILD_DIR it starts at the current directory.
std::filesystem::path shippedProfiles() {
    const char* build = std::getenv("VZ_BUILD_DIR");
    return std::filesystem::path(build ? build : ".") / "bin/Profiles";
}

// Printer, inks and output are the same in every file written here. Only the media and the
// description differ, so the media filter alone can tell two such profiles apart.
void writeProfile(const std::filesystem::path& path, std::string_view media, std::string_view description) {
    std::ofstream(path) << "[Profile Info]\nProfile_Desc=" << description
                        << "\n[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=VEZEZU_SOL\nMEDIA_Catagory=" << media
                        << "\nINK_Catagory=ECO\nINK_Set=CMYK\nOutput_Catagory=NORMAL\n";
}

// A compiler that writes the profile's table as the real one does, after
// telling its progress.
struct CompilingShell final : Shell {
    // Each entry is one whole command: the program, followed by its arguments.
    std::vector<std::vector<std::string>> runs;
    std::vector<std::string> opened;
    // The comma operator records the target and then yields true, so opening always succeeds.
    bool openDocument(const std::string& target) override { return opened.push_back(target), true; }
    bool startProgram(const std::string&, const std::vector<std::string>&) override { return false; }
    std::optional<int> runWithProgress(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::function<void(std::string_view)>& onLine) override {
        // The arguments are stored first and the program is then put in front of them, which lets
        // a test compare the run as one list.
        runs.push_back(arguments);
        runs.back().insert(runs.back().begin(), program);
        onLine("compile-profile:  40 %");
        onLine("compile-profile: 100 %");
        // The first argument is the profile, and its table lies beside it under the same name:
        // Vinyl.icc gives Vinyl.LUT. The window takes a profile with such a file for compiled,
        // whatever the file holds. at() throws if the window passes no argument at all.
        std::ofstream(std::filesystem::path(arguments.at(0)).replace_extension(".LUT")) << "table";
        return 0;
    }
};

// Members are built in the order written, so dir has to stay above the engine and the three
// folders, which all take paths from it.
struct ProfileManagerWindowTest : ::testing::Test {
    test::TempFolder dir;
    test::ScriptedInteraction ui;
    CompilingShell shell;
    ColourEngine engine{dir.path()};
    std::filesystem::path own = dir / "own";
    std::filesystem::path user = dir / "user";
    std::filesystem::path bin = dir / "bin";

    void SetUp() override {
        test::startQt();
        for (const auto& f : {own, user, bin}) std::filesystem::create_directories(f);
        // The two profiles cover both states: Vinyl has no table and must be compiled before use,
        // while Banner gets one below.
        writeProfile(own / "Vinyl.icc", "VINYL", "Gloss vinyl, not compiled");
        writeProfile(own / "Banner.icc", "BANNER", "Banner");
        std::ofstream(own / "Banner.LUT") << "table";
        // An empty file is enough, since the window only looks for the compiler by name and
        // CompilingShell never starts it.
        std::ofstream(bin / "compile-profile") << "";
    }
    // The order is the folders to list, the user's folder for new profiles, the folders to search
    // for programs, and the web address. The user's folder is not among the listed ones here, and
    // the address is empty unless a test gives one.
    ProfileManagerSetup setup(std::string web = {}) const { return {{own}, user, {bin}, std::move(web)}; }
};

TEST_F(ProfileManagerWindowTest, ShowsTheSampleProfilesWithTheirPicturesAndSelectsOne) {
    const std::string sample = (shippedProfiles() / "VEZEZU_SOL_CMYK_NORMAL.icc").string();
    ProfileManagerWindow window({{shippedProfiles()}, user, {bin}, {}}, engine, ui, shell);
    window.preselect(sample, "VEZEZU_SOL");
    window.show();
    EXPECT_TRUE(window.windowTitle().startsWith("Profile Manager V2.0"));
    EXPECT_EQ(window.selectedPath(), sample);
    // The filter shows the category in its own casing: VEZEZU_SOL appears as Vezezu_sol.
    EXPECT_EQ(window.filterList(ProfileGroup::Printer)->currentText(), "Vezezu_sol");
    EXPECT_GE(window.tree()->topLevelItemCount(), 1);
    EXPECT_TRUE(test::child<QCheckBox>(window, "checkCompiled")->isChecked());
    EXPECT_FALSE(test::child<QLabel>(window, "labelNotCompiled")->isVisible());
    EXPECT_TRUE(test::child<QPushButton>(window, "buttonSelect")->isEnabled());
    EXPECT_FALSE(test::child<QLabel>(window, "imageGamut")->pixmap().isNull());
    EXPECT_FALSE(test::child<QLabel>(window, "imageTRC")->pixmap().isNull());
    EXPECT_TRUE(test::child<QPlainTextEdit>(window, "memoInfo")->toPlainText().contains("VEZEZU_SOL_CMYK_NORMAL"));
    test::saveScreen(window, "profile_manager");
    window.selectClicked();
    // The result is set by Select, not by choosing a row in the tree; the next test finds it empty
    // after a Select that ended in No.
    EXPECT_EQ(window.result(), sample);
    EXPECT_EQ(window.result(), window.selectedPath());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProfileManagerWindowTest, GroupNodesAndFiltersAndAnUncompiledProfile) {
    ProfileManagerWindow window(setup(), engine, ui, shell);
    window.show();
    EXPECT_EQ(test::child<QComboBox>(window, "comboMtype")->count(), 3);  // All Media, Vinyl, Banner
    window.tree()->setCurrentItem(window.tree()->topLevelItem(0));       // the printer node
    // A group node stands for no file, so it gives an empty path and leaves nothing to select or
    // compile.
    EXPECT_EQ(window.selectedPath(), "");
    EXPECT_FALSE(test::child<QPushButton>(window, "buttonSelect")->isEnabled());
    EXPECT_FALSE(test::child<QPushButton>(window, "buttonCompile")->isEnabled());

    QComboBox* media = test::child<QComboBox>(window, "comboMtype");
    media->setCurrentIndex(media->findText("Vinyl"));
    // NoChildren skips the group nodes and visits only the profiles. The iterator yields null past
    // the last item, so the two checks together prove that exactly one profile passes the filter.
    QTreeWidgetItemIterator it(window.tree(), QTreeWidgetItemIterator::NoChildren);
    ASSERT_TRUE(*it);
    EXPECT_EQ((*it)->text(0), "Gloss vinyl, not compiled");
    EXPECT_FALSE(*++it);
    // The path is given in another casing than the file has on disk. It is matched all the same,
    // and selectedPath returns the spelling on disk.
    window.preselect((own / "vinyl.ICC").string(), {});
    EXPECT_EQ(window.selectedPath(), (own / "Vinyl.icc").string());
    EXPECT_TRUE(test::child<QLabel>(window, "labelNotCompiled")->isVisible());
    test::saveScreen(window, "profile_manager_not_compiled");

    // Select offers to compile; No leaves everything as it was.
    ui.answers = {MessageAnswer::No};
    // Vinyl has no table, so Select has to ask first. With No the compiler is not run and the
    // result stays empty.
    window.selectClicked();
    EXPECT_EQ(window.result(), "");
    EXPECT_TRUE(shell.runs.empty());
    // Yes compiles (the compiler with the path as its one argument) and chooses it.
    ui.answers = {MessageAnswer::Yes};
    window.selectClicked();
    ASSERT_EQ(shell.runs.size(), 1u);
    EXPECT_EQ(shell.runs[0], (std::vector<std::string>{(bin / "compile-profile").string(), (own / "Vinyl.icc").string()}));
    EXPECT_EQ(window.result(), (own / "Vinyl.icc").string());
    EXPECT_EQ(ui.messages.front().text, "This profile must be compiled for the first time.\rWould you like to compile it now?");
}

TEST_F(ProfileManagerWindowTest, CompileRunsTheRealCompilerAndTheProfileIsThenCompiled) {
    // A sample profile without its table, as a new profile arrives.
    std::ifstream in(shippedProfiles() / "VEZEZU_SOL_CMYK_NORMAL.icc");
    // The extra parentheses around the first iterator are needed; without them C++ reads this line
    // as the declaration of a function named text.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    std::ofstream(own / "Fresh.icc") << text;
    // This shell starts the real program, so the test needs a built compile-profile in the bin
    // folder.
    SystemShell system;
    const std::filesystem::path programs = shippedProfiles().parent_path();
    ProfileManagerWindow window({{own}, user, {programs}, {}}, engine, ui, system);
    window.preselect((own / "Fresh.icc").string(), {});
    ASSERT_EQ(window.selectedPath(), (own / "Fresh.icc").string());
    EXPECT_FALSE(test::child<QCheckBox>(window, "checkCompiled")->isChecked());
    // On failure the first message shown to the user is printed, which tells why the compiler did
    // not do its work.
    EXPECT_TRUE(window.compile()) << (ui.messages.empty() ? "" : ui.messages[0].text);
    EXPECT_TRUE(std::filesystem::is_regular_file(own / "Fresh.LUT"));
    EXPECT_TRUE(test::child<QCheckBox>(window, "checkCompiled")->isChecked());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ProfileManagerWindowTest, AMissingCompilerIsReported) {
    // With the program gone from the only folder searched, compile() gives up before it reaches
    // the shell, so no run is recorded.
    std::filesystem::remove(bin / "compile-profile");
    ProfileManagerWindow window(setup(), engine, ui, shell);
    window.preselect((own / "Vinyl.icc").string(), {});
    EXPECT_FALSE(window.compile());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Unable to locate compile-profile");
    EXPECT_TRUE(shell.runs.empty());
}

TEST_F(ProfileManagerWindowTest, IntroduceCopiesIntoTheUsersFolderSelectsAndCompiles) {
    test::TempFolder elsewhere;
    writeProfile(elsewhere / "Canvas.icc", "CANVAS", "Canvas from a friend");
    ProfileManagerSetup s = setup();
    // The copy goes into the user's folder, which has to be one of the listed folders for the new
    // profile to appear in the tree and be selected.
    s.folders.insert(s.folders.begin(), user);
    ProfileManagerWindow window(s, engine, ui, shell);
    window.introduceProfile((elsewhere / "Canvas.icc").string());
    EXPECT_TRUE(std::filesystem::exists(user / "Canvas.icc"));
    EXPECT_EQ(window.selectedPath(), (user / "Canvas.icc").string());
    ASSERT_EQ(shell.runs.size(), 1u);
    // Entry 0 is the program and entry 1 the profile, so this shows that the copy is compiled, not
    // the file it came from.
    EXPECT_EQ(shell.runs[0].at(1), (user / "Canvas.icc").string());
    EXPECT_TRUE(test::child<QCheckBox>(window, "checkCompiled")->isChecked());
    // Again: the replace question, answered No, keeps the copy there.
    window.introduceProfile((elsewhere / "Canvas.icc").string());
    // The first call asked nothing because no file stood in the way. Now the copy exists and the
    // question comes up; after No nothing is copied and the compiler is not run again.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, ReplaceProfileQuestion(user / "Canvas.icc"));
    EXPECT_EQ(shell.runs.size(), 1u);
}

TEST_F(ProfileManagerWindowTest, WebUpdateOpensTheSetAddressOrSaysWhereToSetIt) {
    ProfileManagerWindow unset(setup(), engine, ui, shell);
    // Without an address nothing is opened, and the user is told where to set one.
    unset.webUpdate();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, WebUpdateMissingText());
    EXPECT_TRUE(shell.opened.empty());
    ProfileManagerWindow set(setup("https://profiles.example/sign-in"), engine, ui, shell);
    set.webUpdate();
    EXPECT_EQ(shell.opened, std::vector<std::string>{"https://profiles.example/sign-in"});
}

TEST_F(ProfileManagerWindowTest, SelectProfileDialogReturnsTheChoiceOrNothing) {
    // The dialog blocks until it is closed, so the click is arranged beforehand. Each handler
    // serves one dialog only and has to be set again before every call.
    test::onNextModal([](QWidget& w) { test::child<QPushButton>(w, "buttonSelect")->click(); });
    EXPECT_EQ(selectProfileDialog(nullptr, setup(), (own / "Banner.icc").string(), "VEZEZU_SOL", engine, ui, shell),
              (own / "Banner.icc").string());
    // A bare name is looked for in the folders.
    test::onNextModal([](QWidget& w) { test::child<QPushButton>(w, "buttonSelect")->click(); });
    EXPECT_EQ(selectProfileDialog(nullptr, setup(), "Banner", "VEZEZU_SOL", engine, ui, shell),
              (own / "Banner.icc").string());
    test::onNextModal([](QWidget& w) { test::child<QPushButton>(w, "buttonCancel")->click(); });
    // Banner is preselected here too, but Cancel returns no value rather than the old choice, so a
    // caller can tell the two apart.
    EXPECT_EQ(selectProfileDialog(nullptr, setup(), (own / "Banner.icc").string(), "VEZEZU_SOL", engine, ui, shell),
              std::nullopt);
}

// Collects the full paths of the listed profiles in tree order, which the items carry in the
// tooltip of column 0. The iterator takes only a non-const tree, hence the cast; nothing is
// changed through it.
std::vector<std::string> leafPaths(const QTreeWidget& tree) {
    std::vector<std::string> paths;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree), QTreeWidgetItemIterator::NoChildren); *it; ++it)
        paths.push_back((*it)->toolTip(0).toStdString());
    return paths;
}

TEST_F(ProfileManagerWindowTest, SetPathsShowsTheProfilesOfTheNewFoldersAfterOk) {
    // Without the callback for choosing folders the action is not created at all, rather than
    // shown disabled.
    EXPECT_EQ(ProfileManagerWindow(setup(), engine, ui, shell).findChild<QAction*>("actionSetPaths"), nullptr);

    const std::filesystem::path other = dir / "other";
    std::filesystem::create_directories(other);
    writeProfile(other / "Mesh.icc", "MESH", "Mesh");
    std::optional<ProfileManagerSetup> answer;  // Cancel first
    int opened = 0;
    // The callback captures answer by reference, so setting it between two triggers changes the
    // reply. An empty answer stands for a cancelled dialog, and a setup for one closed with OK.
    ProfileManagerWindow window(setup(), engine, ui, shell, nullptr, [&](QWidget* parent) {
        ++opened;
        EXPECT_NE(parent, nullptr);
        return answer;
    });
    QAction* setPaths = test::child<QAction>(window, "actionSetPaths");
    EXPECT_EQ(setPaths->text(), "Set &Paths");
    const std::vector<std::string> before = leafPaths(*window.tree());
    ASSERT_EQ(before.size(), 2u);
    setPaths->trigger();
    // The cancelled dialog leaves the tree with the same two profiles in the same order.
    EXPECT_EQ(leafPaths(*window.tree()), before);
    answer = ProfileManagerSetup{{other}, user, {bin}, {}};
    setPaths->trigger();
    EXPECT_EQ(opened, 2);
    // The new folders replace the old ones instead of joining them: Vinyl and Banner are gone and
    // only Mesh is listed.
    EXPECT_EQ(leafPaths(*window.tree()), std::vector<std::string>{(other / "Mesh.icc").string()});
}

}  // namespace
}  // namespace vz
