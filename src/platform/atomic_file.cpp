#include "platform/atomic_file.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

namespace {

std::string reason(const std::filesystem::path& file, const char* what, int error) {
    return std::string(what) + " " + file.string() + ": " + std::strerror(error);
}

// The file a path finally names, following symbolic links (also dangling ones,
// so a link to a file not yet written is written through too).
std::filesystem::path resolveLinks(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
        std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) return path;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    throw FileError("too many levels of symbolic links at " + path.string());
}

bool processAlive(long pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

// Removes the temporary files of `target` whose writer no longer runs.
void removeLeftovers(const std::filesystem::path& target) {
    std::error_code ec;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const std::string name = target.filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string other = entry.path().filename().string();
        std::optional<long> writer = temporaryFileWriter(other, name);
        if (writer && *writer != long(::getpid()) && !processAlive(*writer)) std::filesystem::remove(entry.path(), ec);
    }
}

}  // namespace

std::optional<long> temporaryFileWriter(std::string_view name, std::string_view target) {
    // "<target>.<pid>.XXXXXX"
    if (name.size() < target.size() + 10 || name.substr(0, target.size()) != target || name[target.size()] != '.')
        return std::nullopt;
    std::string_view rest = name.substr(target.size() + 1);
    std::size_t dot = rest.find('.');
    if (dot == std::string_view::npos || rest.size() - dot - 1 != 6) return std::nullopt;
    long pid = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + dot, pid);
    if (ec != std::errc() || end != rest.data() + dot || pid <= 0) return std::nullopt;
    return pid;
}

void writeFileAtomically(const std::filesystem::path& requested, std::span<const uint8_t> bytes, unsigned mode) {
    if (requested.empty() || !requested.has_filename()) throw FileError("cannot write a file without a name");
    const std::filesystem::path target = resolveLinks(requested);
    removeLeftovers(target);

    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // open() with O_EXCL applies the umask to a new file's mode, as the system does.
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::minstd_rand random{std::random_device{}()};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target.string() + "." + std::to_string(::getpid()) + ".";
        for (int n = 0; n < 6; ++n) temporary += kLetters[random() % (sizeof kLetters - 1)];
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : mode_t(mode));
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) throw FileError(reason(target, "cannot create a temporary file beside", errno));
    auto fail = [&](const char* what) {
        int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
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
    if (exists) {
        // The replaced file keeps its group where the user may give it, and its permissions.
        if (old.st_gid != ::getegid() && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // not a member of that group: the file takes the user's own
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0) fail("cannot set the permissions of");
    }
    if (::fsync(fd) != 0) fail("cannot flush");
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw FileError(reason(target, "cannot close", error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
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
