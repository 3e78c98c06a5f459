// The desktop's shell as the system uses it: open a file or web page with the
// program the desktop associates with it, and start a program with arguments.
// Programs are started from an argument vector, never through a command line
// that a shell would interpret, so names with blanks or quotes stay one word.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

class Shell {
public:
    virtual ~Shell() = default;
    // A file path or an address ("http://...") opened with the desktop's program.
    // False when that program could not be started.
    virtual bool openDocument(const std::string& target) = 0;
    // Starts `program` (looked up on PATH when it holds no '/') with `arguments`
    // and does not wait for it. False when it could not be started.
    virtual bool startProgram(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Runs `program` with `arguments` and waits for it, handing each line it
    // writes (standard output and error) to `onLine` as it comes, and an empty line about
    // every tenth of a second while nothing comes, so that a window can keep
    // itself painted. Its exit status; nullopt when it could not be started or
    // did not exit normally.
    virtual std::optional<int> runWithProgress(const std::string& program, const std::vector<std::string>& arguments,
                                               const std::function<void(std::string_view line)>& onLine) = 0;
};

// xdg-open and posix_spawn. Started programs are reaped in the background so
// no zombie stays behind in the host.
class SystemShell final : public Shell {
public:
    bool openDocument(const std::string& target) override;
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override;
    std::optional<int> runWithProgress(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::function<void(std::string_view line)>& onLine) override;
};

// Runs `program` with `arguments` and waits: its exit status, nullopt when it
// could not be started or did not exit normally.
std::optional<int> runProgram(const std::string& program, const std::vector<std::string>& arguments);

// Keeps what was asked of it; every request succeeds unless told otherwise.
class RecordingShell final : public Shell {
public:
    struct Request {
        std::string program;  // "open" for openDocument
        std::vector<std::string> arguments;
        bool operator==(const Request&) const = default;
    };
    std::vector<Request> requests;
    bool openSucceeds = true;
    bool startSucceeds = true;
    // What runWithProgress hands on and answers.
    std::vector<std::string> progressLines;
    std::optional<int> runStatus = 0;

    bool openDocument(const std::string& target) override {
        requests.push_back({"open", {target}});
        return openSucceeds;
    }
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override {
        requests.push_back({program, arguments});
        return startSucceeds;
    }
    std::optional<int> runWithProgress(const std::string& program, const std::vector<std::string>& arguments,
                                       const std::function<void(std::string_view line)>& onLine) override {
        requests.push_back({program, arguments});
        for (const std::string& line : progressLines) onLine(line);
        return runStatus;
    }
};

}  // namespace vz
