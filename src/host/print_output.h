// Where a print stream goes when it is a file: written beside the target under a
// temporary name and renamed over it only when the job succeeded, so a failed or
// interrupted print never destroys an earlier good file. A device or FIFO is
// written directly (it cannot be renamed over), "-" is standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace riphost {

// True when `file` starts as a print stream: the printer's job escape, after an
// optional reset.
bool looksLikePrintStream(const std::string& file);

// The output file named by the settings (perhaps by a block loaded from someone
// else) is written only over nothing, an empty file or an earlier print stream:
// throws HostError naming the file for anything else (another kind of file, a
// device, a pipe, a folder), which --out or --force must ask for by name.
void checkSettingsOutput(const std::string& target);

class PrintOutput {
public:
    // Checks that the file can be written where it is meant to go (its folder
    // exists and takes new files; a folder or a terminal is refused) without
    // creating anything yet. Throws HostError with the reason.
    explicit PrintOutput(const std::string& target);
    // Removes a temporary file nobody committed or kept.
    ~PrintOutput();
    PrintOutput(const PrintOutput&) = delete;
    PrintOutput& operator=(const PrintOutput&) = delete;

    // Creates the temporary file (when one is used) and returns the path the
    // driver is to write to.
    std::string open();
    // The name the person gave (standard output for "-").
    std::string name() const;
    // Bytes written so far, when the output is a regular file.
    std::optional<int64_t> size() const;
    // True when the file system of the output has (almost) no room left.
    bool diskFull() const;
    // The finished stream takes the target's name.
    void commit();
    // The stream of a failed job is kept as target + ".partial"; returns that name
    // (empty when the output was not a temporary file).
    std::string keepPartial();
    // The stream of a failed job goes away; an earlier target file stays.
    void discard();

private:
    std::filesystem::path target_;     // the regular file to end up with
    std::string direct_;               // written directly: a device, FIFO or standard output
    std::filesystem::path temporary_;  // beside the target while the job runs
    bool standardOutput_ = false;
};

}  // namespace riphost
