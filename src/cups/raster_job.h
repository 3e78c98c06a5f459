// The pages of a CUPS raster stream printed through the driver's job calls: one
// driver job per page (each page carries its own size and resolution), the rows fed
// band by band exactly as CUPS rasterised them, progress and errors reported to CUPS
// on standard error, and a cancel ending the page with the stream's footer.
#pragma once

#include <csignal>
#include <string>

#include "cups/job_settings.h"
#include "cups/output_pipe.h"

namespace vzcups {

struct RasterJob {
    riphost::HostSession& session;
    const JobSettings& settings;
    std::string title;
    const OutputPipe& output;  // where the driver writes
    const volatile std::sig_atomic_t& cancelled;
};

// Exit codes of the filter.
inline constexpr int kFilterOk = 0;
inline constexpr int kFilterFailed = 1;

// Reads the raster from `fd` until it ends; returns an exit code. Every failure has
// had its ERROR line.
int printRaster(int fd, const RasterJob& job);

}  // namespace vzcups
