#include "host/print_command.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/channel_splitter.h"
#include "host/image_reader.h"
#include "host/input_colour.h"
#include "host/svg_contours.h"
#include "platform/byte_io.h"
#include "platform/folders.h"
#include "platform/short_string.h"
#include "platform/spooler.h"

namespace riphost {

namespace {

volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }

// Ctrl-C and termination end the job cleanly instead of killing it mid-row.
class InterruptScope {
public:
    InterruptScope() {
        interrupted = 0;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~InterruptScope() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }

private:
    struct sigaction oldInt_ {}, oldTerm_ {};
};

// One line on standard error, redrawn at most five times a second, when that is a
// terminal; a person watching a pipe or a log gets the summary only.
class ProgressBar {
public:
    explicit ProgressBar(int64_t total) : total_(total), shown_(::isatty(2) != 0) {}
    void update(int64_t done, int64_t bytes, bool force = false) {
        if (!shown_) return;
        auto now = std::chrono::steady_clock::now();
        if (!force && now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        int percent = total_ > 0 ? int(done * 100 / total_) : 100;
        char bar[31];
        for (int i = 0; i < 30; ++i) bar[i] = i < percent * 30 / 100 ? '#' : '.';
        bar[30] = 0;
        std::fprintf(stderr, "\rprinting %3d%% [%s] row %lld/%lld  %.1f MB", percent, bar,
                     static_cast<long long>(done), static_cast<long long>(total_), double(bytes) / 1048576.0);
        std::fflush(stderr);
        drawn_ = true;
    }
    void finish() {
        if (drawn_) std::fprintf(stderr, "\n");
        drawn_ = false;
    }

private:
    int64_t total_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_{};
};

struct Size {
    double widthMm, heightMm;
};

Size printSize(const PrintOptions& o, const ImageInfo& info) {
    double aspect = double(info.height) / info.width;
    if (o.widthMm && o.heightMm) return {*o.widthMm, *o.heightMm};
    if (o.widthMm) return {*o.widthMm, *o.widthMm * aspect};
    if (o.heightMm) return {*o.heightMm / aspect, *o.heightMm};
    if (info.dpiX > 0 && info.dpiY > 0) return {info.width / info.dpiX * 25.4, info.height / info.dpiY * 25.4};
    throw HostError(o.image + " does not say how large it prints; give --width or --height");
}

int32_t queueIndex(const std::string& queue) {
    vz::CupsSpooler spooler;
    std::vector<vz::PrinterEntry> printers = spooler.printers();
    char* end = nullptr;
    long number = std::strtol(queue.c_str(), &end, 10);
    if (!queue.empty() && *end == 0) {
        if (number < -1 || number >= long(printers.size()))
            throw HostError("there is no print queue at position " + queue + " (" + std::to_string(printers.size()) +
                            " queues)");
        return int32_t(number);
    }
    std::string names;
    for (std::size_t i = 0; i < printers.size(); ++i) {
        if (printers[i].deviceName == queue) return int32_t(i);
        names += (i ? ", " : "") + printers[i].deviceName;
    }
    throw HostError("unknown print queue \"" + queue + "\"" + (names.empty() ? " (no queues)" : "; the queues are: " + names));
}

// The settings of this print, handed to the driver for this run only.
void applySettings(HostSession& session, const PrintOptions& o) {
    auto set = [&](int32_t code, const std::string& value) {
        if (!session.setDatatype(code, value)) throw HostError("the driver rejected \"" + value + "\"");
    };
    if (!o.profile.empty()) {
        std::filesystem::path given(o.profile);
        std::filesystem::path resolved = o.profile.find('/') == std::string::npos
                                             ? vz::Folders::fromSystem().hostFolder / "Profiles" / given
                                             : given;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(resolved, ec)) throw HostError("profile not found: " + resolved.string());
        set(10, std::filesystem::absolute(resolved, ec).string());
        // Choosing a profile brings its default gamut mapping with it.
        if (session.driver().chooseData && !session.driver().chooseData(25))
            throw HostError("the profile's gamut mapping cannot be read: " + resolved.string());
    }
    if (o.inkSet) session.setBlockInt32(VZ_DS_INK_SET, *o.inkSet);
    if (o.dpiX) set(17, std::to_string(*o.dpiX));
    if (o.dpiY) set(18, std::to_string(*o.dpiY));
    if (o.passes) session.setBlockInt32(VZ_DS_PASSES, *o.passes);
    if (o.screenMode) session.setBlockInt32(VZ_DS_SCREEN_MODE, *o.screenMode);
    if (o.dotStyle) session.setBlockInt32(VZ_DS_DOT_STYLE, *o.dotStyle);
    if (!o.outFile.empty()) {
        std::error_code ec;
        set(14, std::filesystem::absolute(o.outFile, ec).string());
    } else if (!o.queue.empty()) {
        set(15, std::to_string(queueIndex(o.queue)));
        set(14, "");
    }
}

}  // namespace

