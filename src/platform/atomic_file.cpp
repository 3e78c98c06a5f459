#include "platform/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

namespace {

std::string reason(const std::filesystem::path& file, const char* what, int error) {
    return std::string(what) + " " + file.string() + ": " + std::strerror(error);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes, unsigned mode) {
    std::string pattern = target.string() + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw FileError(reason(target, "cannot create a temporary file beside", errno));
    auto fail = [&](const char* what) {
        int error = errno;
        ::close(fd);
        ::unlink(pattern.c_str());
        throw FileError(reason(target, what, error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write");
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fchmod(fd, mode) != 0) fail("cannot set the permissions of");
    if (::fsync(fd) != 0) fail("cannot flush");
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(pattern.c_str());
        throw FileError(reason(target, "cannot close", error));
    }
    if (::rename(pattern.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(pattern.c_str());
        throw FileError(reason(target, "cannot replace", error));
    }
    // Make the rename itself durable; a failure here loses nothing already written.
    int dir = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace vz
