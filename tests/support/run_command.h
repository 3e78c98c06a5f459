// Runs a program of the build with arguments and extra environment, and returns
// its exit code with what it printed.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

namespace vz::test {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// With `whileRunning`, it is called with the child's pid once the child is started
// (to send it a signal, say); the result is then read when the child ends.
inline CommandResult runCommand(const std::filesystem::path& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& extraEnv, const TempFolder& scratch,
                                const std::function<void(pid_t)>& whileRunning = {}) {
    std::vector<std::string> argStorage{program.string()};
    argStorage.insert(argStorage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argStorage) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> envStorage(extraEnv);
    // The programs run here halftone on worker threads; LeakSanitizer's exit-time
    // scan of such a process now and then crashes its own tracer on a loaded
    // machine ("Tracer caught signal 11"), failing a run that did nothing wrong.
    // Their memory errors are still caught; the leak checks run in the suites that
    // drive the same code in-process. The first setting of a name is the one taken.
    envStorage.emplace_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=0");
    for (char** e = environ; *e != nullptr; ++e) envStorage.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStorage) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::filesystem::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    CommandResult result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        if (whileRunning) whileRunning(pid);
        int status = 0;
        waitpid(pid, &status, 0);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    std::vector<uint8_t> out = readFileBytes(outFile), err = readFileBytes(errFile);
    result.out.assign(out.begin(), out.end());
    result.err.assign(err.begin(), err.end());
    return result;
}

}  // namespace vz::test
