/*
 * Copies whatever is written to a named pipe to the target descriptor on a background thread. The
 * object keeps its own write end open, so the copier sees no end of file between pages; finish
 * closes it and then joins.
 */
#include "cups/output_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace vzcups {

OutputPipe::OutputPipe(int target) : target_(target) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "cannot make a pipe");
    read_ = fds[0];
    write_ = fds[1];
    copier_ = std::thread([this] { copy(); });
}

OutputPipe::~OutputPipe() { finish(); }

std::string OutputPipe::path() const { return "/dev/fd/" + std::to_string(write_); }

int OutputPipe::finish() {
    // The write end must be closed before the join, or the copier would wait in read for ever. The
    // descriptor checks make a second call harmless, as when the destructor follows an explicit
    // finish.
    if (write_ >= 0) {
        ::close(write_);
        write_ = -1;
    }
    if (copier_.joinable()) copier_.join();
    if (read_ >= 0) {
        ::close(read_);
        read_ = -1;
    }
    return error_.load();
}

void OutputPipe::copy() {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t n = ::read(read_, buffer.data(), buffer.size());
        if (n == 0) return;
        if (n < 0) {
            if (errno == EINTR) continue;
            error_.store(errno);
            return;
        }
        // A write may take only part of the buffer, so the loop goes on from where it stopped.
        // After an error the loop is skipped, but the reading continues.
        for (ssize_t done = 0; done < n && error_.load() == 0;) {
            ssize_t w = ::write(target_, buffer.data() + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                error_.store(w < 0 ? errno : EIO);
                break;
            }
            done += w;
        }
    }
}

}  // namespace vzcups
