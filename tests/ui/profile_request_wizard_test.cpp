// The profile request wizard: opening from a record, the pages and buttons, the
// summary and OK rule, typed list entries, remembered values, OK and Cancel.
#include "ui/profile_request_wizard.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "platform/recording_spooler.h"
#include "qt_test_support.h"
#include "ui/qt_window_factory.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Each call builds a fresh record, so a test can change its own copy and still compare it with an
// untouched one. InkMaker holds a text that the wizard is expected not to show.
ProfileRequestRecord callersRecord() {
    ProfileRequestRecord r;
    r[RequestField::PrinterModel] = "VEZEZU DO";
    r[RequestField::PrinterType] = "VEZEZU_SOL";
    r[RequestField::Resolution] = "HIRES";
    r[RequestField::InkType] = "Pigment";
    r[RequestField::InkSet] = "CMYK_OrGr";
    r[RequestField::MediaType] = "SATIN";  // not in the list: the first item
    r[RequestField::InkMaker] = "not shown";
    return r;
}

// QLineEdit emits textChanged but not textEdited when its text is set by code, so what the wizard
// does with these fields cannot depend on textEdited alone.
void fill(QWidget& w, const char* name, const QString& value) { test::child<QLineEdit>(w, name)->setText(value); }

TEST(ProfileRequestWizard, OpensFromTheRecordAndWalksThePagesToTheSummary) {
    test::startQt();
    test::TempFolder dir;
    ProfileRequestWizard wizard(callersRecord(), dir / "profilewiz.ini");
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Profile Maker Wizard");
    EXPECT_EQ(test::child<QComboBox>(wizard, "combomediatype")->currentText(), "GLOSS");
    EXPECT_EQ(test::child<QComboBox>(wizard, "comboInkType")->currentText(), "Pigment");
    EXPECT_EQ(test::child<QComboBox>(wizard, "comboPrinterModel")->currentText(), "VEZEZU DO");
    EXPECT_EQ(test::child<QComboBox>(wizard, "comboPrinterModel")->count(), 96);
    // No values are remembered in the empty temporary folder, and the record's own ink maker is
    // not taken over, so the box opens blank.
    EXPECT_EQ(test::child<QComboBox>(wizard, "comboinkmaker")->currentText(), "");
    EXPECT_EQ(test::child<QLineEdit>(wizard, "editinkset")->text(), "CMYK_OrGr");
    EXPECT_TRUE(test::child<QRadioButton>(wizard, "radioHi-Res")->isChecked());
    EXPECT_EQ(test::child<QLabel>(wizard, "label_Res")->text(), "HIRES");
    QPushButton* back = test::child<QPushButton>(wizard, "buttonBack");
    QPushButton* next = test::child<QPushButton>(wizard, "buttonNext");
    EXPECT_FALSE(back->isEnabled());
    const char* shots[] = {"profile_wizard_1_information", "profile_wizard_2_details", "profile_wizard_3_printer",
                           "profile_wizard_4_ink", "profile_wizard_5_media"};
    // Each turn checks the current page before clicking Next, so the five clicks on pages 0 to 4
    // end on page 5, the summary. Pages 1 and 2 are filled in before they are left.
    for (int page = 0; page < 5; ++page) {
        if (page == 1) {
            fill(wizard, "editBusinessname", "Sign Shop");
            fill(wizard, "editcontact", "Robin");
        }
        if (page == 2) {
            test::child<QComboBox>(wizard, "comboPrinterModel")->setEditText("VEZEZU DO 2");
            // click() acts as a user's click and emits clicked, so the resolution label has to
            // follow it at once.
            test::child<QRadioButton>(wizard, "radioDraft")->click();
            EXPECT_EQ(test::child<QLabel>(wizard, "label_Res")->text(), "DRAFT");
        }
        test::saveScreen(wizard, shots[page]);
        EXPECT_EQ(wizard.pages()->currentIndex(), page);
        next->click();
    }
    // Without an e-mail: the message, and no OK.
    QPlainTextEdit* summary = test::child<QPlainTextEdit>(wizard, "memoSummary");
    QPushButton* ok = test::child<QPushButton>(wizard, "buttonOK");
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(back->isEnabled());
    EXPECT_EQ(summary->toPlainText(), "Not all the required fields have been completed.");
    EXPECT_FALSE(ok->isEnabled());
    test::saveScreen(wizard, "profile_wizard_6_incomplete");
    // Clicking the tab of the last page builds the summary too.
    wizard.pages()->setCurrentIndex(1);
    // The text is 45 characters long, and the record is expected to hold only 40 of them. The
    // e-mail is the one field that was still missing for OK.
    fill(wizard, "editemail", QString(45, 'e'));
    // The move to page 1 above matters: QTabWidget emits currentChanged only when the index really
    // changes, so setting 5 while already on 5 would not rebuild the summary.
    wizard.pages()->setCurrentIndex(5);
    EXPECT_TRUE(ok->isEnabled());
    const QStringList lines = summary->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[0], "Name          \tSign Shop");
    EXPECT_EQ(lines[8], "Printer       \tVEZEZU DO 2");
    EXPECT_EQ(lines[10], "Resolution    \tDRAFT");
    EXPECT_EQ(wizard.working()[RequestField::Email], std::string(40, 'e'));
    // The typed model joined the list, which is sorted.
    QComboBox* models = test::child<QComboBox>(wizard, "comboPrinterModel");
    EXPECT_EQ(models->count(), 97);
    EXPECT_EQ(models->currentText(), "VEZEZU DO 2");
    // findText matches the whole text by default, so looking for "VEZEZU DO" does not stop at
    // "VEZEZU DO 2".
    EXPECT_LT(models->findText("VEZEZU DO"), models->findText("VEZEZU DO 2"));
    test::saveScreen(wizard, "profile_wizard_6_submit");
}

