/*
 * Runs real programs through runProgram and SystemShell and judges the result by exit codes and by
 * files the child leaves behind. runProgram hands back the exit code, or nullopt when nothing
 * could be started.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/temp_folder.h"

namespace vz {
namespace {

TEST(Shell, ArgumentsReachTheProgramAsWordsWithoutAShell) {
    test::TempFolder folder;
    // A shell would split this at blanks and the semicolon; passed as one word it stays one file
    // name.
    const std::string odd = (folder / "a b; touch pwned $(x) 'q'").string();
    ASSERT_EQ(runProgram("touch", {odd}), 0);
    EXPECT_TRUE(std::filesystem::exists(odd));
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    EXPECT_EQ(runProgram("false", {}), 1);
}

TEST(Shell, AProgramThatDoesNotExistCannotBeStarted) {
    EXPECT_EQ(runProgram("/nonexistent/program", {}), std::nullopt);
    SystemShell shell;
    EXPECT_FALSE(shell.startProgram("/nonexistent/program", {"x"}));
    EXPECT_FALSE(shell.startProgram("", {}));
    EXPECT_FALSE(shell.openDocument(""));
}

TEST(Shell, StartedProgramsRunWithoutBeingWaitedFor) {
    test::TempFolder folder;
    const auto made = folder / "made by child";
    SystemShell shell;
    ASSERT_TRUE(shell.startProgram("touch", {made.string()}));
    // Polls for up to 200 x 10 ms, since startProgram may return before the file exists.
    for (int i = 0; i < 200 && !std::filesystem::exists(made); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(made));
}

}  // namespace
}  // namespace vz
