// rastertovezezu: the CUPS filter of the Vezezu DO-540. It reads CUPS raster (RGB
// or grey, 8 or 16 bits, any page size) and prints it through the driver library,
// which it loads and drives like riphost does, writing the device stream to
// standard output.
//
//   rastertovezezu job-id user title copies options [file]
//
// CUPS runs it as an unprivileged user whose home is not its own: the driver's
// settings and cache go to a folder in the CUPS cache folder instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cups/job_settings.h"
#include "cups/output_pipe.h"
#include "cups/raster_job.h"
#include "host/driver_library.h"
#include "host/host_session.h"
#include "platform/folders.h"

namespace {

volatile std::sig_atomic_t cancelled = 0;
void onCancel(int) { cancelled = 1; }

bool makePrivateFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Under CUPS ($CUPS_CACHEDIR is set) the driver keeps its settings and caches in
// <cache>/vezezu-do, else in the spool's temporary folder; run by hand, in the
// user's own folders.
void useCupsFolders() {
    const char* cache = std::getenv("CUPS_CACHEDIR");
    if (cache == nullptr || *cache == 0) return;
    std::filesystem::path base = std::filesystem::path(cache) / "vezezu-do";
    if (!makePrivateFolder(base)) {
        const char* tmp = std::getenv("TMPDIR");
        base = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / ("vezezu-do-" + std::to_string(::getuid()));
        if (!makePrivateFolder(base)) {
            std::fprintf(stderr, "WARNING: no folder for the driver's settings (%s); its cache is lost\n", base.c_str());
        }
        std::fprintf(stderr, "DEBUG: %s/vezezu-do cannot be written; using %s\n", cache, base.c_str());
    }
    ::setenv("HOME", base.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (base / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 7) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argc > 0 ? argv[0] : "rastertovezezu");
        return vzcups::kFilterFailed;
    }
    struct sigaction action {};
    action.sa_handler = onCancel;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int input = 0;
    if (argc == 7) {
        input = ::open(argv[6], O_RDONLY | O_CLOEXEC);
        if (input < 0) {
            std::fprintf(stderr, "ERROR: cannot open %s\n", argv[6]);
            return vzcups::kFilterFailed;
        }
    }

    useCupsFolders();
    // A filter never shows windows: questions take their safe answer.
    ::setenv("VEZEZU_DO_HEADLESS", "1", 1);
    const vz::Folders folders = vz::Folders::fromSystem();
    int result = vzcups::kFilterFailed;
    try {
        const char* ppd = std::getenv("PPD");
        vzcups::JobSettings settings =
            vzcups::readJobSettings(vzcups::JobChoices(argv[5], ppd ? ppd : ""), folders.hostFolder / "Profiles");
        riphost::HostSession session(riphost::defaultDriverPath());
        vzcups::applyJobSettings(session, settings);
        vzcups::OutputPipe output;
        result = vzcups::printRaster(input, {session, settings, argv[3], output, cancelled});
        if (int error = output.finish(); error != 0 && result == vzcups::kFilterOk) {
            std::fprintf(stderr, "ERROR: the device stream could not be written: %s\n", std::strerror(error));
            result = vzcups::kFilterFailed;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        result = vzcups::kFilterFailed;
    }
    if (input > 0) ::close(input);
    return result;
}
