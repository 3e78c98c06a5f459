// The driver writes its stream to a file name; the filter's output is standard
// output, which may be a pipe, a socket or a file that several pages append to.
// OutputPipe gives the driver a pipe to open by name and copies what arrives to
// standard output on a thread of its own, so every page lands after the last.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace vzcups {

class OutputPipe {
public:
    // Throws std::system_error when no pipe can be made.
    explicit OutputPipe(int target = 1);
    ~OutputPipe();
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    // The name the driver opens for writing ("/dev/fd/N").
    std::string path() const;
    // The errno of the first failed write to the target so far, or 0.
    int error() const { return error_.load(); }
    // Closes the pipe and waits until everything is copied. Returns 0, or the errno
    // of the first failed write to the target (what followed was read and dropped,
    // so the driver never blocks).
    int finish();

private:
    void copy();
    int target_;
    int read_ = -1, write_ = -1;
    std::atomic<int> error_{0};
    std::thread copier_;
};

}  // namespace vzcups
