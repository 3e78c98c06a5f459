#include "host/print_command.h"

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include "host/channel_splitter.h"
#include "host/source_rows.h"
#include "host/image_reader.h"
#include "host/print_output.h"
#include "host/input_colour.h"
#include "host/svg_contours.h"
#include "platform/byte_io.h"
#include "platform/folders.h"
#include "platform/short_string.h"
#include "platform/spooler.h"
#include "platform/usable_cores.h"

namespace riphost {

namespace {

volatile std::sig_atomic_t interrupted = 0;  // the signal's number
VzPluginCustomEventFn abortJob = nullptr;
void onInterrupt(int signal) {
    interrupted = signal;
    // Only stores a flag in the driver: the lookup-table build and the rows stop.
    if (abortJob != nullptr) abortJob(VZ_EVENT_ABORT, 0);
}

// Ctrl-C and termination end the job cleanly instead of killing it mid-row,
// from the first moment of the job to its last.
class InterruptScope {
public:
    explicit InterruptScope(VzPluginCustomEventFn abort) {
        interrupted = 0;
        abortJob = abort;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~InterruptScope() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
        abortJob = nullptr;
    }

private:
    struct sigaction oldInt_ {}, oldTerm_ {};
};

int interruptedExit() { return 128 + int(interrupted); }

// One line on standard error, redrawn at most five times a second, when that is a
// terminal; a person watching a pipe or a log gets the summary only.
class ProgressBar {
public:
    ProgressBar(int64_t total, bool quiet) : total_(total), shown_(!quiet && ::isatty(2) != 0) {}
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

}  // namespace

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

namespace {

// The settings of this print, handed to the driver for this run only: the
// options a person gave that are not the profile's.
void applyExplicitSettings(HostSession& session, const PrintOptions& o) {
    auto set = [&](int32_t code, const std::string& value) {
        if (!session.setDatatype(code, value)) throw HostError("the driver rejected \"" + value + "\"");
    };
    if (o.inkSet) session.setBlockInt32(VZ_DS_INK_SET, *o.inkSet);
    if (o.dpiX) set(VZ_DT_RESOLUTION_X, std::to_string(*o.dpiX));
    if (o.dpiY) set(VZ_DT_RESOLUTION_Y, std::to_string(*o.dpiY));
    if (o.passes) session.setBlockInt32(VZ_DS_PASSES, *o.passes);
    if (o.screenMode) session.setBlockInt32(VZ_DS_SCREEN_MODE, *o.screenMode);
    if (o.dotStyle) session.setBlockInt32(VZ_DS_DOT_STYLE, *o.dotStyle);
}

// How the job's profile came about, for the summary.
struct ProfileChoice {
    std::string name;      // empty: the job prints uncorrected
    bool closest = false;  // chosen by riphost as the closest to the settings
};

std::string profileShownName(const std::string& path) {
    std::filesystem::path p(path);
    return p.extension() == ".icc" ? p.stem().string() : p.filename().string();
}

// A named profile is applied whole (its ink set, resolution, print mode, ink limit,
// black generation and default mapping), as choosing it in a host does; without
// one, the closest profile for the settings is; the explicit options go on top,
// and what contradicts the profile is told. An ink set the profile is not made
// for is refused: its inks would print through the wrong planes.
ProfileChoice chooseProfile(HostSession& session, const PrintOptions& o) {
    const DriverExports& d = session.driver();
    if (d.chooseData == nullptr) throw HostError("the driver cannot choose profiles");
    applyExplicitSettings(session, o);
    ProfileChoice choice;
    if (!o.profile.empty()) {
        if (!session.setDatatype(VZ_DT_PROFILE, o.profile)) throw HostError("the driver rejected the profile name");
        if (!d.chooseData(VZ_CHOOSE_APPLY_PROFILE)) throw HostError(session.failure("the profile cannot be used"));
        applyExplicitSettings(session, o);
    } else if (session.getDatatype(VZ_DT_PROFILE).empty()) {
        if (!d.chooseData(VZ_CHOOSE_APPLY_CLOSEST_PROFILE)) {
            std::fprintf(stderr, "riphost: %s; printing without colour correction\n",
                         session.failure("no profile fits the settings").c_str());
            return choice;
        }
        choice.closest = true;
        applyExplicitSettings(session, o);
    }
    // The intent's record of the profile replaces its default mapping.
    if (o.intent && !session.setDatatype(VZ_DT_INTENT, std::to_string(*o.intent)))
        throw HostError("the driver rejected the rendering intent");
    choice.name = session.getDatatype(VZ_DT_PROFILE);
    const std::string problem = session.getDatatype(VZ_DT_PROFILE_CHECK);
    std::error_code ec;
    // A stored profile that went away fails the job with its own line.
    const bool missing = choice.name.find('/') != std::string::npos && !std::filesystem::exists(choice.name, ec);
    if (!problem.empty() && !missing) {
        if (problem.rfind("Profile is designed for a different Ink Set", 0) == 0)
            throw HostError(problem + " (profile " + choice.name + "); leave out --ink-set or choose its profile");
        std::fprintf(stderr, "riphost: warning: %s (profile %s)\n", problem.c_str(), profileShownName(choice.name).c_str());
    }
    return choice;
}

void chooseOutput(HostSession& session, const PrintOptions& o, std::optional<PrintOutput>& output) {
    auto set = [&](int32_t code, const std::string& value) {
        if (!session.setDatatype(code, value)) throw HostError("the driver rejected \"" + value + "\"");
    };
    if (!o.outFile.empty()) {
        output.emplace(o.outFile);
    } else if (!o.queue.empty()) {
        set(VZ_DT_PRINTER_INDEX, std::to_string(queueIndex(o.queue)));
        set(VZ_DT_OUTPUT_FILE, "");
    } else if (std::string stored = session.getDatatype(VZ_DT_OUTPUT_FILE); !stored.empty()) {
        // The settings' own output file, written as safely, and said before anything
        // is written: loaded settings may name it without the person knowing.
        if (!o.force) checkSettingsOutput(stored);
        if (!o.quiet) std::fprintf(stderr, "riphost: printing to %s, the output file of the settings\n", stored.c_str());
        output.emplace(stored);
    }
}

}  // namespace

int runPrint(HostSession& session, const PrintOptions& o) {
    const DriverExports& d = session.driver();
    for (const void* fn : {(const void*)d.preparePrintJob, (const void*)d.openPrinter, (const void*)d.startDoc,
                           (const void*)d.startPage, (const void*)d.printRow, (const void*)d.endPage,
                           (const void*)d.endDoc, (const void*)d.closePrinter, (const void*)d.finalizePrintJob,
                           (const void*)d.status})
        if (fn == nullptr) throw HostError("the driver cannot print (job calls missing)");
    InterruptScope interrupts(d.customEvent);

    std::unique_ptr<ImageReader> image = openImage(o.image, o.memoryBudget);
    const ImageInfo& info = image->info();
    for (const std::string& note : info.notes) std::fprintf(stderr, "riphost: %s\n", note.c_str());
    InputColour colour(info, {o.inputProfile, o.rawInks});
    std::optional<SvgDrawing> cutDrawing;
    if (!o.cutFile.empty()) cutDrawing = SvgDrawing::read(o.cutFile);

    std::optional<PrintOutput> output;
    chooseOutput(session, o, output);
    const ProfileChoice profile = chooseProfile(session, o);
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
    // The cuts on the printed picture, checked against the media before the job starts.
    std::vector<Contour> contours;
    if (cutDrawing) {
        CutPlacement place{size.widthMm, size.heightMm, {o.cutOffsetXmm, o.cutOffsetYmm}, maxWidth, o.cutLayer};
        contours = cutDrawing->contours(place);
        const DriverExports& cutter = session.driver();
        if (!contours.empty() && !(cutter.startCut && cutter.printVector && cutter.endCut))
            throw HostError("the driver cannot cut (cut calls missing)");
        if (contours.empty()) std::fprintf(stderr, "riphost: warning: %s holds no contours to cut\n", o.cutFile.c_str());
    }

    // The job takes its output from the settings when it is prepared; a temporary
    // file left by a failure goes with `output`.
    if (output && !session.setDatatype(VZ_DT_OUTPUT_FILE, output->open()))
        throw HostError("the driver rejected the output file name");

    const int32_t inputMode = colour.inputMode();
    const uint8_t* status = session.jobStatus();

    uint8_t name[VZ_SHORT_STRING_SIZE];
    vz::writeShortString(name, sizeof name,
                         o.image == "-" ? std::string("standard input") : std::filesystem::path(o.image).filename().string());
    if (d.preparePrintJob(info.width, info.height, int32_t(printWidth), int32_t(printHeight), inputMode, name)) {
        const std::string why = session.failure("the driver could not prepare the job");
        d.finalizePrintJob();
        if (interrupted) {
            std::fprintf(stderr, "riphost: interrupted before printing; nothing was written\n");
            return interruptedExit();
        }
        throw HostError(why);
    }
    if (interrupted) {
        d.finalizePrintJob();
        std::fprintf(stderr, "riphost: interrupted before printing; nothing was written\n");
        return interruptedExit();
    }
    if (d.openPrinter() != 0) {
        const std::string why = session.failure("cannot open the print output");
        d.finalizePrintJob();
        throw HostError(why);
    }

    ProgressBar progress(printHeight, o.quiet);
    bool writeError = d.startDoc(name);
    std::string damaged;
    int64_t printed = 0;
    if (!writeError) {
        d.startPage(1);
        // A picture file costly to decode is read and split a few rows ahead on a
        // thread of its own when there is a core to spare; a pipe is read on this
        // thread, where an interrupt ends a read that waits.
        std::error_code ec;
        const bool mayReadAhead =
            o.image != "-" && std::filesystem::is_regular_file(o.image, ec) && vz::usableCores() > 1;
        SourceRows rows(*image, colour, printHeight, mayReadAhead);
        const ChannelSplitter* splitter = nullptr;
        int64_t lastSent = -1;
        for (int64_t r = 0; r < printHeight; ++r) {
            if (interrupted || d.status() == 1) break;
            if (const int64_t source = rows.sourceOf(r); source != lastSent) {
                try {
                    splitter = &rows.next();
                } catch (const ImageError& e) {
                    damaged = e.what();  // the job still ends with its footer
                    break;
                }
                d.printRow(splitter->channel(0), splitter->channel(1), splitter->channel(2), splitter->channel(3),
                           info.width, 0, -1);
                lastSent = source;
            }
            if (d.printRow(splitter->channel(0), splitter->channel(1), splitter->channel(2), splitter->channel(3),
                           info.width, 0, int32_t(r))) {
                writeError = true;
                break;
            }
            if (interrupted || d.status() == 1) break;
            printed = r + 1;
            progress.update(printed, vz::readI32(status + VZ_JS_BYTES_SENT));
        }
        d.endPage();
        if (!contours.empty() && !writeError && !interrupted) {
            // u across the media, v along it, in millimetres from the picture's first dot.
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
    // The job status counts in 32 bits; a file says its size in 64.
    const int32_t counted = vz::readI32(status + VZ_JS_BYTES_SENT);
    const std::optional<int64_t> fileBytes = output ? output->size() : std::nullopt;
    d.finalizePrintJob();
    if (!damaged.empty()) throw HostError(damaged + "; the print stops at row " + std::to_string(printed));

    std::string target = output ? output->name() : "queue " + std::to_string(vz::readI32(&block[VZ_DS_PRINTER_INDEX]));
    std::string bytes = fileBytes ? std::to_string(*fileBytes)
                                  : (counted == INT32_MAX ? "more than " : "") + std::to_string(counted);
    std::string profileText = profile.name.empty() ? "no profile (uncorrected)"
                                                   : "profile " + profileShownName(profile.name) +
                                                         (profile.closest ? " (the closest to the settings)" : "");
    if (!o.quiet)
        std::fprintf(stderr, "%s: %s; %lld of %lld rows (%lld x %lld dots, %.0f x %.0f mm at %d x %d dpi), %s, %s bytes to %s\n",
                     o.image == "-" ? "standard input" : o.image.c_str(), colour.description().c_str(), static_cast<long long>(printed),
                     static_cast<long long>(printHeight), static_cast<long long>(printWidth),
                     static_cast<long long>(printHeight), size.widthMm, size.heightMm, resX, resY, profileText.c_str(),
                     bytes.c_str(), target.c_str());
    if (writeError) {
        // A stream cut short by a full disk prints nothing useful: it goes, and an
        // earlier file of that name stays.
        if (output) output->discard();
        std::fprintf(stderr, "riphost: the output could not be written to %s (%s)\n", target.c_str(),
                     output && output->diskFull() ? "the disk is full" : "disk full, or the queue went away");
        return kPrintFailed;
    }
    if (interrupted || printed < printHeight) {
        std::string kept = output ? output->keepPartial() : std::string();
        std::fprintf(stderr, "riphost: printing aborted after row %lld; the stream is closed with its footer%s\n",
                     static_cast<long long>(printed), kept.empty() ? "" : (" and kept as " + kept).c_str());
        return interrupted ? interruptedExit() : kPrintAborted;
    }
    if (output) output->commit();
    return kPrintOk;
}

}  // namespace riphost
