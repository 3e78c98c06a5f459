/*
 * Prints bitmaps held in memory by driving a PrintJob from prepare to finalize. Both public
 * methods check their bitmaps and then pass run() a callback that colours one source row. run()
 * scales the bitmap to the printer's resolution, calls that callback whenever a new source row is
 * due and prints the output rows made from it. A failing step asks whether to go on, and closing
 * and finalizing follow however the steps ended.
 */
#include "plugin/bitmap_job.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "colour/colour_engine.h"
#include "platform/bitmap.h"
#include "platform/error.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

// True means stop: every answer but Retry ends the job. Where the interaction gives the safe
// answer that is Abort, so an unattended job ends at its first failure instead of looping in the
// retries of run().
bool BitmapJob::askContinue() {
    return services_.ui.messageBox("There was a problem with the current print job.\rDo you wish to continue?", "",
                                   MessageButtons::AbortRetry, MessageIcon::Warning) != MessageAnswer::Retry;
}

template <typename ColourRow>
bool BitmapJob::run(int32_t width, int32_t height, int32_t pointX, int32_t pointY, int32_t inputMode,
                    JobGamutMapping mapping, std::string_view jobName, std::string_view documentName,
                    ColourRow&& colourRow) {
    JobStatus& s = services_.status;
    // Keeps the printed size: 3000 pixels at 300 per inch are 10 inches, so at a resolution of
    // 1440 they become 14400. The product is formed in 64 bits because it can exceed 32. The
    // callers have already turned away a zero pointX or pointY.
    const int32_t printWidth = int32_t(int64_t(width) * s.resolutionX() / pointX);
    const int32_t printHeight = int32_t(int64_t(height) * s.resolutionY() / pointY);
    bool failed = false;
    auto steps = [&] {
        // Here and in the row loop, Retry carries on with the next step without repeating the
        // failed one. Opening the printer and starting the document are repeated until they
        // succeed or the person gives up.
        if (job_.prepare(width, height, printWidth, printHeight, inputMode, jobName, mapping) && askContinue()) return true;
        while (job_.openPrinter() != 0)
            if (askContinue()) return true;
        while (job_.startDoc(documentName))
            if (askContinue()) return true;
        for (int32_t page = 1; page <= s.pageTotal(); ++page) {
            job_.startPage(page);
            int32_t lastSource = -1;
            // A status of 1 ends the rows of this page, yet endPage and endDoc still run, unlike
            // after an Abort, which leaves steps() at once.
            for (int32_t r = 0; r < printHeight && job_.status() != 1; ++r) {
                // Spreads the source rows so that the first and last output rows meet the first
                // and last source rows: 3 source rows over 5 output rows give 0, 0, 1, 1, 2. A
                // single output row takes source row 0, which also avoids dividing by zero.
                int32_t source = printHeight > 1 ? int32_t(int64_t(r) * (height - 1) / (printHeight - 1)) : 0;
                // When enlarging, a source row serves several output rows but is coloured once.
                if (source != lastSource) {
                    colourRow(source);
                    lastSource = source;
                }
                if (job_.printRow(nullptr, nullptr, nullptr, nullptr, 0, r) && askContinue()) return true;
            }
            job_.endPage();
        }
        job_.endDoc();
        return false;
    };
    try {
        failed = steps();
    } catch (...) {
        // An exception becomes a recorded failure, so the two closing calls below still run and
        // the caller gets true.
        job_.recordFailure(currentErrorReason());
        failed = true;
    }
    job_.closePrinter();
    job_.finalize();
    return failed;
}

bool BitmapJob::ripBitmap(const VzBitmap& bitmap, int32_t inputMode, int32_t pointX, int32_t pointY, double gamma,
                          JobGamutMapping mapping, std::string_view jobName, std::string_view documentName) {
    // The status has to be refreshed before run() reads the resolutions and the page total from
    // it.
    services_.status.refresh(services_.state, services_.clock.tickCount());
    if (pointX == 0 || pointY == 0) return false;
    checkBitmap(bitmap);
    // One bitmap has one byte per channel; exact inks need six per pixel, so such a
    // job ends with an error before it prints.
    if (inputMode == VZ_INPUT_DIRECT_INKS) {
        job_.recordFailure("a bitmap cannot carry exact ink amounts (six bytes a pixel)");
        return true;
    }
    // The host's bitmap stays the host's: the job prints a 32-bit copy, its four
    // channels taken by byte position.
    Bitmap copy(bitmap.width, bitmap.height, 32);
    // Channels the source lacks are filled with 0, so a 24-bit bitmap gets a fourth channel of
    // zeros.
    const int step = bitmap.bitsPerPixel / 8;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* in = bitmap.pixels + std::ptrdiff_t(y) * bitmap.stride;
        uint8_t* out = copy.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x)
            for (int k = 0; k < 4; ++k) out[4 * x + k] = k < step ? in[x * step + k] : 0;
    }
    // The row is split into four planes of w bytes, one after the other: with w = 2, channel 2 of
    // pixel 1 moves from byte 6 of the line to byte 5 here.
    std::vector<uint8_t> channels(std::size_t(std::max(bitmap.width, 0)) * 4);
    const std::size_t w = std::size_t(std::max(bitmap.width, 0));
    services_.engine.LoadProfile(services_.state.profileName(), false, gamma);
    return run(bitmap.width, bitmap.height, pointX, pointY, inputMode, mapping, jobName, documentName,
               [&](int32_t source) {
                   const uint8_t* line = copy.row(source);
                   for (std::size_t x = 0; x < w; ++x)
                       for (std::size_t k = 0; k < 4; ++k) channels[k * w + x] = line[4 * x + k];
                   job_.printRow(&channels[0], &channels[w], &channels[2 * w], &channels[3 * w], bitmap.width, -1);
               });
}

bool BitmapJob::ripInkBitmaps(const VzBitmap& first, const VzBitmap& second, int32_t pointX, int32_t pointY,
                              std::string_view jobName, std::string_view documentName) {
    services_.status.refresh(services_.state, services_.clock.tickCount());
    if (pointX == 0 || pointY == 0) return false;
    checkBitmap(first);
    checkBitmap(second);
    // Each pixel carries three inks in each bitmap, hence 24 bits, and one row number and width
    // serve both. This throws before run() is entered, so the exception reaches the caller and no
    // printer has been opened.
    if (first.width != second.width || first.height != second.height || first.bitsPerPixel != 24 ||
        second.bitsPerPixel != 24)
        throw std::invalid_argument("the two ink bitmaps must be 24-bit and of one size");
    return run(first.width, first.height, pointX, pointY, VZ_INPUT_CMYK, JobGamutMapping::FromSettings, jobName,
               documentName, [&](int32_t source) {
                   // Rows are read straight from the host's memory without a copy, so both bitmaps
                   // must stay valid and unchanged until the job returns.
                   job_.printInkRow(first.pixels + std::ptrdiff_t(source) * first.stride,
                                    second.pixels + std::ptrdiff_t(source) * second.stride, first.width);
               });
}

}  // namespace vz
