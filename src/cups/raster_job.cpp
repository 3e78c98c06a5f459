/*
 * Reads a CUPS raster page by page and prints each page as a driver job of its own. printRaster
 * checks the driver's calls, points its output at the pipe and loops over the page headers;
 * printPage validates a header, applies the page settings and feeds the rows through RowChannels
 * in bands. Once the driver has opened its output, the document is ended and closed on every path,
 * so a cancelled page still gets its footer. The session, the settings, the output pipe and the
 * cancel flag are shared through RasterJob.
 */
#include "cups/raster_job.h"

#include <cups/raster.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/byte_io.h"
#include "platform/error.h"
#include "platform/short_string.h"
#include "vezezu_do/vezezu_do.h"

namespace vzcups {

namespace {

// Rows are read this many at a time. The cancel flag and the output's error are looked at once per
// band, so a larger band means a slower reaction to both.
constexpr int kBandRows = 32;
constexpr int kMediaWidthOffset = 552;  // printer description: media width, mm (double)

struct RasterCloser {
    void operator()(cups_raster_t* r) const { cupsRasterClose(r); }
};

class PageError : public vz::Error {
public:
    explicit PageError(const std::string& message) : vz::Error(vz::ErrorKind::Damaged, message) {}
};

// The layout of a page the filter prints, or a PageError saying why not.
struct PageLayout {
    int32_t width, height;
    int bytesPerSample;
    int samplesPerPixel;  // 3 RGB, 1 grey
    double widthMm, lengthMm;
};

// Later code relies on these checks instead of repeating them: the row size matches the pixels,
// the samples are interleaved, the dimensions fit int32_t and the resolution is not zero.
PageLayout checkPage(const cups_page_header2_t& h) {
    PageLayout p{};
    if (h.cupsColorOrder != CUPS_ORDER_CHUNKED)
        throw PageError("the raster's colours are not interleaved (cupsColorOrder " + std::to_string(h.cupsColorOrder) + ")");
    switch (h.cupsColorSpace) {
        case CUPS_CSPACE_RGB:
        case CUPS_CSPACE_SRGB: p.samplesPerPixel = 3; break;
        case CUPS_CSPACE_W:
        case CUPS_CSPACE_SW: p.samplesPerPixel = 1; break;
        default: throw PageError("the raster's colour space " + std::to_string(h.cupsColorSpace) + " is not RGB or grey");
    }
    if (h.cupsBitsPerColor != 8 && h.cupsBitsPerColor != 16)
        throw PageError("the raster has " + std::to_string(h.cupsBitsPerColor) + " bits per colour (8 or 16 print)");
    p.bytesPerSample = int(h.cupsBitsPerColor / 8);
    // The width limit also keeps the band size within 32 bits: 2^24 pixels of 6 bytes in 32 rows
    // make 3221225472 bytes, which an unsigned int still holds.
    if (h.cupsWidth < 2 || h.cupsHeight < 1 || h.cupsWidth > (1u << 24) || h.cupsHeight > (1u << 30))
        throw PageError("the page of " + std::to_string(h.cupsWidth) + " x " + std::to_string(h.cupsHeight) +
                        " dots cannot print");
    // The product is taken in 64 bits so that it cannot wrap. A row of 1000 RGB pixels at 16 bits
    // must be exactly 6000 bytes; padded rows are refused.
    if (uint64_t(h.cupsBytesPerLine) != uint64_t(h.cupsWidth) * unsigned(p.samplesPerPixel * p.bytesPerSample))
        throw PageError("the raster's rows are " + std::to_string(h.cupsBytesPerLine) + " bytes, not " +
                        std::to_string(h.cupsWidth) + " pixels");
    if (h.HWResolution[0] < 1 || h.HWResolution[1] < 1 || h.HWResolution[0] > 10000 || h.HWResolution[1] > 10000)
        throw PageError("the raster has no usable resolution");
    p.width = int32_t(h.cupsWidth);
    p.height = int32_t(h.cupsHeight);
    // Dots divided by dots per inch, times 25.4: 7200 dots at 720 dpi are 10 inches, or 254 mm.
    // Each axis uses its own resolution, as they may differ.
    p.widthMm = h.cupsWidth * 25.4 / h.HWResolution[0];
    p.lengthMm = h.cupsHeight * 25.4 / h.HWResolution[1];
    return p;
}

// A raster row in the driver's channels: blue, green, red (grey in all three); 16-bit
// samples to the nearest 8-bit value.
class RowChannels {
public:
    // One buffer holds four planes of one row each, back to back. split fills the first three; the
    // fourth is passed to the driver as zeros throughout.
    explicit RowChannels(const PageLayout& page) : page_(page), width_(std::size_t(page.width)) {
        channels_.assign(4 * width_, 0);
    }
    // The pointer leads into the shared buffer, so the next split overwrites what it shows.
    const uint8_t* channel(int i) const { return &channels_[std::size_t(i) * width_]; }

