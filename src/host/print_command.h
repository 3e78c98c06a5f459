// riphost print: a picture streamed row by row through the driver's job calls,
// with the settings of this print, a progress bar, cut contours after the rows,
// and Ctrl-C ending the job cleanly (the stream still gets its footer).
#pragma once

#include <cstdint>
#include <string>

#include "host/host_session.h"
#include "host/print_options.h"

namespace riphost {

// Exit codes.
inline constexpr int kPrintOk = 0;
inline constexpr int kPrintFailed = 1;
inline constexpr int kPrintAborted = 130;  // also 128 + the signal: 130 Ctrl-C, 143 SIGTERM

int runPrint(HostSession& session, const PrintOptions& options);

// A print queue by name or position (-1 the default) as the driver's printer index.
int32_t queueIndex(const std::string& queue);

}  // namespace riphost
