// Starting programs with posix_spawn from an argument vector.
#include "platform/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace vz {

namespace {

// posix_spawnp with argv[0] = program; the child's id, or -1.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty()) return -1;
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int result = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    return result == 0 ? pid : -1;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

}  // namespace

bool SystemShell::startProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t pid = spawn(program, arguments);
    if (pid < 0) return false;
    // The desktop programs run as long as the person likes; wait for them on
    // the side so the host keeps no zombie.
    std::thread([pid] { waitFor(pid); }).detach();
    return true;
}

bool SystemShell::openDocument(const std::string& target) {
    if (target.empty()) return false;
    return startProgram("xdg-open", {target});
}

std::optional<int> runProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const pid_t pid = spawn(program, arguments);
    if (pid < 0) return std::nullopt;
    const int status = waitFor(pid);
    if (status < 0 || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace vz
