#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "support/temp_folder.h"

namespace vz {
namespace {

constexpr std::string_view kKey = "\\software\\Kestrawyn";

TEST(SettingsStore, ValuesRoundTripAndNamesIgnoreCase) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    std::vector<uint8_t> block(2240);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    store.writeBinary(kKey, "Vezezu_DO", block);
    store.writeString(kKey, "ProfileDir", "/srv/profiles/");
    store.writeString("\\software\\Kestrawyn\\Vezezu_DO", "NORMAL", "preset");

    FileSettingsStore again(dir.path());
    EXPECT_EQ(again.readBinary(kKey, "vezezu_do"), block);
    EXPECT_EQ(again.readString(kKey, "PROFILEDIR"), "/srv/profiles/");
    EXPECT_EQ(again.readString("\\SOFTWARE\\Kestrawyn\\Vezezu_DO", "normal"), "preset");
    // The kinds are kept apart, and absent values are absent.
    EXPECT_FALSE(again.readString(kKey, "Vezezu_DO"));
    EXPECT_FALSE(again.readBinary(kKey, "ProfileDir"));
    EXPECT_FALSE(again.readBinary(kKey, "Missing"));
    EXPECT_FALSE(again.readBinary("\\software\\Nobody", "Vezezu_DO"));
}

TEST(SettingsStore, RewritingOneValueKeepsTheOthers) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    store.writeString(kKey, "A", "1");
    store.writeString(kKey, "B", "2");
    store.writeString(kKey, "a", "3");
    EXPECT_EQ(store.readString(kKey, "A"), "3");
    EXPECT_EQ(store.readString(kKey, "B"), "2");
}

TEST(SettingsStore, KeysOutsideSoftwareOrWithDotsAreRefused) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    EXPECT_THROW(store.writeString("\\system\\x", "A", "1"), FileError);
    EXPECT_THROW(store.writeString("\\software\\..\\..\\etc", "A", "1"), FileError);
    EXPECT_FALSE(store.readString("\\software\\..", "A"));
}

TEST(SettingsStore, UnwritableFolderFailsAndKeepsTheOldValue) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    store.writeString(kKey, "A", "old");
    ::chmod((dir.path() / "Kestrawyn").c_str(), 0500);
    EXPECT_THROW(store.writeString(kKey, "A", "new"), FileError);
    ::chmod((dir.path() / "Kestrawyn").c_str(), 0700);
    EXPECT_EQ(store.readString(kKey, "A"), "old");
}

TEST(SettingsStore, WriteThatCannotFinishKeepsTheOldValue) {
    // A file-size limit makes every write past 64 bytes fail as a full disk would.
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    store.writeString(kKey, "A", "old");
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    tiny.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    EXPECT_THROW(store.writeBinary(kKey, "A", std::vector<uint8_t>(2240, 9)), FileError);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(store.readString(kKey, "A"), "old");
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "Kestrawyn"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(SettingsStore, KeyFileThatCannotBeReadIsNotOverwritten) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    std::filesystem::path file = store.keyFile(kKey);
    std::filesystem::create_directories(file);  // a folder where the file should be
    EXPECT_FALSE(store.readString(kKey, "A"));
    EXPECT_THROW(store.writeString(kKey, "A", "x"), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST(SettingsStore, DamagedFileKeepsTheCompleteValuesBeforeTheDamage) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    store.writeString(kKey, "A", "first");
    store.writeBinary(kKey, "B", std::vector<uint8_t>(100, 1));
    std::filesystem::path file = store.keyFile(kKey);
    std::vector<uint8_t> bytes = test::readFileBytes(file);
    bytes.resize(bytes.size() - 50);
    test::writeFileBytes(file, bytes);
    EXPECT_EQ(store.readString(kKey, "A"), "first");
    EXPECT_FALSE(store.readBinary(kKey, "B"));

    test::writeFileBytes(file, {'g', 'a', 'r', 'b', 'a', 'g', 'e'});
    EXPECT_FALSE(store.readString(kKey, "A"));
    store.writeString(kKey, "A", "again");
    EXPECT_EQ(store.readString(kKey, "A"), "again");
}

}  // namespace
}  // namespace vz
