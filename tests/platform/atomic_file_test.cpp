/*
 * Checks that writing a file atomically replaces it as a whole while keeping its mode and
 * following symbolic links, and that temporary files of dead writers are cleared away. Temporary
 * names have the form target, writer's process id, six characters, so the tests make leftovers by
 * hand with ids of ended and of running processes. The lookup table cache relies on the same
 * naming: its flush removes tables and stale temporaries but spares those of live writers. The
 * last test kills real writer processes at random moments and looks for a broken table.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "platform/cache_files.h"
#include "support/temp_folder.h"

namespace vz {
namespace {

void write(const std::filesystem::path& file, std::string_view text, unsigned mode = 0644) {
    writeFileAtomically(file, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), mode);
}

// The mask drops the file type bits and keeps the permission bits with setuid, setgid and sticky.
unsigned modeOf(const std::filesystem::path& file) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    return st.st_mode & 07777;
}

// The id of a process that has ended (and that nothing has taken again yet).
long endedProcess() {
    // The child leaves by _exit, which skips the exit handlers and stream flushes inherited from
    // the test program. Waiting for it matters: until it is reaped, its id still belongs to a
    // zombie and would look alive.
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// The umask belongs to the whole process, so it must be put back on leaving the scope, or later
// tests would create files with the wrong mode.
struct UmaskScope {
    mode_t saved;
    explicit UmaskScope(mode_t mask) : saved(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved); }
};

TEST(AtomicFile, NewFilesHonourTheUmaskAndRewritesKeepTheOldMode) {
    test::TempFolder dir;
    UmaskScope mask(027);
    write(dir / "new", "a");
    // 0644 without the bits of 027 leaves 0640.
    EXPECT_EQ(modeOf(dir / "new"), 0640u);
    write(dir / "private", "a", 0600);
    EXPECT_EQ(modeOf(dir / "private"), 0600u);
    // A mode the user chose survives rewrites, whatever the caller's default.
    ::chmod((dir / "new").c_str(), 0604);
    write(dir / "new", "b");
    // The umask must not be applied again on a rewrite: 0604 without 027 would become 0600.
    EXPECT_EQ(modeOf(dir / "new"), 0604u);
    write(dir / "private", "b", 0644);
    EXPECT_EQ(modeOf(dir / "private"), 0600u);
    EXPECT_EQ(test::readFileBytes(dir / "new"), (std::vector<uint8_t>{'b'}));
}

TEST(AtomicFile, ASymbolicLinkStaysOneAndItsTargetIsRewritten) {
    test::TempFolder dir;
    std::filesystem::create_directories(dir / "shared");
    write(dir / "shared" / "profile.icc", "old");
    // A relative target counts from the folder of the link, not from the working directory. The
    // chain thus mixes an absolute link with a relative one.
    std::filesystem::create_symlink("shared/profile.icc", dir / "link.icc");
    std::filesystem::create_symlink(dir / "link.icc", dir / "chain.icc");
    write(dir / "chain.icc", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.icc"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.icc"));
    EXPECT_EQ(test::readFileBytes(dir / "shared" / "profile.icc"), (std::vector<uint8_t>{'n', 'e', 'w'}));
    // A link to a file not yet there makes the file.
    std::filesystem::create_symlink("shared/later.icc", dir / "dangling.icc");
    write(dir / "dangling.icc", "x");
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "shared" / "later.icc"));
    // Links in a loop are refused.
    std::filesystem::create_symlink("loop2", dir / "loop1");
    std::filesystem::create_symlink("loop1", dir / "loop2");
    EXPECT_THROW(write(dir / "loop1", "x"), FileError);
}

TEST(AtomicFile, LeftoversOfWritersThatDiedGoWithTheNextWrite) {
    test::TempFolder dir;
    const std::string dead = "key.reg." + std::to_string(endedProcess()) + ".Ab12Cd";
    // The parent process stays alive while the test runs, so its id stands for another writer
    // still at work.
    const std::string running = "key.reg." + std::to_string(::getppid()) + ".Ab12Cd";
    // The last two names are near misses: one has no process id or six-character ending, the other
    // belongs to a different target.
    for (const std::string& name : {dead, running, std::string("key.reg.other"), std::string("other.1.Ab12Cd")})
        test::writeFileBytes(dir / name, {1});
    write(dir / "key.reg", "v");
    EXPECT_FALSE(std::filesystem::exists(dir / dead));
    for (const char* kept : {"key.reg", "key.reg.other", "other.1.Ab12Cd"}) EXPECT_TRUE(std::filesystem::exists(dir / kept)) << kept;
    EXPECT_TRUE(std::filesystem::exists(dir / running));  // its writer may still rename it

    EXPECT_EQ(temporaryFileWriter("key.reg.42.abcdef", "key.reg"), 42);
    // Refused in turn: an ending of five characters instead of six, an id that isn't a number, and
    // a name that merely begins like the target's.
    EXPECT_FALSE(temporaryFileWriter("key.reg.42.abcde", "key.reg"));
    EXPECT_FALSE(temporaryFileWriter("key.reg.x.abcdef", "key.reg"));
    EXPECT_FALSE(temporaryFileWriter("key.regg.42.abcdef", "key.reg"));
}

TEST(CacheFiles, FlushRemovesTablesAndTheLeftoversOfDeadWriters) {
    test::TempFolder dir;
    const std::string table = lookupTableCacheName(0x12AB);
    const std::string deadWrite = table + "." + std::to_string(endedProcess()) + ".Ab12Cd";
    const std::string liveWrite = table + "." + std::to_string(::getpid()) + ".Ab12Cd";
    // This form carries no process id, so no writer can be looked up; the flush removes it as a
    // leftover.
    const std::string olderStyle = table + ".Zx81Qw";
    for (const std::string& name : {table, deadWrite, liveWrite, olderStyle, std::string("~KW#notes.txt")})
        test::writeFileBytes(dir / name, {1});
    EXPECT_EQ(flushLookupTableCache(dir.path()), 1);  // the leftovers are not tables
    EXPECT_FALSE(std::filesystem::exists(dir / table));
    EXPECT_FALSE(std::filesystem::exists(dir / deadWrite));
    EXPECT_FALSE(std::filesystem::exists(dir / olderStyle));
    EXPECT_TRUE(std::filesystem::exists(dir / liveWrite));
    EXPECT_TRUE(std::filesystem::exists(dir / "~KW#notes.txt"));
}

TEST(CacheFiles, KillingATableWriterLeavesAWholeTableAndFlushCleansUp) {
    test::TempFolder dir;
    const std::filesystem::path table = dir / lookupTableCacheName(7);
    // Tables of one byte repeated, their size telling which write made them.
    auto bytes = [](int n) { return std::vector<uint8_t>(std::size_t(100000 + n * 10), uint8_t(n)); };
    // Makes sure a whole table exists even if the first child is killed before it finishes a
    // write.
    writeFileAtomically(table, bytes(0), 0600);
    std::mt19937 random(3);
    for (int round = 1; round <= 12; ++round) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Loops until killed. n runs from 1 to 250 and round again, so it always fits in one
            // byte.
            for (int n = round;; n = n % 250 + 1) writeFileAtomically(table, bytes(n), 0600);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 100000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::vector<uint8_t> now = test::readFileBytes(table);
        ASSERT_GE(now.size(), 100000u);
        // The size gives back n, for example (100070 - 100000) / 10 = 7, and the table must equal
        // that write exactly.
        EXPECT_EQ(now, bytes(int(now.size() - 100000) / 10)) << "round " << round << ": a broken table";
    }
    EXPECT_EQ(flushLookupTableCache(dir.path()), 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the killed writers' files went too
}

}  // namespace
}  // namespace vz
