// The settings dialog's printouts as a person starts them: every item of the
// "Advanced" menu and every print button, what each prints (read back from the
// device stream), the file dialogs, the clipboard, the request wizard and the
// upload mail.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "host/device_stream_reader.h"
#include "plugin/settings_test_support.h"
#include "profiles/profile_manager.h"
#include "qt_test_support.h"
#include "ui/settings_dialog.h"

namespace vz {
namespace {

// The wizard fills in a customer; the gamut-mapping tools are counted.
class SheetWindows final : public WindowFactory {
public:
    // Both counters start at zero for each test, since gtest builds a new fixture per test, so an
    // expected count covers one test alone.
    int wizardRuns = 0;
    int gmaRuns = 0;
    // Neither print window exists here, so no print in these tests can wait for a person to close
    // one.
    std::unique_ptr<PrintStatusWindow> openPrintStatus(PrintStatusModel&) override { return nullptr; }
    std::optional<bool> runSpoolWindow(SpoolFileSender&, const std::string&, int32_t) override { return std::nullopt; }
    // True stands for a finished wizard. Only BusinessName is written; the other fields stay as
    // the caller passed them in.
    bool runProfileWizard(ProfileRequestRecord& record) override {
        ++wizardRuns;
        record[RequestField::BusinessName] = "Signs of Harbour Road";
        return true;
    }
    // The comma operator counts the run first and then yields true, which becomes the optional's
    // value.
    std::optional<bool> runGmaPreview(GmaPreviewSession&) override { return ++gmaRuns, true; }
};

// Receives a document while readDeviceStream walks through it, and keeps a total that tells a
// sheet with content from a blank one.
struct StreamRows final : riphost::StreamHandler {
    riphost::StreamGeometry geometry;
    int64_t inkedRows = 0;
    void startRaster(const riphost::StreamGeometry& g) override { geometry = g; }
    // A row counts once however many planes carry ink: the first non-zero byte leaves the whole
    // method, not just the inner loop. Planes {0,0}, {0,9}, {5,0} add 1; a row of zeros adds
    // nothing.
    void row(std::span<const std::vector<uint8_t>> planes) override {
        for (const auto& plane : planes)
            for (uint8_t v : plane)
                if (v) return void(++inkedRows);
    }
    void cut(bool, int32_t, int32_t) override {}
};

// Drives the real dialog with scripted answers and reads the results from the recording spooler,
// the clipboard and the shell. The dialog is declared after the model and the shell it is given,
// so it is destroyed before them.
struct SettingsPrintoutsWindow : test::SettingsFixture {
    SheetWindows sheetWindows;
    RecordingShell shell;
    std::unique_ptr<SettingsDialogModel> model;
    std::unique_ptr<SettingsDialog> dialog;
    std::vector<FileQuestion> questions;  // the file dialogs asked
    std::deque<QString> files;            // their answers; else cancelled

