// The private scheduler of scripts/test.sh has one raw queue whose device is one
// file, shared by every test process. A test that prints to it holds the queue for
// the whole job, so that jobs of tests running in parallel never replace each
// other's output.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace vz::test {

class CupsQueueLock {
public:
    explicit CupsQueueLock(const std::filesystem::path& queueOutput)
        : fd_(::open((queueOutput.string() + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~CupsQueueLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    CupsQueueLock(const CupsQueueLock&) = delete;
    CupsQueueLock& operator=(const CupsQueueLock&) = delete;

private:
    int fd_;
};

// The queue's backend renames a finished job into place: the file's bytes once it
// is there (empty after 10 s without it).
inline std::vector<uint8_t> awaitQueueOutput(const std::filesystem::path& queueOutput) {
    for (int i = 0; i < 100 && !std::filesystem::exists(queueOutput); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return readFileBytes(queueOutput);
}

}  // namespace vz::test
