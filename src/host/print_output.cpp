/*
 * Decides at construction whether a stream goes straight to its destination or through a temporary
 * file, and settles that file's final name afterwards. The constructor fills either direct_ or
 * target_, and open creates temporary_ only for a target_. commit, keepPartial and discard act
 * only while temporary_ is set, so they do nothing for direct output or once the file is settled.
 * The order is construct, open, let the driver write, then commit or keep; the destructor discards
 * what is left.
 */
#include "host/print_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/driver_library.h"
#include "platform/folders.h"

namespace riphost {

namespace {

std::string systemText(int error) { return std::strerror(error); }

}  // namespace

bool looksLikePrintStream(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    std::string start(head, std::size_t(in.gcount()));
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x1b escape. The reset is two bytes long, so exactly those are dropped before the job escape
    // is compared.
    if (start.rfind("\x1b" "E", 0) == 0) start.erase(0, 2);
    return start.rfind("\x1b%-12345X", 0) == 0;
}

void checkSettingsOutput(const std::string& target) {
    if (target == "-") return;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(target, ec);  // through links
    if (!std::filesystem::exists(status)) return;
    const char* what = nullptr;
    if (std::filesystem::is_directory(status)) what = "a folder";
    else if (!std::filesystem::is_regular_file(status)) what = "a device or pipe, not a print file";
    else if (std::filesystem::file_size(target, ec) > 0 && !looksLikePrintStream(target)) what = "not a print stream";
    if (what != nullptr)
        throw HostError("the settings print to " + target + ", which exists and is " + what +
                        "; nothing was written (give --out " + target + " or --force to write it all the same)");
}

PrintOutput::PrintOutput(const std::string& target) {
    if (target == "-") {
        if (::isatty(1)) throw HostError("standard output is a terminal; redirect it or give --out FILE");
        standardOutput_ = true;
        // The driver is given a path to write to, so standard output has to be named as one.
        direct_ = "/dev/stdout";
        return;
    }
    std::error_code ec;
    // Made absolute so that a bare name such as "out.prn" has a parent folder, which the checks
    // below and the temporary file need.
    std::filesystem::path file = std::filesystem::absolute(target, ec);
    if (ec) throw HostError("cannot write " + target + ": " + ec.message());
    // A link is followed: the stream replaces the file it points to, not the link.
    const std::filesystem::file_status link = std::filesystem::symlink_status(file, ec);
    if (std::filesystem::is_symlink(link)) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(file, ec);
        if (!ec) file = resolved;
    }
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(status)) throw HostError("cannot write " + target + ": it is a folder");
    // Folders are not regular files either, so they must be refused before this test or they would
    // be taken as direct output.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        direct_ = file.string();  // a printer device or a FIFO takes the bytes as they come
        return;
    }
    const std::filesystem::path folder = file.parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        throw HostError("cannot write " + target + ": the folder " + folder.string() + " does not exist");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        // Saved at once, because the access call below may overwrite errno before the message is
        // built.
        const int error = errno;
        // A file that may be written in a folder that takes no new ones is written
        // in place, as before.
        if (std::filesystem::exists(status) && ::access(file.c_str(), W_OK) == 0) {
            direct_ = file.string();
            return;
        }
        throw HostError("cannot write " + target + ": " + folder.string() + ": " + systemText(error));
    }
    target_ = file;
}

PrintOutput::~PrintOutput() { discard(); }

std::string PrintOutput::open() {
    if (!direct_.empty()) return direct_;
    // Built piece by piece: gcc 12 sees a false overlap in "." + name in release builds.
    std::string hidden(1, '.');
    // "out.prn" becomes ".out.prn.riphost-XXXXXX" in the same folder, which keeps the later rename
    // within one directory. mkstemp overwrites the six X in place, so the pattern must be a
    // writable string.
    hidden += target_.filename().string();
    hidden += ".riphost-XXXXXX";
    std::string pattern = (target_.parent_path() / hidden).string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw HostError("cannot write " + target_.string() + ": " + systemText(errno));
    // The finished file gets the mode a new file or the earlier one would have.
    struct stat earlier {};
    // mkstemp creates the file readable and writable by its owner only, so the mode has to be set
    // explicitly.
    mode_t mode = 0;
    if (::stat(target_.c_str(), &earlier) == 0) {
        mode = earlier.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask
        // of 022 gives 0666 & ~022 = 0644.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    temporary_ = pattern;
    return temporary_.string();
}

// For a regular file this is the absolute path with a link resolved, not the text as typed.
std::string PrintOutput::name() const {
    if (standardOutput_) return "standard output";
    return direct_.empty() ? target_.string() : direct_;
}

std::optional<int64_t> PrintOutput::size() const {
    std::error_code ec;
    // Before open and after commit temporary_ is empty; a regular target has no direct_ either, so
    // the path is empty and the size unknown. The conditional yields a copy whose life the
    // reference extends.
    const std::filesystem::path& file = temporary_.empty() ? std::filesystem::path(direct_) : temporary_;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    auto bytes = std::filesystem::file_size(file, ec);
    if (ec) return std::nullopt;
    return int64_t(bytes);
}

bool PrintOutput::diskFull() const {
    const std::filesystem::path folder =
        !target_.empty() ? target_.parent_path() : std::filesystem::path(direct_).parent_path();
    std::optional<uint64_t> space = vz::freeSpace(folder);
    // Less than 1 MiB (1 << 20 = 1048576 bytes) counts as full; when the free space is unknown the
    // answer is false.
    return space && *space < (uint64_t(1) << 20);
}

void PrintOutput::commit() {
    if (temporary_.empty()) return;
    std::error_code ec;
    std::filesystem::rename(temporary_, target_, ec);
    // temporary_ stays set when the rename fails, so the destructor still removes the file.
    if (ec) throw HostError("cannot name the print file " + target_.string() + ": " + ec.message());
    temporary_.clear();
}

std::string PrintOutput::keepPartial() {
    if (temporary_.empty()) return {};
    std::filesystem::path partial = target_;
    // "out.prn" is kept as "out.prn.partial", replacing an earlier partial file of that name.
    partial += ".partial";
    std::error_code ec;
    std::filesystem::rename(temporary_, partial, ec);
    if (ec) {
        discard();
        return {};
    }
    temporary_.clear();
    return partial.string();
}

void PrintOutput::discard() {
    if (temporary_.empty()) return;
    // A failed removal is ignored: the destructor comes through here and must not throw.
    std::error_code ec;
    std::filesystem::remove(temporary_, ec);
    temporary_.clear();
}

}  // namespace riphost
