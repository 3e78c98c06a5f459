#include "platform/folder_settings.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace vz {
namespace {

struct FolderSettingsFixture : ::testing::Test {
    test::TempFolder dir;
    FileSettingsStore store{dir / "config"};
    Folders folders{dir / "host", dir / "cache", dir / "tmp"};
    FolderSettings settings{store, folders};
    std::string host() const { return (dir / "host").string() + "/"; }
    void SetUp() override { std::filesystem::create_directories(dir / "host"); }
};

TEST_F(FolderSettingsFixture, DefaultsAreBesideTheHostWhenThoseFoldersExist) {
    // No stored values and no "Profiles" folder: the host folder itself.
    EXPECT_EQ(settings.profileFolder(), host());
    std::filesystem::create_directories(dir / "host" / "Profiles");
    std::filesystem::create_directories(dir / "host" / "Cutfiles");
    EXPECT_EQ(settings.profileFolder(), host() + "Profiles/");
    EXPECT_EQ(settings.folder("CutDir"), host() + "Cutfiles/");
    EXPECT_EQ(settings.dataFolder(), host());
    // The temporary folder is the user's private cache folder, created on demand.
    EXPECT_EQ(settings.tempFolder(), (dir / "cache").string() + "/");
    EXPECT_EQ(std::filesystem::status(dir / "cache").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_THROW(settings.folder("WindowsDir"), std::invalid_argument);
}

TEST_F(FolderSettingsFixture, StoringCreatesTheFolderAndAddsTheSlash) {
    std::filesystem::path typed = dir / "new" / "deep" / "cache";
    settings.store("CacheDir", typed.string());
    EXPECT_TRUE(std::filesystem::is_directory(typed));
    EXPECT_EQ(store.readString(kKestrawynKey, "CacheDir"), typed.string() + "/");
    EXPECT_EQ(settings.cacheFolder(), typed.string() + "/");

    settings.store("RipDir", "");
    EXPECT_EQ(store.readString(kKestrawynKey, "RipDir"), "");
    EXPECT_EQ(settings.ripFolder(), host());
}

TEST_F(FolderSettingsFixture, AStoredFolderThatIsGoneFallsBackToTheDefault) {
    std::filesystem::path gone = dir / "gone";
    settings.store("ImageDir", gone.string());
    std::filesystem::remove(gone);
    EXPECT_EQ(settings.folder("ImageDir"), host());
    // A folder that cannot be made is stored as typed anyway.
    settings.store("DocumentDir", "/proc/no/such/folder");
    EXPECT_EQ(store.readString(kKestrawynKey, "DocumentDir"), "/proc/no/such/folder/");
    EXPECT_EQ(settings.folder("DocumentDir"), host());
}

}  // namespace
}  // namespace vz
