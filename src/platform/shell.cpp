// Starting programs with posix_spawn from an argument vector.
#include "platform/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

// Passed to posix_spawnp so that programs inherit the host's environment.
extern char** environ;

namespace vz {

namespace {

// posix_spawnp with argv[0] = program; the child's id, or -1. With `actions`
// the child's descriptors are arranged by them.
pid_t spawn(const std::string& program, const std::vector<std::string>& arguments,
            const posix_spawn_file_actions_t* actions = nullptr) {
    if (program.empty()) return -1;
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers are taken only once words is complete, since a growing vector would move its
    // strings and leave argv dangling. The argument vector must end with a null pointer.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int result = ::posix_spawnp(&pid, program.c_str(), actions, nullptr, argv.data(), environ);
    // posix_spawnp returns its error number directly, so the result is tested and not errno.
    return result == 0 ? pid : -1;
}

// Returns the raw wait status, to be taken apart with WIFEXITED and WEXITSTATUS, or -1 when
// waiting failed. A signal that interrupts the wait just starts it again.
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
    // A program ended by a signal has no exit status and gives nullopt, just like a failed wait.
    if (status < 0 || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

std::optional<int> SystemShell::runWithProgress(const std::string& program, const std::vector<std::string>& arguments,
                                                const std::function<void(std::string_view line)>& onLine) {
    int pipeEnds[2];
    // Close-on-exec keeps the original pipe ends out of the child, which gets just the copies made
    // by dup2 as its output and error. The parent must close its own write end after the spawn,
    // otherwise read would never report the end.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    const pid_t pid = spawn(program, arguments, &actions);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (pid < 0) {
        ::close(pipeEnds[0]);
        return std::nullopt;
    }
    std::string pending;
    char buffer[4096];
    for (;;) {
        pollfd watch{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&watch, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        // A timeout after 100 ms and an interrupted poll both count as a quiet moment and give the
        // caller an empty line.
        if (ready <= 0) {
            onLine({});
            continue;
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the program closed its end: it has ended
        pending.append(buffer, std::size_t(got));
        // A read may end in the middle of a line. If "ab\ncd" arrives, "ab" is handed on and "cd"
        // waits for more. The view points into pending, which is erased right after the call, so
        // onLine must copy what it wants to keep.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            onLine(std::string_view(pending).substr(0, end));
    }
    // The last line may come without a newline.
    if (!pending.empty()) onLine(pending);
    ::close(pipeEnds[0]);
    // The child is reaped on this path even when the loop stopped because poll or read failed.
    const int status = waitFor(pid);
    if (status < 0 || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace vz
