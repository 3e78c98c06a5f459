/*
 * Checks how folder names are turned into paths. FolderSettings first looks for a stored value
 * whose folder exists, then falls back to a default derived from Folders, and returns the path
 * with a slash at its end. Folders::forProgramFolder supplies those base folders from the
 * program's place and the environment. The tests work on real folders below a temporary one, since
 * the answers depend on what exists on disk.
 */
#include "platform/folder_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/temp_folder.h"

namespace vz {
namespace {

// Members are built in the order they are declared, so dir must come first and settings last.
// SetUp makes the host folder but not the cache folder, which lets a test see that one being
// created on demand.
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
    // The settings object already exists and has answered once; the new folders count all the
    // same, so defaults must be looked up at each call.
    std::filesystem::create_directories(dir / "host" / "Profiles");
    std::filesystem::create_directories(dir / "host" / "Cutfiles");
    EXPECT_EQ(settings.profileFolder(), host() + "Profiles/");
    EXPECT_EQ(settings.folder("CutDir"), host() + "Cutfiles/");
    EXPECT_EQ(settings.dataFolder(), host());
    // The temporary folder is the user's private cache folder, created on demand.
    EXPECT_EQ(settings.tempFolder(), (dir / "cache").string() + "/");
    // The mask keeps the nine read, write and execute bits and drops special ones, which the file
    // system may add.
    EXPECT_EQ(std::filesystem::status(dir / "cache").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_THROW(settings.folder("WindowsDir"), std::invalid_argument);
}

TEST_F(FolderSettingsFixture, StoringCreatesTheFolderAndAddsTheSlash) {
    // Three levels are missing, so storing has to create the parents too.
    std::filesystem::path typed = dir / "new" / "deep" / "cache";
    settings.store("CacheDir", typed.string());
    EXPECT_TRUE(std::filesystem::is_directory(typed));
    EXPECT_EQ(store.readString(kKestrawynKey, "CacheDir"), typed.string() + "/");
    EXPECT_EQ(settings.cacheFolder(), typed.string() + "/");

    // An empty value stays empty. With the slash added it would name the root folder instead of
    // meaning "use the default".
    settings.store("RipDir", "");
    EXPECT_EQ(store.readString(kKestrawynKey, "RipDir"), "");
    EXPECT_EQ(settings.ripFolder(), host());
}

TEST_F(FolderSettingsFixture, AStoredFolderThatIsGoneFallsBackToTheDefault) {
    std::filesystem::path gone = dir / "gone";
    settings.store("ImageDir", gone.string());
    // store() has just created the folder, so it must be removed to get a stored value that leads
    // nowhere.
    std::filesystem::remove(gone);
    EXPECT_EQ(settings.folder("ImageDir"), host());
    // A folder that cannot be made is stored as typed anyway.
    settings.store("DocumentDir", "/proc/no/such/folder");
    EXPECT_EQ(store.readString(kKestrawynKey, "DocumentDir"), "/proc/no/such/folder/");
    EXPECT_EQ(settings.folder("DocumentDir"), host());
}

TEST(Folders, AProgramInAnInstalledLayoutFindsTheInstallationFolders) {
    test::TempFolder dir;
    std::filesystem::path usr = dir / "usr";
    // The layout is recognised by what exists on disk, so the folders are made for real.
    for (const char* folder : {"lib/vezezu-do", "lib/cups/filter", "share/vezezu-do", "bin", "build/bin"})
        std::filesystem::create_directories(usr / folder);
    // The path with a slash at its end has an empty file name, and its parent_path() is the same
    // folder without the slash; taking the parent without allowing for that would miss the layout.
    struct Case {
        std::filesystem::path program;
        bool installed;
    } cases[] = {
        {usr / "lib/vezezu-do", true},     // riphost and the tools, also through their links in bin
        {usr / "lib/cups/filter", true},   // the CUPS filter
        {usr / "lib/vezezu-do/", true},
        {usr / "build/bin", false},        // a build folder is an installation of its own
        {usr / "bin", false},
    };
    for (const Case& c : cases) {
        Folders f = Folders::forProgramFolder(c.program);
        EXPECT_EQ(f.installed, c.installed) << c.program;
        EXPECT_EQ(f.hostFolder, c.installed ? usr / "share/vezezu-do" : c.program) << c.program;
        // The filter's own folder is lib/cups/filter, but programFolder still leads to
        // lib/vezezu-do.
        EXPECT_EQ(f.programFolder, c.installed ? usr / "lib/vezezu-do" : c.program) << c.program;
    }
    // Without the share folder the layout is not an installation.
    std::filesystem::remove(usr / "share/vezezu-do");
    EXPECT_FALSE(Folders::forProgramFolder(usr / "lib/vezezu-do").installed);
}

// A relative XDG folder or HOME would make the cache depend on where a job was
// started: only absolute ones count, else the account's home folder.
TEST(Folders, TheCacheIsTheUsersOwnWhateverTheEnvironmentSays) {
    test::TempFolder dir;
    const char* oldCache = std::getenv("XDG_CACHE_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the first setenv, which may invalidate the text getenv pointed to. Later the
    // old pointers are only compared with null.
    const std::string keptCache = oldCache ? oldCache : "", keptHome = oldHome ? oldHome : "";
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    // The relative XDG folder is skipped and the absolute HOME is used.
    EXPECT_EQ(Folders::forProgramFolder(dir / "bin").cacheFolder, dir / "home" / ".cache" / "Kestrawyn");
    ::setenv("HOME", "relative-home", 1);
    Folders f = Folders::forProgramFolder(dir / "bin");
    EXPECT_TRUE(f.cacheFolder.is_absolute()) << f.cacheFolder;
    EXPECT_NE(f.cacheFolder.parent_path(), dir / "bin") << "never beside the program, shared by every user";
    // A null pointer means the variable was not set, and then it is removed again; setting it to
    // "" would not be the same.
    oldCache ? ::setenv("XDG_CACHE_HOME", keptCache.c_str(), 1) : ::unsetenv("XDG_CACHE_HOME");
    oldHome ? ::setenv("HOME", keptHome.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(FolderSettingsFixture, AnInstalledLayoutKeepsTheUsersFilesInTheUsersFolders) {
    Folders installed = folders;
    installed.installed = true;
    installed.userDataFolder = dir / "user";
    std::filesystem::create_directories(dir / "host" / "Profiles");
    // The host has an Images folder, yet ImageDir must lead to the user's one: in an installed
    // layout the host folder still serves the profiles but not the user's own files.
    std::filesystem::create_directories(dir / "host" / "Images");
    FolderSettings s{store, installed};
    EXPECT_EQ(s.profileFolder(), host() + "Profiles/");
    EXPECT_EQ(s.dataFolder(), host());
    EXPECT_EQ(s.folder("DocumentDir"), (dir / "user" / "Documents").string() + "/");
    EXPECT_EQ(s.folder("ImageDir"), (dir / "user" / "Images").string() + "/");
    EXPECT_EQ(s.ripFolder(), (dir / "user" / "Ripped").string() + "/");
    // Asking for the folder was enough to create it.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "user" / "Ripped"));
    EXPECT_EQ(s.cacheFolder(), (dir / "cache").string() + "/");
}

}  // namespace
}  // namespace vz