    void split(const uint8_t* row) {
        uint8_t* blue = &channels_[0];
        uint8_t* green = &channels_[width_];
        uint8_t* red = &channels_[2 * width_];
        const std::size_t n = std::size_t(page_.samplesPerPixel);
        for (std::size_t x = 0; x < width_; ++x) {
            const std::size_t i = x * n;
            uint8_t r = sample(row, i), g = n == 3 ? sample(row, i + 1) : r, b = n == 3 ? sample(row, i + 2) : r;
            blue[x] = b, green[x] = g, red[x] = r;
        }
    }

private:
    uint8_t sample(const uint8_t* row, std::size_t i) const {
        if (page_.bytesPerSample == 1) return row[i];
        // CUPS hands 16-bit samples over in the machine's byte order.
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        // Adding half the divisor rounds to the nearest value: 65535 gives 255 and 32768 gives
        // 128. The product is below 2^24, so 32 bits are enough.
        return uint8_t((uint32_t(v) * 255 + 32767) / 65535);
    }

    PageLayout page_;
    std::size_t width_;
    std::vector<uint8_t> channels_;
};

// "ATTR: job-media-progress" at most twice a second, when it has changed.
class Progress {
public:
    explicit Progress(int32_t rows) : rows_(rows) {}
    void rowsDone(int32_t done) {
        // The product is taken in 64 bits because the row count may reach 2^30, and a hundred
        // times that overflows 32 bits. checkPage refuses pages of no rows, so the divisor is not
        // zero.
        int percent = int(int64_t(done) * 100 / rows_);
        auto now = std::chrono::steady_clock::now();
        if (percent == shown_ || now - last_ < std::chrono::milliseconds(500)) return;
        std::fprintf(stderr, "ATTR: job-media-progress=%d\n", percent);
        shown_ = percent;
        last_ = now;
    }

private:
    int32_t rows_;
    int shown_ = -1;
    std::chrono::steady_clock::time_point last_{};
};

enum class PageEnd { Printed, Cancelled, Failed };

// One page as one driver job. Throws PageError before anything is written.
PageEnd printPage(cups_raster_t* raster, const cups_page_header2_t& header, int pageNumber, const RasterJob& job) {
    const PageLayout page = checkPage(header);
    riphost::HostSession& session = job.session;
    const riphost::DriverExports& d = session.driver();

    // The settings go in before the media width is read below, so that the comparison uses this
    // page's sheet size.
    applyPageSettings(session, job.settings, int32_t(header.HWResolution[0]), int32_t(header.HWResolution[1]),
                      page.widthMm, page.lengthMm);
    const double mediaMm = vz::readF64(&session.printerDescription()[kMediaWidthOffset]);
    // The half millimetre allows for the rounding of sheet sizes: a page of 210.4 mm is sent to
    // the driver as 210 and must still pass.
    if (page.widthMm > mediaMm + 0.5)
        throw PageError("the page is " + std::to_string(std::lround(page.widthMm)) + " mm wide but the media is " +
                        std::to_string(std::lround(mediaMm)) + " mm");
    std::fprintf(stderr, "INFO: Printing page %d, %.0f x %.0f mm at %u x %u dpi\n", pageNumber, page.widthMm,
                 page.lengthMm, header.HWResolution[0], header.HWResolution[1]);

    // The driver's own status record, read during the job without asking again
    // (asking refreshes it from the settings).
    const uint8_t* status = session.jobStatus();
    uint8_t name[VZ_SHORT_STRING_SIZE];
    vz::writeShortString(name, sizeof name, job.title);
    // Prepare: the driver gets the raster's own size, so it prints every dot as CUPS made it.
    if (d.preparePrintJob(page.width, page.height, page.width, page.height, VZ_INPUT_RGB, name)) {
        d.finalizePrintJob();
        throw PageError(job.session.failure("the driver could not prepare the page"));
    }
    if (d.openPrinter() != 0) {
        d.finalizePrintJob();
        throw PageError(job.session.failure("the driver could not open its output"));
    }

    PageEnd end = PageEnd::Printed;
    int32_t printed = 0;
    if (d.startDoc(name)) {
        std::fprintf(stderr, "ERROR: %s\n", job.session.failure("the stream's header could not be written").c_str());
        end = PageEnd::Failed;
    } else {
        // startPage is reached only when startDoc succeeded, and endPage sits in the same branch,
        // so the two stay paired. endDoc and closePrinter lie outside it and run in either case.
        d.startPage(pageNumber);
        RowChannels channels(page);
        Progress progress(page.height);
        std::vector<uint8_t> band(std::size_t(header.cupsBytesPerLine) * kBandRows);
        while (printed < page.height && end == PageEnd::Printed) {
            // The last band may be shorter: a page of 100 rows is read as 32, 32, 32 and 4.
            const int rows = int(std::min<int64_t>(kBandRows, page.height - printed));
            const unsigned bytes = header.cupsBytesPerLine * unsigned(rows);
            if (job.cancelled) {
                end = PageEnd::Cancelled;
                break;
            }
            // The copier thread drops data after a failed write, so the driver itself notices
            // nothing. Without this test the rest of the page would be processed for no output.
            if (int error = job.output.error(); error != 0) {
                std::fprintf(stderr, "ERROR: the device stream could not be written: %s\n", std::strerror(error));
                end = PageEnd::Failed;
                break;
            }
            // A short read ends the page. The cancel flag is tested again because a cancelled job
            // can stop the raster's sender while this call is waiting; only an end without a
            // cancel is reported as an error.
            if (cupsRasterReadPixels(raster, band.data(), bytes) != bytes) {
                // The rasteriser stopped: a cancelled job, or one that failed before us.
                if (job.cancelled) {
                    end = PageEnd::Cancelled;
                } else {
                    std::fprintf(stderr, "ERROR: the raster ended after %" PRId32 " of %" PRId32 " rows of page %d\n",
                                 printed, page.height, pageNumber);
                    end = PageEnd::Failed;
                }
                break;
            }
            for (int i = 0; i < rows; ++i) {
                channels.split(&band[std::size_t(i) * header.cupsBytesPerLine]);
                d.printRow(channels.channel(0), channels.channel(1), channels.channel(2), channels.channel(3),
                           page.width, 0, -1);
                if (d.printRow(channels.channel(0), channels.channel(1), channels.channel(2), channels.channel(3),
                               page.width, 0, printed)) {
                    std::fprintf(stderr, "ERROR: %s\n", job.session.failure("the stream could not be written").c_str());
                    end = PageEnd::Failed;
                    break;
                }
                // Counted before the status test, so a row that was already handed over is
                // included in the total even if the driver then reports a cancel.
                ++printed;
                if (d.status() == 1) {
                    end = PageEnd::Cancelled;
                    break;
                }
            }
            progress.rowsDone(printed);
        }
        d.endPage();
    }
    // The footer ends the stream whatever happened to the rows.
    d.endDoc();
    d.closePrinter();
    // The count is taken after the document is closed, so that it includes the footer, and before
    // finalizePrintJob ends the job the record belongs to.
    const int64_t bytes = vz::readI32(status + VZ_JS_BYTES_SENT);
    d.finalizePrintJob();
    std::fprintf(stderr, "DEBUG: page %d: %" PRId32 " of %" PRId32 " rows, %" PRId64 " bytes\n", pageNumber, printed,
                 page.height, bytes);
    // CUPS counts pages from these lines, so a page that was cancelled or failed gets none.
    if (end == PageEnd::Printed) std::fprintf(stderr, "PAGE: %d 1\n", pageNumber);
    return end;
}

}  // namespace

// The descriptor stays the caller's: cupsRasterClose frees the raster stream but does not close
// it.
int printRaster(int fd, const RasterJob& job) {
    std::unique_ptr<cups_raster_t, RasterCloser> raster(cupsRasterOpen(fd, CUPS_RASTER_READ));
    if (!raster) {
        std::fprintf(stderr, "ERROR: the input is not a CUPS raster\n");
        return kFilterFailed;
    }
    const riphost::DriverExports& d = job.session.driver();
    // The calls are checked together before the first page, so printPage can use them without null
    // tests and no job stops halfway for want of one.
    for (const void* fn : {(const void*)d.preparePrintJob, (const void*)d.openPrinter, (const void*)d.startDoc,
                           (const void*)d.startPage, (const void*)d.printRow, (const void*)d.endPage,
                           (const void*)d.endDoc, (const void*)d.closePrinter, (const void*)d.finalizePrintJob,
                           (const void*)d.status}) {
        if (fn == nullptr) {
            std::fprintf(stderr, "ERROR: the driver cannot print (job calls missing)\n");
            return kFilterFailed;
        }
    }
    // Set once for the whole job: the pipe's name stays the same, and each page's openPrinter
    // opens it anew.
    if (!job.session.setDatatype(VZ_DT_OUTPUT_FILE, job.output.path())) {
        std::fprintf(stderr, "ERROR: the driver refused its output %s\n", job.output.path().c_str());
        return kFilterFailed;
    }
    cups_page_header2_t header;
    int pages = 0;
    // The header read also returns zero at the end of the raster, which ends the loop in the
    // normal way. Pages are numbered from 1, including one that is then refused.
    while (!job.cancelled && cupsRasterReadHeader2(raster.get(), &header)) {
        ++pages;
        try {
            PageEnd end = printPage(raster.get(), header, pages, job);
            // A failed page ends the whole job at once. It has already printed its ERROR line, so
            // none is added here; exceptions, which carry only a message, get theirs in the
            // handler below.
            if (end == PageEnd::Failed) return kFilterFailed;
            if (end == PageEnd::Cancelled) break;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ERROR: page %d: %s\n", pages, e.what());
            return kFilterFailed;
        }
    }
    // Tested before the page count, so a job cancelled before its first page ends as a success
    // rather than as an empty raster.
    if (job.cancelled) {
        std::fprintf(stderr, "INFO: Job cancelled; the stream ends with its footer\n");
        return kFilterOk;
    }
    if (pages == 0) {
        std::fprintf(stderr, "ERROR: the raster holds no page\n");
        return kFilterFailed;
    }
    std::fprintf(stderr, "INFO: Ready to print\n");
    return kFilterOk;
}

}  // namespace vzcups