    void SetUp() override {
        test::SettingsFixture::SetUp();
        // Qt must be running before the dialog is made, because a QWidget cannot be constructed
        // without a QApplication.
        test::startQt();
        // The plugin comes before the model, which is built on it, and the model before the
        // dialog. Passing sheetWindows here is what lets the tests count wizard and gamut runs.
        plugin = std::make_unique<Plugin>(PluginServices{store, person, clock, spooler, sheetWindows, folders});
        plugin->initialize(0);
        // inkedRowsPrinted compares this path with the one recorded for the document, so the two
        // must change together.
        plugin->state().setOutputFile((dir / "sheet.prn").string());
        // One dot a pixel keeps the jobs small.
        plugin->state().setResolutionX(100);
        plugin->state().setResolutionY(100);
        model = std::make_unique<SettingsDialogModel>(*plugin, [](const std::string&) { return false; });
        SettingsDialogTools tools;
        // Stands in for the file dialog. With files holding {a, b}, the first question gets a, the
        // second b and the third an empty string, which means cancelled.
        tools.chooseFile = [this](QWidget*, const FileQuestion& question) {
            // The question is recorded before the queue is looked at, so cancelled dialogs count
            // in questions too.
            questions.push_back(question);
            if (files.empty()) return QString();
            const QString file = files.front();
            files.pop_front();
            return file;
        };
        dialog = std::make_unique<SettingsDialog>(*model, shell, std::move(tools), nullptr);
        dialog->show();
        // Delivers the queued show and layout events before a test clicks anything.
        QApplication::processEvents();
    }
    QMenu* advanced() { return test::child<QToolButton>(*dialog, "buttonAdvanced")->menu(); }
    // Looks the action up by object name. findChild searches recursively, so items of the submenus
    // are found as well as those of the top menu. trigger() runs directly connected slots before
    // it returns, so the caller can check the result on the next line.
    void choose(const char* action) {
        QAction* found = advanced()->findChild<QAction*>(action);
        // A failed ASSERT leaves only this helper, not the test that called it; the streamed name
        // tells which item was missing.
        ASSERT_NE(found, nullptr) << action;
        found->trigger();
    }
    // The rows with ink of the last document, read back as the printer reads it.
    int64_t inkedRowsPrinted() {
        // ASSERT needs a void function, so the failure is recorded with EXPECT and the return
        // below keeps back() off an empty container.
        EXPECT_FALSE(spooler.documents.empty());
        if (spooler.documents.empty()) return 0;
        const std::vector<uint8_t>& bytes = spooler.documents.back().bytes;
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        StreamRows rows;
        // The count is only worth comparing when the reader also reached the footer, so a missing
        // footer fails the test too.
        EXPECT_TRUE(riphost::readDeviceStream(in, rows).footer);
        EXPECT_EQ(spooler.documents.back().outputFile, (dir / "sheet.prn").string());
        return rows.inkedRows;
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog reads it. An existing file is replaced, which lets a test rewrite a profile under the
    // same name.
    static void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
};

TEST_F(SettingsPrintoutsWindow, TheAdvancedMenuHoldsEveryPrintoutInOrder) {
    QStringList captions;
    // A separator would show up as "-" in the list, so adding one changes the expected captions.
    // Submenus appear under their titles.
    for (QAction* action : advanced()->actions()) captions << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(captions, QStringList({"Use Default Profile", "Custom Profile (Part 1.)", "Custom Profile (Part 2.)",
                                     "Print Swatches", "Color Patches (5x5x5)", "Color Patches (6x6x6)",
                                     "Primary Combinations", "Test Print", "System"}));
    // Reads one submenu by object name; separators are not marked here and would appear as empty
    // captions.
    auto captionsOf = [this](const char* name) {
        QStringList list;
        for (QAction* action : advanced()->findChild<QMenu*>(name)->actions()) list << action->text();
        return list;
    };
    EXPECT_EQ(captionsOf("menuPrimaryCombinations"), QStringList({"CMYK", "CMYKOrGr", "CMYKOrGrRdBl"}));
    EXPECT_EQ(captionsOf("menuTestPrint"), QStringList({"Linear Curve Test", "Single Ramp", "Color Patches"}));
    EXPECT_EQ(captionsOf("menuSystem"),
              QStringList({"Calc Ink Mixture", "Disable GMA", "Disable Cached LUT", "Write GMA to Profile",
                           "Print Saved Patches", "Edit GMA Window", "Set DebugPrintMode", "Flush Cache", "Send File"}));
    EXPECT_FALSE(test::child<QPushButton>(*dialog, "buttonGcrTestPrint")->isEnabled());

    dialog->pages()->setCurrentWidget(test::child<QWidget>(*dialog, "TabProfiles"));
    // popup() returns at once, unlike exec(), so the picture can be taken while the menu is open.
    advanced()->popup(dialog->mapToGlobal(QPoint(40, 300)));
    test::saveScreen(*advanced(), "settings_advanced_menu");
    QMenu* system = advanced()->findChild<QMenu*>("menuSystem");
    // Places the submenu at the right edge of its parent, which must still be open for the
    // position to be right.
    system->popup(advanced()->mapToGlobal(QPoint(advanced()->width(), 0)));
    test::saveScreen(*system, "settings_advanced_system_menu");
    system->hide();
    advanced()->hide();
}

// Runs a table of items through one shared dialog. The order of the rows matters, because the
// checks after the loop index the recorded file questions by it.
TEST_F(SettingsPrintoutsWindow, EachItemPrintsItsSheet) {
    const std::filesystem::path profile = dir / "swatches.icc";
    write(profile, "[SWATCHES]\nCOUNT=2\n0=FF,00,00,00,00,00, C,0,0,0,000000\n1=00,FF,00,00,00,00, C,0,0,0,000000\n");
    struct Case {
        const char* item;  // an action of the menu, or a button
        std::vector<std::optional<std::string>> typed;
        std::vector<QString> files;
        const char* title;
        std::string asked;  // the last question, "" for none
        bool toClipboard;
    };
    const std::string ready = ProfilePrintouts::kReadyText;
    const Case cases[] = {
        {"buttonTestPage", {}, {}, "Test Page", "Print test page?", false},
        {"actionLinearCurveTest", {}, {}, "Test Page", "Print Linear Curve test page?", false},
        {"actionSingleRamp", {}, {}, "Test Page", "Print Single Gray Ramp?", false},
        // no profile file: the gamma is asked, then the ink combination
        {"actionColorPatches5", {"0.45", "b"}, {}, "Custom Profile", ready, true},
        {"actionColorPatches", {"A"}, {QString::fromStdString(profile.string())}, "Custom Profile", ready, true},
        {"actionCombinationsCMYKOrGrRdBl", {"0"}, {}, "Test Page", "", false},  // asks no question
        {"actionCustomProfilePartOne", {}, {}, "Custom Profile 1.", ready, true},
        {"buttonPrintProfile", {}, {}, "Custom Profile", ready, false},
        {"actionPrintSwatches", {}, {QString::fromStdString(profile.string())}, "Custom Profile",
         "Ready to Print Profile Sheet (1) ?\r\rMake sure your printer is ready.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // Only growth is required, so an item may print more than one document; the checks look at
        // the last.
        const std::size_t before = spooler.documents.size();
        // Without this, the picture left by one case would still be there for the next:
        // buttonPrintProfile expects none, right after an item that copies one.
        QApplication::clipboard()->clear();
        person.messages.clear();
        // Two answers are enough for any row. Unused ones do not leak, as the list is assigned
        // afresh each time.
        person.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        person.typed.assign(c.typed.begin(), c.typed.end());
        files.assign(c.files.begin(), c.files.end());
        // rfind with position 0 is a prefix test: names beginning with "button" are clicked, the
        // others are triggered through the menu.
        if (std::string(c.item).rfind("button", 0) == 0)
            test::child<QPushButton>(*dialog, c.item)->click();
        else
            choose(c.item);
        // Fatal, because back() below must refer to a document of this case and not to an older
        // one.
        ASSERT_GT(spooler.documents.size(), before);
        EXPECT_EQ(spooler.documents.back().documentName, c.title);
        EXPECT_EQ(person.messages.empty() ? "" : person.messages.back(), c.asked);
        EXPECT_GT(inkedRowsPrinted(), 0);
        EXPECT_EQ(!QApplication::clipboard()->image().isNull(), c.toClipboard);
        // Each typed answer must have been used: actionColorPatches5 has to ask twice to consume
        // "0.45" and "b".
        EXPECT_TRUE(person.typed.empty());
    }
    // The sheets with the customer's details asked the wizard; the file dialogs
    // opened where the profiles are.
    EXPECT_EQ(sheetWindows.wizardRuns, 2);
    // Fatal, since the lines below index up to questions[2].
    ASSERT_EQ(questions.size(), 3u);
    EXPECT_EQ(questions[0].title, "Select Profile File");
    EXPECT_EQ(questions[0].start.toStdString(), model->cacheFolder());
    EXPECT_EQ(questions[2].start.toStdString(), model->profileFolder());
    // The profile sheet names the profile file chosen last.
    EXPECT_EQ(plugin->state().profileName(), "");

    // A cancelled file dialog prints nothing.
    const std::size_t printed = spooler.documents.size();
    // The last case used up its queued file, so these three dialogs all receive the empty answer.
    choose("actionPrintSwatches");
    choose("actionCustomProfilePartTwo");
    choose("actionPrintSavedPatches");
    EXPECT_EQ(spooler.documents.size(), printed);
}

// Follows one profile through both parts: part one leaves a data file in the cache, and part two
// finds it by the name in the chosen profile, prints, saves the information and hands a mail to
// the shell.
TEST_F(SettingsPrintoutsWindow, PartTwoSavesTheInformationAndMailsIt) {
    store.writeString(std::string(kProfileServiceKey), "UploadSender", "\"Varnel Sales\" <sales@varnel.example>");
    store.writeString(std::string(kProfileServiceKey), "UploadAddress", "upload@varnel.example");
    person.answers = {MessageAnswer::Yes};
    choose("actionCustomProfilePartOne");
    ASSERT_EQ(spooler.documents.size(), 1u);
    std::filesystem::path data;
    // The data file's name is not known beforehand, so it is found by extension. One is expected;
    // with several, the last visited would win, and the iteration order is unspecified.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "cache"))
        if (entry.path().extension() == ".tmp") data = entry.path();
    ASSERT_FALSE(data.empty());

    const std::filesystem::path trc = dir / "part1.icc", bin = dir / "ProfileInfo.BIN";
    // A file that is no part-1 linearisation is refused before anything is saved.
    write(trc, "[Search Info]\nProfile_Catagory=CLR\n");
    // The save answer is queued although the refusal comes first. It stays unused, which is why
    // the queue is assigned again below.
    files = {QString::fromStdString(trc.string()), QString::fromStdString(bin.string())};
    choose("actionCustomProfilePartTwo");
    EXPECT_EQ(person.messages.back(), "This is not a valid Part1 file!");
    // One question means the save dialog was never reached; part one asked for no file.
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(spooler.documents.size(), 1u);
    // Starts the count again, so that index 0 is the profile to open and index 1 the file to save.
    questions.clear();
    // TempData carries the bare file name without its folder, which ties the profile to the data
    // file of part one.
    write(trc, "[Search Info]\nProfile_Catagory=TRC\n[Lookup Tables]\nTempData=" + data.filename().string() + "\n");
    files = {QString::fromStdString(trc.string()), QString::fromStdString(bin.string())};
    person.answers = {MessageAnswer::Yes, MessageAnswer::Yes};  // ready, and mail it
    choose("actionCustomProfilePartTwo");
    // One document from each part; the refused attempt added none.
    ASSERT_EQ(spooler.documents.size(), 2u);
    EXPECT_GT(inkedRowsPrinted(), 0);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[1].save);
    EXPECT_EQ(questions[1].title, "Save Profile Information");
    // The suggested name is built from the data file's stem: x.tmp gives ProfileInfo_x.BIN. The
    // scripted answer then picks a different name.
    EXPECT_EQ(std::filesystem::path(questions[1].start.toStdString()).filename().string(),
              "ProfileInfo_" + data.stem().string() + ".BIN");
    EXPECT_TRUE(std::filesystem::exists(bin));
    EXPECT_EQ(person.messages.back(), "Do you Want to Email this file to Varnel Corporation Ltd. Now?");
    const std::filesystem::path mail = std::filesystem::path(model->folderSettings().tempFolder()) / "mimedata.eml";
    ASSERT_EQ(shell.requests.size(), 1u);
    // The mail file's path must be the only argument passed to the shell.
    EXPECT_EQ(shell.requests[0].arguments, std::vector<std::string>{mail.string()});
    std::ifstream in(mail);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("To: <upload@varnel.example>"), std::string::npos);
    EXPECT_NE(text.find("Kestrawyn Custom Profile Sheet2: ProfileInfo.BIN"), std::string::npos);
    EXPECT_NE(text.find("ProfileInfo.BIN"), std::string::npos);
    EXPECT_TRUE(QApplication::clipboard()->image().width() > 0);

