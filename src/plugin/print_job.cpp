/*
 * Runs one print job in a fixed order: prepare, openPrinter, the document, page and row calls,
 * closePrinter, finalize. config_ shows that a job is prepared and engine_ that its output is
 * open, and the methods test these two instead of separate flags. A picture row takes two steps: a
 * colour row is separated into separator_, then a printed row sends what separator_ holds to the
 * engine. prepare and the row calls turn exceptions into a result of true with the reason in
 * failure_; the document, page and cut calls let them out to the caller.
 */
#include "plugin/print_job.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <stdexcept>
#include <utility>

#include "colour/colour_engine.h"
#include "output/screen_selection.h"
#include "platform/error.h"
#include "platform/folder_settings.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

namespace {

// An application-defined code the output layer uses for "nothing to report".
constexpr int32_t kQuietOpenError = 0x20000001;

// The status record counts bytes in 32 bits, so a longer stream stays at the limit instead of
// wrapping to a negative number: 3,000,000,000 bytes show as 2,147,483,647.
int32_t clampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

PrintJob::PrintJob(PrintJobServices services)
    : services_(services), statusWindow_(services.windows, services.ui, services.clock) {}

PrintJob::~PrintJob() = default;

// engine_ is created by openPrinter alone, so this also throws for a job that was prepared but not
// opened. printRow catches the exception and reports it as a failed row.
DeviceEngine& PrintJob::requireEngine() {
    if (!engine_) throw std::logic_error("no print job is prepared");
    return *engine_;
}

void PrintJob::requirePrepared() const {
    if (!config_) throw std::logic_error("no print job is prepared");
}

LookupTableContext PrintJob::lookupContext() {
    return {services_.engine, services_.state, services_.switches, services_.ui, services_.folders.hostFolder,
            services_.folders.ensureCacheFolder()};
}

bool PrintJob::prepare(int32_t sourceWidth, int32_t sourceHeight, int32_t printWidth, int32_t printHeight,
                       int32_t inputMode, std::string_view jobName, JobGamutMapping mapping) {
    JobStatus& s = services_.status;
    // The configuration below is read from this record, so the settings are brought into it first;
    // a refresh that throws does not end the preparation.
    try {
        s.refresh(services_.state, services_.clock.tickCount());
    } catch (...) {
    }
    // The former job is dropped before anything can fail, so a preparation that fails before the
    // new configuration is stored leaves openPrinter nothing to open.
    engine_.reset();
    failure_.clear();
    config_.reset();
    s.setJobName(jobName);
    s.setInputMode(inputMode);
    s.setSourceWidth(sourceWidth);
    s.setSourceHeight(sourceHeight);
    s.setPrintWidth(printWidth);
    s.setPrintHeight(printHeight);
    try {
        EngineConfig config;
        config.resolutionX = s.resolutionX();
        config.resolutionY = s.resolutionY();
        config.passes = services_.state.passes();
        config.inkSet = InkSet(s.inkSet());
        config.dotStyle = DotStyle(s.dotStyle());
        // The error diffusion flag takes precedence over the screen mode in the record.
        config.screenMode = s.errorDiffusion() ? ScreenMode::Diffusion : ScreenMode(s.screenMode());
        FolderSettings folders(services_.store, services_.folders);
        HalftoneState& halftone = services_.halftone;
        // The screens are kept in the halftone state, which outlives the job, and are handed back
        // to SelectScreens at the next preparation.
        halftone.screens = SelectScreens(ScreenMode(s.screenMode()), halftone.screens,
                                         ScreenSearch{folders.dataFolder(), s.resolutionX(), s.resolutionY()});
        config.screens = halftone.screens;
        config.noise = drawNoise(halftone.random, s.noiseLevel());
        config.screenAngles = s.screenAngles();
        config.sourceWidth = sourceWidth;
        config.printWidth = printWidth;
        config.printHeight = printHeight;
        // Checked before the move, so config_ holds nothing but configurations that passed.
        config.check();
        config_ = std::move(config);

        if (sourceWidth <= 0 || sourceHeight <= 0) throw std::invalid_argument("the picture has no pixels");
        separator_.allocate(sourceWidth, s.lutPlanes());
        thumbnail_.size(sourceWidth, sourceHeight, s.lutPlanes());

        LookupTableContext context2 = lookupContext();
        // Made for the same plane count as the separator and the thumbnail above; keep the three
        // together, as the separator uses this table for each colour row.
        table_.buildOrLoad(inputMode, s.lutPlanes(), context2, mapping);
    } catch (...) {
        failure_ = currentErrorReason();
        return true;
    }
    return false;
}

// Returns 0 when the output is open and 1 otherwise. The sink passes into the engine's ownership,
// and the status window opens after that, with the thumbnail's size that prepare has set.
int32_t PrintJob::openPrinter() {
    JobStatus& s = services_.status;
    failure_.clear();
    std::unique_ptr<ByteSink> sink;
    if (config_) sink = openSpoolOutput(services_.spooler, services_.ui, s.printerIndex(), s.jobName(), s.outputFile());
    if (sink) {
        engine_ = std::make_unique<DeviceEngine>(*config_, services_.halftone.random, std::move(sink));
        statusWindow_.open({s.inkSet(), s.resolutionX(), s.resolutionY(), s.printWidth(), s.printHeight(),
                            thumbnail_.width(), thumbnail_.area(), s.lutPlanes(), s.printerIndex(), s.outputFile()});
        thumbnail_.takeInkCurves(services_.engine);
        return 0;
    }
    int32_t code = services_.spooler.lastErrorCode();
    statusWindow_.forceRefresh();
    refreshStatus();
    std::string text = services_.spooler.lastErrorText();
    // Without a configuration the spooler was not asked to open anything, so its last error text
    // would be misleading.
    if (!config_) text = "no print job is prepared";
    if (text.empty()) text = "Error in FormatMessage: " + std::to_string(code);
    // A missing queue is told apart from one that would not open. Without an output file, index -1
    // stands for the default queue and an unknown index 3 gives "there is no print queue number
    // 3"; in other cases the target is named with the error text.
    if (s.outputFile().empty() && !services_.spooler.printerAt(s.printerIndex()))
        failure_ = s.printerIndex() == -1 ? "there is no default print queue"
                                          : "there is no print queue number " + std::to_string(s.printerIndex());
    else
        failure_ = "cannot open " + (s.outputFile().empty() ? "print queue " + std::to_string(s.printerIndex())
                                                            : s.outputFile()) + ": " + text;
    // The quiet code suppresses the message box alone; failure_ and the result still tell of the
    // failure.
    if (code != kQuietOpenError)
        services_.ui.messageBox("Cant Open Printer!\r\r" + text, "", MessageButtons::Ok, MessageIcon::Error);
    return 1;
}

// True means the stream already has a write error. The page count starts at zero here and
// startPage raises it.
bool PrintJob::startDoc(std::string_view documentName) {
    JobStatus& s = services_.status;
    s.setJobName(documentName);
    s.setStatusText("Printing Header...");
    s.setPageCount(0);
    DeviceEngine& engine = requireEngine();
    engine.writeHeader();
    return engine.writeError();
}

// The page number is the host's own while the page count counts calls: page 1 started twice gives
// number 1 and count 2. The start time is taken anew for each page.
void PrintJob::startPage(int32_t pageNumber) {
    JobStatus& s = services_.status;
    s.setStartTicks(services_.clock.tickCount());
    s.setPageNumber(pageNumber);
    s.setStatusText("Printing...");
    s.setPageCount(s.pageCount() + 1);
    requireEngine().startPage();
    statusWindow_.clearPreview();
}

bool PrintJob::printRow(const uint8_t* c1, const uint8_t* c2, const uint8_t* c3, const uint8_t* c4, int32_t count,
                        int32_t rowIndex) {
    if (services_.switches.debugPrintMode == 1) return false;
    try {
        JobStatus& s = services_.status;
        requirePrepared();
        // A negative index marks a colour row, which is separated and previewed but not sent. Two
        // printed rows without a colour row between them send the same inks twice.
        if (rowIndex < 0) {
            // Exact ink rows carry their six amounts in the first two channels.
            if (c1 == nullptr || c2 == nullptr || (c3 == nullptr && s.inputMode() != VZ_INPUT_DIRECT_INKS))
                throw std::invalid_argument("colour row without channels");
            separator_.separate(s.inputMode(), c1, c2, c3, c4, count, table_);
            showPreviewRow();
            return false;
        }
        if (services_.switches.debugPrintMode == 2) return false;
        // Relaxed order is enough, as the flag stands alone and announces no other data.
        if (services_.switches.abortRequested.load(std::memory_order_relaxed)) {
            // The host asked to stop: the row is not printed and the job reads as
            // ended, as after an abort in the status window.
            s.setState(1);
            return false;
        }
        s.setCurrentRow(rowIndex);
        DeviceEngine& engine = requireEngine();
        std::array<const uint8_t*, kMaxPlanes> inkRows{};
        // The clamp keeps the loop inside the fixed array, and the span passes on just the planes
        // that were filled.
        const int32_t planes = std::clamp(separator_.planeCount(), 0, kMaxPlanes);
        for (int32_t p = 0; p < planes; ++p) inkRows[std::size_t(p)] = std::as_const(separator_).inkRow(p);
        engine.printRow(std::span(inkRows.data(), std::size_t(planes)));
        // Rows go out behind the caller; the page's last row waits for them, so a
        // failed write is told by the time the host's loop ends.
        if (rowIndex + 1 >= s.printHeight()) engine.drain();
        s.setBytesSent(clampToInt32(engine.bytesWritten()));
        if (engine.writeError()) {
            failure_ = "the device stream could not be written";
            statusWindow_.forceRefresh();
            s.setStatusText("Print Error Detected!");
            // An exception here would reach the outer handler and replace the write error in
            // failure_ with its own reason.
            try {
                refreshStatus();
            } catch (...) {
            }
            return true;
        }
        // Trouble with the status display must not count as a failed row, which is what the outer
        // handler would make of it.
        try {
            refreshStatus();
        } catch (...) {
        }
        return false;
    } catch (...) {
        failure_ = currentErrorReason();
        return true;
    }
}

// Fills separator_ from two bitmaps in place of a colour row; a printRow call with an index of
// zero or more then sends it.
bool PrintJob::printInkRow(const uint8_t* first, const uint8_t* second, int32_t count) {
    if (services_.switches.debugPrintMode == 1) return false;
    try {
        requirePrepared();
        separator_.separateTwoBitmaps(first, second, count, table_);
        showPreviewRow();
        return false;
    } catch (...) {
        failure_ = currentErrorReason();
        return true;
    }
}

// the device needs nothing at a page's end
void PrintJob::endPage() { requireEngine(); }
void PrintJob::startCut() { requireEngine().startCut(); }
void PrintJob::printVector(int32_t flags, double x, double y) {
    requireEngine().plotTo(flags, float(x), float(y));
}
void PrintJob::endCut() { requireEngine().endCut(); }

void PrintJob::endDoc() {
    services_.status.setStatusText("Printing Footer...");
    requireEngine().writeFooter();
}

// The status is shown before finish, which may take a while, and the byte count is read after it
// so that the end of the stream is included. Without an engine the window is still closed, and the
// engine itself stays until finalize.
void PrintJob::closePrinter() {
    JobStatus& s = services_.status;
    s.setState(1);
    s.setStatusText("Finalizing Printjob...");
    statusWindow_.forceRefresh();
    try {
        refreshStatus();
    } catch (...) {
    }
    if (engine_) {
        engine_->finish();
        s.setBytesSent(clampToInt32(engine_->bytesWritten()));
    }
    statusWindow_.close();
}

// Clears the abort request so that it does not stop the next job. failure_ is left alone because
// callers such as printSheet ask for the reason afterwards.
void PrintJob::finalize() {
    services_.switches.abortRequested.store(false, std::memory_order_relaxed);
    table_.free();
    separator_.free();
    statusWindow_.close();
    thumbnail_.clear();
    engine_.reset();
    config_.reset();
}

void PrintJob::insertSpotColor(int32_t red, int32_t green, int32_t blue, int32_t radius, int32_t L, int32_t a,
                               int32_t b) {
    // The qualifier is needed: inside the class the plain name would find this method and not the
    // free function.
    vz::insertSpotColor(table_, red, green, blue, radius, L, a, b);
}

void PrintJob::refreshStatus() {
    statusWindow_.refresh(services_.status, engine_ && engine_->writeError());
}

void PrintJob::showPreviewRow() {
    if (!statusWindow_.isOpen() || !engine_) return;
    const JobStatus& s = services_.status;
    // The current row is set by the printed row, which follows its colour row; while the colours
    // of row 5 arrive it still reads 4. The window is drawn only when the thumbnail returns a row.
    if (std::optional<int32_t> row = thumbnail_.addRow(separator_, s.currentRow(), s.printHeight()))
        statusWindow_.previewRow(*row, thumbnail_.planes());
}

}  // namespace vz
