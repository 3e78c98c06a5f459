// The desktop's shell as the system uses it: open a file or web page with the
// program the desktop associates with it, and start a program with arguments.
// Programs are started from an argument vector, never through a command line
// that a shell would interpret, so names with blanks or quotes stay one word.
#pragma once

#include <optional>
#include <string>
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
};

// xdg-open and posix_spawn. Started programs are reaped in the background so
// no zombie stays behind in the host.
class SystemShell final : public Shell {
public:
    bool openDocument(const std::string& target) override;
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override;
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

    bool openDocument(const std::string& target) override {
        requests.push_back({"open", {target}});
        return openSucceeds;
    }
    bool startProgram(const std::string& program, const std::vector<std::string>& arguments) override {
        requests.push_back({program, arguments});
        return startSucceeds;
    }
};

}  // namespace vz
