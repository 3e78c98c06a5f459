// The jobs the plug-in prints itself from bitmaps in memory, through the same
// calls a host makes: prepare, open the output, header, the pages of rows,
// footer, close and finalize. A failure asks the person whether to go on.
#pragma once

#include <cstdint>
#include <string_view>

#include "plugin/print_job.h"

struct VzBitmap;

namespace vz {

class BitmapJob {
public:
    explicit BitmapJob(PrintJob& job) : job_(job), services_(job.services()) {}

    // Prints a 32-bit copy of `bitmap` (channels by byte position) at the
    // resolution `pointX` x `pointY` pixels per inch, with the gamut mapping as
    // `mapping` says. True when the job ended after a failure the person answered
    // with Abort.
    bool ripBitmap(const VzBitmap& bitmap, int32_t inputMode, int32_t pointX, int32_t pointY, double gamma,
                   JobGamutMapping mapping, std::string_view jobName, std::string_view documentName);
    // The two-bitmap job of ink amounts: K, C, M in the first bitmap's bytes, Y and
    // the two extra inks in the second's.
    bool ripInkBitmaps(const VzBitmap& first, const VzBitmap& second, int32_t pointX, int32_t pointY,
                       std::string_view jobName, std::string_view documentName);

private:
    bool askContinue();
    template <typename ColourRow>
    bool run(int32_t width, int32_t height, int32_t pointX, int32_t pointY, int32_t inputMode,
             JobGamutMapping mapping, std::string_view jobName, std::string_view documentName,
             ColourRow&& colourRow);

    PrintJob& job_;
    const PrintJobServices& services_;
};

}  // namespace vz
