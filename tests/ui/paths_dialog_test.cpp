/*
 * Drives the modal path editor from inside and then looks at what reached the settings. A handler
 * given to onNextModal edits the fields and clicks a button while runPathsDialog is still running,
 * so it has to be registered before that call. OK leads to a question, and only Yes stores the
 * folders.
 */
#include "ui/paths_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "qt_test_support.h"
#include "scripted_interaction.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

// Members are built in the order written: dir comes first because the others take paths inside it,
// and settings comes after the store and folders it is built from.
struct PathsWindow : ::testing::Test {
    test::TempFolder dir;
    FileSettingsStore store{dir / "config"};
    Folders folders{dir / "host", dir / "cache", dir / "tmp"};
    FolderSettings settings{store, folders};
    test::ScriptedInteraction ui;
    void SetUp() override {
        test::startQt();
        std::filesystem::create_directories(dir / "host" / "Profiles");
    }
};

TEST_F(PathsWindow, TypedFolderIsCreatedAndStoredOnYes) {
    // Neither new nor new/cache exists, so the parent has to be created as well.
    const std::filesystem::path typed = dir / "new" / "cache";
    ui.answers.push_back(MessageAnswer::Yes);
    test::onNextModal([&](QWidget& window) {
        EXPECT_EQ(window.windowTitle(), "System Path Editor");
        auto* profiles = test::child<QLineEdit>(window, "ProfileDir");
        EXPECT_EQ(profiles->text().toStdString(), (dir / "host" / "Profiles").string() + "/");
        EXPECT_EQ(profiles->toolTip(), profiles->text());
        test::saveScreen(window, "paths_dialog");
        auto* cached = test::child<QLineEdit>(window, "CacheDir");
        cached->selectAll();
        QTest::keyClicks(cached, QString::fromStdString(typed.string()));
        test::child<QPushButton>(window, "ok")->click();
    });
    EXPECT_TRUE(runPathsDialog(nullptr, settings, ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Update System Paths?");
    EXPECT_TRUE(std::filesystem::is_directory(typed));
    // The folder was typed without a slash at its end and is read back with one.
    EXPECT_EQ(settings.cacheFolder(), typed.string() + "/");
    // This field was not edited; Yes stores the default it showed too.
    EXPECT_EQ(store.readString(kKestrawynKey, "ProfileDir"), (dir / "host" / "Profiles").string() + "/");
}

TEST_F(PathsWindow, NoStillClosesWithOkAndCancelStoresNothing) {
    const std::filesystem::path own = dir / "own";
    std::filesystem::create_directories(own);
    settings.store("ProfileDir", own.string());
    test::onNextModal([&](QWidget& window) {
        test::child<QPushButton>(window, "default")->click();
        EXPECT_EQ(test::child<QLineEdit>(window, "ProfileDir")->text().toStdString(),
                  (dir / "host" / "Profiles").string() + "/");
        test::child<QPushButton>(window, "ok")->click();  // answered No
    });
    // True tells that OK closed the dialog, not that anything was stored: after No the own folder
    // is still in force, although the field already showed the default.
    EXPECT_TRUE(runPathsDialog(nullptr, settings, ui));
    EXPECT_EQ(settings.profileFolder(), own.string() + "/");
    test::onNextModal([&](QWidget& window) {
        test::child<QLineEdit>(window, "ProfileDir")->setText("/elsewhere");
        test::child<QPushButton>(window, "cancel")->click();
    });
    EXPECT_FALSE(runPathsDialog(nullptr, settings, ui));
    // Still the one message from the first run, since Cancel asks nothing.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(settings.profileFolder(), own.string() + "/");
}

}  // namespace
}  // namespace vz
