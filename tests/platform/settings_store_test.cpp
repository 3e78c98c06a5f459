/*
 * Checks FileSettingsStore, which keeps named strings and binary blocks under registry-like keys
 * in files below a root folder. Values of one key share a file, so a write has to carry the others
 * over. The main rule tested is that a write either takes full effect or leaves the old value
 * readable, when the folder is locked, the disk is full or the process is killed. Reads report
 * what is absent or damaged as no value, while writes that cannot be done throw FileError.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "support/temp_folder.h"

namespace vz {
namespace {

constexpr std::string_view kKey = "\\software\\Kestrawyn";

TEST(SettingsStore, ValuesRoundTripAndNamesIgnoreCase) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    std::vector<uint8_t> block(2240);
    // 7 is odd, so the bytes run through all 256 values, among them zero and the line ends.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    store.writeBinary(kKey, "Vezezu_DO", block);
    store.writeString(kKey, "ProfileDir", "/srv/profiles/");
    // The subkey has the same name as the binary value above; the two must not get in each other's
    // way.
    store.writeString("\\software\\Kestrawyn\\Vezezu_DO", "NORMAL", "preset");

    // A second store has to get the values from disk, not from anything the first one remembers.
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
    // Replaces "A", since names ignore case; a second entry would leave the old value to be found.
    store.writeString(kKey, "a", "3");
    EXPECT_EQ(store.readString(kKey, "A"), "3");
    EXPECT_EQ(store.readString(kKey, "B"), "2");
}

TEST(SettingsStore, KeysOutsideSoftwareOrWithDotsAreRefused) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    EXPECT_THROW(store.writeString("\\system\\x", "A", "1"), FileError);
    // Keys become paths below the root folder, so a key with ".." could lead out of it. Reading
    // such a key gives no value instead of an error.
    EXPECT_THROW(store.writeString("\\software\\..\\..\\etc", "A", "1"), FileError);
    EXPECT_FALSE(store.readString("\\software\\..", "A"));
}

TEST(SettingsStore, UnwritableFolderFailsAndKeepsTheOldValue) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    store.writeString(kKey, "A", "old");
    ::chmod((dir.path() / "Kestrawyn").c_str(), 0500);
    // Putting a new file into the folder needs write permission on the folder, which mode 0500
    // takes away. The mode is given back before the read and before the temporary folder is
    // removed.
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
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error that the
    // store can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = saved;
    // Only the soft limit goes down; a lowered hard limit could not be raised again without
    // privileges.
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
    // Something that cannot be read is not the same as no file: starting afresh would drop
    // whatever values it holds, so the write is refused.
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
    // B was written last and has 100 bytes, so cutting off 50 ends the file inside B and leaves A
    // whole.
    bytes.resize(bytes.size() - 50);
    test::writeFileBytes(file, bytes);
    EXPECT_EQ(store.readString(kKey, "A"), "first");
    EXPECT_FALSE(store.readBinary(kKey, "B"));

    test::writeFileBytes(file, {'g', 'a', 'r', 'b', 'a', 'g', 'e'});
    EXPECT_FALSE(store.readString(kKey, "A"));
    // Unlike the folder in the test above, a file with unusable content can be read, so the next
    // write simply replaces it.
    store.writeString(kKey, "A", "again");
    EXPECT_EQ(store.readString(kKey, "A"), "again");
}

TEST(SettingsStore, EmptyValuesRoundTrip) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    // An empty value must read back as present and empty, which differs from the missing value
    // that an absent name gives. "After" shows that zero lengths do not upset the reading of what
    // follows.
    store.writeBinary(kKey, "B", {});
    store.writeString(kKey, "S", std::string_view());
    store.writeString(kKey, "After", "x");
    EXPECT_EQ(store.readBinary(kKey, "B"), std::vector<uint8_t>());
    EXPECT_EQ(store.readString(kKey, "S"), "");
    EXPECT_EQ(store.readString(kKey, "After"), "x");
}

// Sets or clears an environment variable for the life of the object.
struct EnvScope {
    std::string name;
    std::optional<std::string> saved;
    EnvScope(std::string n, const char* value) : name(std::move(n)) {
        // The text is copied because the setenv below may invalidate it. An empty optional means
        // the variable was not set, and the destructor then removes it again.
        if (const char* old = std::getenv(name.c_str())) saved = old;
        value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    }
    ~EnvScope() { saved ? ::setenv(name.c_str(), saved->c_str(), 1) : ::unsetenv(name.c_str()); }
};

TEST(SettingsStore, TheDefaultRootNeverFollowsTheCurrentFolder) {
    EnvScope xdg("XDG_CONFIG_HOME", nullptr), home("HOME", nullptr);
    // Without HOME, the user's home folder from the user database.
    std::filesystem::path root = FileSettingsStore::defaultRoot();
    EXPECT_TRUE(root.empty() || root.is_absolute()) << root;
    // The root may be empty when the user database has no home folder for the account.
    if (!root.empty()) {
        EXPECT_EQ(root.filename(), ".config");
    }
    {
        // Relative values must count as not set, so the result is the same root as before.
        EnvScope relative("XDG_CONFIG_HOME", "relative/config"), relativeHome("HOME", "here");
        EXPECT_EQ(FileSettingsStore::defaultRoot(), root);
    }
    {
        EnvScope absolute("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(FileSettingsStore::defaultRoot(), "/srv/config");
    }
    // A store without a folder reads nothing and refuses writes.
    FileSettingsStore nowhere{std::filesystem::path()};
    EXPECT_FALSE(nowhere.readString(kKey, "A"));
    EXPECT_THROW(nowhere.writeString(kKey, "A", "x"), FileError);
}

TEST(SettingsStore, KillingAWriterLeavesTheOldValueOrTheNewAndNoLeftovers) {
    test::TempFolder dir;
    FileSettingsStore store(dir.path());
    // Values that take a while to write (each write is flushed to disk), one byte repeated.
    auto value = [](int n) { return std::vector<uint8_t>(std::size_t(20000 + n * 100), uint8_t('a' + n % 26)); };
    // The length tells which value was written: value(n) has 20000 + n * 100 bytes.
    store.writeBinary(kKey, "Block", value(0));
    store.writeString(kKey, "Other", "kept");
    std::mt19937 random(7);
    int written = 0;
    for (int round = 1; round <= 16; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child stays in this loop until it is killed, so it does not go on into the rest
            // of the test.
            for (int n = round;; ++n) store.writeBinary(kKey, "Block", value(n));
        }
        // Waits between 0 and 149999 microseconds, so that the kills hit different stages of a
        // write.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 150000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        auto block = store.readBinary(kKey, "Block");
        ASSERT_TRUE(block) << "round " << round;
        ASSERT_FALSE(block->empty());
        // Works back from length to number: 20300 bytes give n = 3, which must then be 'd'
        // throughout. A mixture of two writes fails in its length or its content.
        const int n = int(block->size() - 20000) / 100;
        EXPECT_EQ(*block, value(n)) << "round " << round << ": a broken value";
        // Counts the rounds in which a child's value was in place. Without one, the test would
        // have seen nothing but the starting value and proved nothing.
        written += n > 0;
        EXPECT_EQ(store.readString(kKey, "Other"), "kept");
    }
    EXPECT_GT(written, 0) << "no write ever finished before the kill";
    // The next write removes what the killed writers left.
    store.writeString(kKey, "Other", "still");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(store.keyFile(kKey).parent_path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"key.reg"});
}

}  // namespace
}  // namespace vz
