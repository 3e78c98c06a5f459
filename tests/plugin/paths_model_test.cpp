/*
 * Drives PathsModel over a real settings file and real folders in a temporary directory, with a
 * prepared answer standing for the person. Edits and defaults live in the model's fields until
 * accept is called; a Yes then creates folders and writes the store, while a No leaves both alone.
 */
#include "plugin/paths_model.h"

#include <gtest/gtest.h>

#include "plugin/settings_test_support.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

struct PathsFixture : ::testing::Test {
    test::TempFolder dir;
    FileSettingsStore store{dir / "config"};
    Folders folders{dir / "host", dir / "cache", dir / "tmp"};
    FolderSettings settings{store, folders};
    std::string host() const { return (dir / "host").string() + "/"; }
    // The host's Profiles folder must exist on disk, since the tests expect it as the default for
    // the profile field.
    void SetUp() override { std::filesystem::create_directories(dir / "host" / "Profiles"); }
    static constexpr std::size_t kCached = 5, kProfiles = 3;
};

TEST_F(PathsFixture, ConfirmingStoresEveryFieldAndCreatesNewFolders) {
    // a stored folder that is gone: the field shows the default, and confirming stores it
    std::filesystem::create_directories(dir / "gone");
    settings.store("ImageDir", (dir / "gone").string());
    // Removed before the model is built, so the store names a folder that no longer exists.
    std::filesystem::remove(dir / "gone");
    PathsModel model(settings);
    EXPECT_EQ(model.fields()[kProfiles], host() + "Profiles/");
    EXPECT_EQ(model.fields()[1], host());
    const std::filesystem::path typed = dir / "new" / "cache";
    model.fields()[kCached] = typed.string();
    test::PreparedPerson yes;
    yes.answers = {MessageAnswer::Yes};
    model.accept(yes);
    EXPECT_EQ(yes.messages, std::vector<std::string>{"Update System Paths?"});
    EXPECT_TRUE(std::filesystem::is_directory(typed));
    // The stored path gains a trailing slash that the typed one lacked, and refresh then shows the
    // stored form.
    EXPECT_EQ(store.readString(kKestrawynKey, "CacheDir"), typed.string() + "/");
    EXPECT_EQ(store.readString(kKestrawynKey, "ImageDir"), host());
    EXPECT_EQ(store.readString(kKestrawynKey, "ProfileDir"), host() + "Profiles/");
    model.refresh();
    EXPECT_EQ(model.fields()[kCached], typed.string() + "/");
}

TEST_F(PathsFixture, NoStoresNothingAndDefaultsOnlyFillTheFields) {
    const std::filesystem::path own = dir / "own";
    std::filesystem::create_directories(own);
    settings.store("ProfileDir", own.string());
    PathsModel model(settings);
    EXPECT_EQ(model.fields()[kProfiles], own.string() + "/");
    model.restoreDefaults();
    EXPECT_EQ(model.fields()[kProfiles], host() + "Profiles/");
    // restoreDefaults changed the field, yet the store still holds the person's own folder.
    EXPECT_EQ(store.readString(kKestrawynKey, "ProfileDir"), own.string() + "/");
    model.fields()[kCached] = (dir / "never").string();
    test::PreparedPerson no;
    no.answers = {MessageAnswer::No};
    model.accept(no);
    EXPECT_EQ(no.messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));
    EXPECT_EQ(store.readString(kKestrawynKey, "ProfileDir"), own.string() + "/");
    // An absent value, not an empty one, shows that the typed cache folder never reached the
    // store.
    EXPECT_EQ(store.readString(kKestrawynKey, "CacheDir"), std::nullopt);
}

}  // namespace
}  // namespace vz