TEST(ProfileRequestWizard, OkUpdatesTheRecordAndRemembersCancelKeepsBoth) {
    test::startQt();
    test::TempFolder dir;
    const std::filesystem::path file = dir / "profilewiz.ini";
    ProfileRequestRecord record = callersRecord();
    // The action has to be set up before the call, because RunProfileWizard does not return until
    // the window closes. The timer behind onNextModal fires inside the window's own event loop.
    test::onNextModal([](QWidget& w) { test::child<QPushButton>(w, "buttonCancel")->click(); });
    EXPECT_FALSE(RunProfileWizard(record, nullptr, file));
    EXPECT_EQ(record, callersRecord());
    // A cancelled wizard must not even create the file of remembered values.
    EXPECT_FALSE(std::filesystem::exists(file));

    test::onNextModal([](QWidget& w) {
        auto& wizard = static_cast<ProfileRequestWizard&>(w);
        fill(w, "editBusinessname", "Sign Shop");
        fill(w, "editemail", "shop@example.org");
        test::child<QComboBox>(w, "comboinkmaker")->setEditText("Inkworks");
        // Going straight to the last page builds the summary and enables OK. Without this step the
        // click below would do nothing, as a disabled button ignores click().
        wizard.pages()->setCurrentIndex(5);
        test::child<QPushButton>(w, "buttonOK")->click();
    });
    ASSERT_TRUE(RunProfileWizard(record, nullptr, file));
    EXPECT_EQ(record[RequestField::BusinessName], "Sign Shop");
    EXPECT_EQ(record[RequestField::InkMaker], "Inkworks");
    // The test never touched the media type, yet "SATIN" comes back as "GLOSS": OK writes back
    // what the boxes show, including the first item that replaced an unlisted value.
    EXPECT_EQ(record[RequestField::MediaType], "GLOSS");
    EXPECT_EQ(record[RequestField::InkSet], "CMYK_OrGr");
    const RememberedRequestValues remembered = RememberedRequestValues::read(file);
    EXPECT_EQ(remembered.contact[0], "Sign Shop");
    EXPECT_EQ(remembered.inkMakers, std::vector<std::string>{"Inkworks"});

    // Next time the contact texts and the ink maker come back; the others start empty.
    ProfileRequestWizard again(callersRecord(), file);
    EXPECT_EQ(test::child<QLineEdit>(again, "editBusinessname")->text(), "Sign Shop");
    // The remembered ink maker is offered as the only entry but is not chosen, so the current text
    // stays empty.
    EXPECT_EQ(test::child<QComboBox>(again, "comboinkmaker")->count(), 1);
    EXPECT_EQ(test::child<QComboBox>(again, "comboinkmaker")->currentText(), "");
}

TEST(ProfileRequestWizard, ACustomResolutionShowsOnlyItsButton) {
    test::startQt();
    test::TempFolder dir;
    ProfileRequestRecord record = callersRecord();
    record[RequestField::Resolution] = "CUSTOM";
    ProfileRequestWizard wizard(record, dir / "profilewiz.ini");
    wizard.show();
    // isVisible() is true only for a control on the current page of a shown window. Without show()
    // and this page change, the checks for hidden buttons would pass whatever the wizard did.
    wizard.pages()->setCurrentIndex(2);
    EXPECT_TRUE(test::child<QRadioButton>(wizard, "radioCustom")->isVisible());
    EXPECT_TRUE(test::child<QRadioButton>(wizard, "radioCustom")->isChecked());
    for (const char* hidden : {"radioDraft", "radioNormal", "radioHi-Res"})
        EXPECT_FALSE(test::child<QRadioButton>(wizard, hidden)->isVisible()) << hidden;
    // The record's resolution is matched without regard to case: "normal" checks the Normal
    // button, and the label shows it in capitals.
    record[RequestField::Resolution] = "normal";
    ProfileRequestWizard other(record, dir / "profilewiz.ini");
    EXPECT_TRUE(test::child<QRadioButton>(other, "radioNormal")->isChecked());
    EXPECT_EQ(test::child<QLabel>(other, "label_Res")->text(), "NORMAL");
}

TEST(ProfileRequestWizard, ThePluginsWindowFactoryOpensIt) {
    test::startQt();
    test::TempFolder dir;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    QtInteraction ui;
    RecordingSpooler spooler;
    RecordingShell shell;
    QtWindowFactory windows(ui, spooler, shell);
    ProfileRequestRecord record = callersRecord();
    // The factory takes no file path, so the configuration folder was pointed at the temporary
    // folder before this call. That keeps the test away from the real user's remembered values.
    test::onNextModal([](QWidget& w) {
        test::child<QLineEdit>(w, "editBusinessname")->setText("Sign Shop");
        test::child<QLineEdit>(w, "editemail")->setText("shop@example.org");
        static_cast<ProfileRequestWizard&>(w).pages()->setCurrentIndex(5);
        test::child<QPushButton>(w, "buttonOK")->click();
    });
    EXPECT_TRUE(windows.runProfileWizard(record));
    EXPECT_EQ(record[RequestField::BusinessName], "Sign Shop");
    EXPECT_TRUE(std::filesystem::exists(dir / "Kestrawyn/profilewiz.ini"));  // the user's configuration folder
    ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace vz