int runPrint(HostSession& session, const PrintOptions& o) {
    std::unique_ptr<ImageReader> image = openImage(o.image);
    const ImageInfo& info = image->info();
    for (const std::string& note : info.notes) std::fprintf(stderr, "riphost: %s\n", note.c_str());
    InputColour colour(info, {o.inputProfile, o.rawInks});
    std::vector<Contour> contours;
    if (!o.cutFile.empty()) contours = readSvgContours(o.cutFile);

    applySettings(session, o);
    std::vector<uint8_t> block = session.settingsBlock();
    const int32_t resX = vz::readI32(&block[VZ_DS_RESOLUTION_X]), resY = vz::readI32(&block[VZ_DS_RESOLUTION_Y]);
    if (resX <= 0 || resY <= 0) throw HostError("the settings hold no resolution");
    Size size = printSize(o, info);
    const int64_t printWidth = std::llround(size.widthMm / 25.4 * resX);
    const int64_t printHeight = std::llround(size.heightMm / 25.4 * resY);
    if (printWidth < 2 || printHeight < 1) throw HostError("the print is too small to print");
    if (printWidth > (1 << 24) || printHeight > (1 << 30)) throw HostError("the print is too large to print");
    // The driver's printer description says how wide the media is.
    const double maxWidth = vz::readF64(&session.printerDescription()[552]);
    if (size.widthMm > maxWidth + 0.5)
        throw HostError("the print is " + std::to_string(std::lround(size.widthMm)) + " mm wide but the media is " +
                        std::to_string(std::lround(maxWidth)) + " mm");

    const int32_t inputMode = colour.inputMode();
    const DriverExports& d = session.driver();
    for (const void* fn : {(const void*)d.preparePrintJob, (const void*)d.openPrinter, (const void*)d.startDoc,
                           (const void*)d.startPage, (const void*)d.printRow, (const void*)d.endPage,
                           (const void*)d.endDoc, (const void*)d.closePrinter, (const void*)d.finalizePrintJob,
                           (const void*)d.status})
        if (fn == nullptr) throw HostError("the driver cannot print (job calls missing)");
    const uint8_t* status = session.jobStatus();

    uint8_t name[VZ_SHORT_STRING_SIZE];
    vz::writeShortString(name, sizeof name, std::filesystem::path(o.image).filename().string());
    if (d.preparePrintJob(info.width, info.height, int32_t(printWidth), int32_t(printHeight), inputMode, name)) {
        d.finalizePrintJob();
        throw HostError("the driver could not prepare the job");
    }
    if (d.openPrinter() != 0) {
        d.finalizePrintJob();
        throw HostError("cannot open the print output");
    }

    InterruptScope interrupts;
    ProgressBar progress(printHeight);
    bool writeError = d.startDoc(name);
    std::string damaged;
    int64_t printed = 0;
    if (!writeError) {
        d.startPage(1);
        std::vector<uint8_t> row(std::size_t(info.width) * std::size_t(info.channels()));
        std::vector<uint8_t> converted(std::size_t(info.width) * std::size_t(colour.outputChannels()));
        ChannelSplitter splitter(inputMode, info.width);
        int64_t rowsRead = 0, lastSent = -1;
        for (int64_t r = 0; r < printHeight; ++r) {
            if (interrupted || d.status() == 1) break;
            int64_t source = printHeight > 1 ? r * (info.height - 1) / (printHeight - 1) : 0;
            if (source != lastSent) {
                try {
                    for (; rowsRead <= source; ++rowsRead) image->readRow(row);
                } catch (const ImageError& e) {
                    damaged = e.what();  // the job still ends with its footer
                    break;
                }
                colour.convert(row, converted);
                splitter.split(converted);
                d.printRow(splitter.channel(0), splitter.channel(1), splitter.channel(2), splitter.channel(3),
                           info.width, 0, -1);
                lastSent = source;
            }
            if (d.printRow(splitter.channel(0), splitter.channel(1), splitter.channel(2), splitter.channel(3),
                           info.width, 0, int32_t(r))) {
                writeError = true;
                break;
            }
            printed = r + 1;
            progress.update(printed, vz::readI32(status + VZ_JS_BYTES_SENT));
        }
        d.endPage();
        if (!contours.empty() && !writeError && !interrupted && d.startCut && d.printVector && d.endCut) {
            d.startCut();
            for (const Contour& c : contours)
                for (std::size_t i = 0; i < c.points.size(); ++i) d.printVector(i == 0 ? 6 : 2, c.points[i].x, c.points[i].y);
            d.endCut();
        }
    }
    d.endDoc();
    progress.update(printed, vz::readI32(status + VZ_JS_BYTES_SENT), true);
    progress.finish();
    d.closePrinter();
    const int64_t bytes = vz::readI32(status + VZ_JS_BYTES_SENT);
    const std::string statusText = vz::readShortString(status + VZ_JS_STATUS_TEXT, VZ_SHORT_STRING_SIZE);
    d.finalizePrintJob();
    if (!damaged.empty()) throw HostError(damaged + "; the print stops at row " + std::to_string(printed));

    std::vector<uint8_t> settings = session.settingsBlock();
    std::string target = vz::readShortString(&settings[VZ_DS_OUTPUT_FILE], VZ_SHORT_STRING_SIZE);
    if (target.empty()) target = "queue " + std::to_string(vz::readI32(&settings[VZ_DS_PRINTER_INDEX]));
    std::fprintf(stderr, "%s: %s; %lld of %lld rows (%lld x %lld dots, %.0f x %.0f mm at %d x %d dpi), %lld bytes to %s\n",
                 o.image.c_str(), colour.description().c_str(), static_cast<long long>(printed), static_cast<long long>(printHeight),
                 static_cast<long long>(printWidth), static_cast<long long>(printHeight), size.widthMm, size.heightMm,
                 resX, resY, static_cast<long long>(bytes), target.c_str());
    if (writeError) {
        std::fprintf(stderr, "riphost: %s the output could not be written (disk full, or the queue went away)\n",
                     statusText.c_str());
        return kPrintFailed;
    }
    if (interrupted || printed < printHeight) {
        std::fprintf(stderr, "riphost: printing aborted after row %lld; the stream is closed with its footer\n",
                     static_cast<long long>(printed));
        return kPrintAborted;
    }
    return kPrintOk;
}

}  // namespace riphost