    // Without the service's address the person is told where to send the file.
    store.writeString(std::string(kProfileServiceKey), "UploadAddress", "");
    files = {QString::fromStdString(trc.string()), QString::fromStdString(bin.string())};
    // One answer is enough here, as the mail question is not expected.
    person.answers = {MessageAnswer::Yes};
    choose("actionCustomProfilePartTwo");
    EXPECT_EQ(spooler.documents.size(), 3u);
    // A prefix test again, so the wording after the file's path is left open.
    EXPECT_EQ(person.messages.back().rfind("You will need to send the file:\r\r" + bin.string(), 0), 0u);
    // Still the one request from before: the sheet was printed, but no second mail was opened.
    EXPECT_EQ(shell.requests.size(), 1u);
}

TEST_F(SettingsPrintoutsWindow, SavedPatchesInkMixtureAndTheGamutTools) {
    ProfilePrintouts printouts = model->printouts();
    person.answers = {MessageAnswer::Yes};
    // The page has to be printed before saveInkPicture, which gives the later comparison its
    // original.
    ASSERT_EQ(printouts.testPage(), PrintoutResult::Printed);
    const std::filesystem::path ink = dir / "saved.INK";
    printouts.saveInkPicture(ink);
    files = {QString::fromStdString(ink.string())};
    person.answers = {MessageAnswer::Yes};
    choose("actionPrintSavedPatches");
    ASSERT_EQ(spooler.documents.size(), 2u);
    EXPECT_EQ(questions.back().title, "Load Ink Image to Print");
    // The saved picture prints as it was printed.
    const int64_t rows = inkedRowsPrinted();
    // Dropping the reprint makes the first test page the last document again, so the same helper
    // now counts the original.
    spooler.documents.pop_back();
    EXPECT_EQ(inkedRowsPrinted(), rows);

    // The ink amounts are shown and go to the clipboard; a code that is no
    // number is reported.
    person.typed = {std::string("255 255 255")};
    choose("actionCalcInkMixture");
    const QString mixture = QApplication::clipboard()->text();
    // The codes are typed with spaces and reported with commas. Only the start is fixed, so the
    // ink amounts may vary.
    EXPECT_TRUE(mixture.startsWith("255,255,255 [0] \r\rC: ")) << mixture.toStdString();
    EXPECT_EQ(person.messages.back(), mixture.toStdString());
    person.typed = {std::string("a b c")};
    choose("actionCalcInkMixture");
    EXPECT_NE(person.messages.back().find("is not a whole number"), std::string::npos);

    // The request reaches SheetWindows through the plugin's window factory, which only counts it.
    choose("actionEditGma");
    EXPECT_EQ(sheetWindows.gmaRuns, 1);
}

}  // namespace
}  // namespace vz
