#include "plugin/print_job.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "colour/colour_engine.h"
#include "output/screen_selection.h"
#include "platform/bitmap.h"
#include "platform/error.h"
#include "platform/folder_settings.h"
#include "vezezu_do/vezezu_do.h"

namespace vz {

namespace {

// An application-defined code the output layer uses for "nothing to report".
constexpr int32_t kQuietOpenError = 0x20000001;

int32_t clampToInt32(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

PrintJob::PrintJob(PrintJobServices services)
    : services_(services), statusWindow_(services.windows, services.ui, services.clock) {}

PrintJob::~PrintJob() = default;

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
                       int32_t inputMode, std::string_view jobName) {
    JobStatus& s = services_.status;
    try {
        s.refresh(services_.state, services_.clock.tickCount());
    } catch (...) {
    }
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
        config.screenMode = s.errorDiffusion() ? ScreenMode::Diffusion : ScreenMode(s.screenMode());
        FolderSettings folders(services_.store, services_.folders);
        HalftoneState& halftone = services_.halftone;
        halftone.screens = SelectScreens(ScreenMode(s.screenMode()), halftone.screens,
                                         ScreenSearch{folders.dataFolder(), s.resolutionX(), s.resolutionY()});
        config.screens = halftone.screens;
        config.noise = drawNoise(halftone.random, s.noiseLevel());
        config.screenAngles = s.screenAngles();
        config.sourceWidth = sourceWidth;
        config.printWidth = printWidth;
        config.printHeight = printHeight;
        config.check();
        config_ = std::move(config);

        if (sourceWidth <= 0 || sourceHeight <= 0) throw std::invalid_argument("the picture has no pixels");
        separator_.allocate(sourceWidth, s.lutPlanes());
        int32_t d = int32_t(int64_t(sourceWidth) * 200 / sourceHeight);
        previewWidth_ = std::min(d, 210);
        previewArea_ = previewWidth_ * (d <= 210 ? 200 : int32_t(int64_t(sourceHeight) * 210 / sourceWidth));
        const std::size_t planeBytes = std::size_t(std::max(previewArea_, 0)) + 8;
        previewPlanes_.assign(std::size_t(s.lutPlanes()) * planeBytes, 255);
        previewSpans_.clear();
        for (int32_t p = 0; p < s.lutPlanes(); ++p)
            previewSpans_.emplace_back(&previewPlanes_[std::size_t(p) * planeBytes], planeBytes);
        lastPreviewRow_ = -1;

        LookupTableContext context2 = lookupContext();
        table_.buildOrLoad(inputMode, s.lutPlanes(), context2);
    } catch (...) {
        failure_ = currentErrorReason();
        return true;
    }
    return false;
}

int32_t PrintJob::openPrinter() {
    JobStatus& s = services_.status;
    failure_.clear();
    std::unique_ptr<ByteSink> sink;
    if (config_) sink = openSpoolOutput(services_.spooler, services_.ui, s.printerIndex(), s.jobName(), s.outputFile());
    if (sink) {
        engine_ = std::make_unique<DeviceEngine>(*config_, services_.halftone.random, std::move(sink));
        statusWindow_.open({s.inkSet(), s.resolutionX(), s.resolutionY(), s.printWidth(), s.printHeight(),
                            previewWidth_, previewArea_, s.lutPlanes(), s.printerIndex(), s.outputFile()});
        // The thumbnail shows what an ink row means before its ink curve: each
        // curve is taken back (later inputs win, outputs no input gives stand
        // for themselves).
        for (int32_t p = 0; p < 8; ++p)
            for (int v = 0; v < 256; ++v) inverseCurves_[std::size_t(p)][std::size_t(v)] = uint8_t(v);
        for (int v = 0; v < 256; ++v) {
            InkLevels inks;
            inks.level.fill(v);
            services_.engine.ApplyInkCurves(inks);
            for (std::size_t p = 0; p < kInkCount; ++p)
                inverseCurves_[p][std::size_t(inks.level[p] & 255)] = uint8_t(v);
        }
        return 0;
    }
    int32_t code = services_.spooler.lastErrorCode();
    statusWindow_.forceRefresh();
    refreshStatus();
    std::string text = services_.spooler.lastErrorText();
    if (!config_) text = "no print job is prepared";
    if (text.empty()) text = "Error in FormatMessage: " + std::to_string(code);
    if (s.outputFile().empty() && !services_.spooler.printerAt(s.printerIndex()))
        failure_ = s.printerIndex() == -1 ? "there is no default print queue"
                                          : "there is no print queue number " + std::to_string(s.printerIndex());
    else
        failure_ = "cannot open " + (s.outputFile().empty() ? "print queue " + std::to_string(s.printerIndex())
                                                            : s.outputFile()) + ": " + text;
    if (code != kQuietOpenError)
        services_.ui.messageBox("Cant Open Printer!\r\r" + text, "", MessageButtons::Ok, MessageIcon::Error);
    return 1;
}

bool PrintJob::startDoc(std::string_view documentName) {
    JobStatus& s = services_.status;
    s.setJobName(documentName);
    s.setStatusText("Printing Header...");
    s.setPageCount(0);
    DeviceEngine& engine = requireEngine();
    engine.writeHeader();
    return engine.writeError();
}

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
        if (rowIndex < 0) {
            // Exact ink rows carry their six amounts in the first two channels.
            if (c1 == nullptr || c2 == nullptr || (c3 == nullptr && s.inputMode() != VZ_INPUT_DIRECT_INKS))
                throw std::invalid_argument("colour row without channels");
            separator_.separate(s.inputMode(), c1, c2, c3, c4, count, table_, services_.engine);
            showPreviewRow();
            return false;
        }
        if (services_.switches.debugPrintMode == 2) return false;
        if (services_.switches.abortRequested.load(std::memory_order_relaxed)) {
            // The host asked to stop: the row is not printed and the job reads as
            // ended, as after an abort in the status window.
            s.setState(1);
            return false;
        }
        s.setCurrentRow(rowIndex);
        DeviceEngine& engine = requireEngine();
        std::array<const uint8_t*, kMaxPlanes> inkRows{};
        const int32_t planes = std::clamp(separator_.planeCount(), 0, kMaxPlanes);
        for (int32_t p = 0; p < planes; ++p) inkRows[std::size_t(p)] = std::as_const(separator_).inkRow(p);
        engine.printRow(std::span(inkRows.data(), std::size_t(planes)));
        s.setBytesSent(clampToInt32(engine.bytesWritten()));
        if (engine.writeError()) {
            failure_ = "the device stream could not be written";
            statusWindow_.forceRefresh();
            s.setStatusText("Print Error Detected!");
            try {
                refreshStatus();
            } catch (...) {
            }
            return true;
        }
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

bool PrintJob::printInkRow(const uint8_t* first, const uint8_t* second, int32_t count) {
    if (services_.switches.debugPrintMode == 1) return false;
    try {
        requirePrepared();
        separator_.separateTwoBitmaps(first, second, count, services_.engine);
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

void PrintJob::finalize() {
    services_.switches.abortRequested.store(false, std::memory_order_relaxed);
    table_.free();
    separator_.free();
    statusWindow_.close();
    previewSpans_.clear();
    previewPlanes_.clear();
    engine_.reset();
    config_.reset();
}

void PrintJob::insertSpotColor(int32_t red, int32_t green, int32_t blue, int32_t radius, int32_t L, int32_t a,
                               int32_t b) {
    LookupTableContext context = lookupContext();
    vz::insertSpotColor(table_, context, red, green, blue, radius, L, a, b);
}

void PrintJob::refreshStatus() {
    statusWindow_.refresh(services_.status, engine_ && engine_->writeError());
}

void PrintJob::showPreviewRow() {
    if (!statusWindow_.isOpen() || previewWidth_ < 1 || !engine_) return;
    const JobStatus& s = services_.status;
    if (s.printHeight() <= 0) return;
    const int32_t r = int32_t(int64_t(previewArea_ / previewWidth_) * (s.currentRow() + 1) / s.printHeight());
    if (r == lastPreviewRow_ || int64_t(r) * previewWidth_ + previewWidth_ > previewArea_) return;
    const int32_t planes = std::min(separator_.planeCount(), int32_t(previewSpans_.size()));
    const int32_t sourceWidth = separator_.width();
    for (int32_t p = 0; p < planes; ++p) {
        uint8_t* thumb = &previewPlanes_[std::size_t(p) * (std::size_t(previewArea_) + 8) + std::size_t(r) * std::size_t(previewWidth_)];
        const uint8_t* ink = separator_.inkRow(p);
        const auto& inverse = inverseCurves_[std::size_t(p)];
        for (int32_t d = 0; d < previewWidth_; ++d) {
            int32_t x = previewWidth_ > 1 ? int32_t(int64_t(d) * (sourceWidth - 1) / (previewWidth_ - 1)) : 0;
            thumb[d] = inverse[ink[x]];
        }
    }
    lastPreviewRow_ = r;
    statusWindow_.previewRow(r, previewSpans_);
}

bool PrintJob::askContinue() {
    return services_.ui.messageBox("There was a problem with the current print job.\rDo you wish to continue?", "",
                                   MessageButtons::AbortRetry, MessageIcon::Warning) != MessageAnswer::Retry;
}

template <typename ColourRow>
bool PrintJob::runBitmapJob(int32_t width, int32_t height, int32_t pointX, int32_t pointY, int32_t inputMode,
                            std::string_view jobName, std::string_view documentName, ColourRow&& colourRow) {
    JobStatus& s = services_.status;
    const int32_t printWidth = int32_t(int64_t(width) * s.resolutionX() / pointX);
    const int32_t printHeight = int32_t(int64_t(height) * s.resolutionY() / pointY);
    bool failed = false;
    auto run = [&] {
        if (prepare(width, height, printWidth, printHeight, inputMode, jobName) && askContinue()) return true;
        while (openPrinter() != 0)
            if (askContinue()) return true;
        while (startDoc(documentName))
            if (askContinue()) return true;
        for (int32_t page = 1; page <= s.pageTotal(); ++page) {
            startPage(page);
            int32_t lastSource = -1;
            for (int32_t r = 0; r < printHeight && status() != 1; ++r) {
                int32_t source = printHeight > 1 ? int32_t(int64_t(r) * (height - 1) / (printHeight - 1)) : 0;
                if (source != lastSource) {
                    colourRow(source);
                    lastSource = source;
                }
                if (printRow(nullptr, nullptr, nullptr, nullptr, 0, r) && askContinue()) return true;
            }
            endPage();
        }
        endDoc();
        return false;
    };
    try {
        failed = run();
    } catch (...) {
        failure_ = currentErrorReason();
        failed = true;
    }
    closePrinter();
    finalize();
    return failed;
}

bool PrintJob::ripBitmap(const VzBitmap& bitmap, int32_t inputMode, int32_t pointX, int32_t pointY, double gamma,
                         std::string_view jobName, std::string_view documentName) {
    services_.status.refresh(services_.state, services_.clock.tickCount());
    if (pointX == 0 || pointY == 0) return false;
    checkBitmap(bitmap);
    // One bitmap has one byte per channel; exact inks need six per pixel, so such a
    // job ends with an error before it prints.
    if (inputMode == VZ_INPUT_DIRECT_INKS) {
        failure_ = "a bitmap cannot carry exact ink amounts (six bytes a pixel)";
        return true;
    }
    // The host's bitmap stays the host's: the job prints a 32-bit copy, its four
    // channels taken by byte position.
    Bitmap copy(bitmap.width, bitmap.height, 32);
    const int step = bitmap.bitsPerPixel / 8;
    for (int32_t y = 0; y < bitmap.height; ++y) {
        const uint8_t* in = bitmap.pixels + std::ptrdiff_t(y) * bitmap.stride;
        uint8_t* out = copy.row(y);
        for (int32_t x = 0; x < bitmap.width; ++x)
            for (int k = 0; k < 4; ++k) out[4 * x + k] = k < step ? in[x * step + k] : 0;
    }
    std::vector<uint8_t> channels(std::size_t(std::max(bitmap.width, 0)) * 4);
    const std::size_t w = std::size_t(std::max(bitmap.width, 0));
    services_.engine.LoadProfile(services_.state.profileName(), false, gamma);
    return runBitmapJob(bitmap.width, bitmap.height, pointX, pointY, inputMode, jobName, documentName,
                        [&](int32_t source) {
                            const uint8_t* line = copy.row(source);
                            for (std::size_t x = 0; x < w; ++x)
                                for (std::size_t k = 0; k < 4; ++k) channels[k * w + x] = line[4 * x + k];
                            printRow(&channels[0], &channels[w], &channels[2 * w], &channels[3 * w],
                                     bitmap.width, -1);
                        });
}

bool PrintJob::ripInkBitmaps(const VzBitmap& first, const VzBitmap& second, int32_t pointX, int32_t pointY,
                             std::string_view jobName, std::string_view documentName) {
    services_.status.refresh(services_.state, services_.clock.tickCount());
    if (pointX == 0 || pointY == 0) return false;
    checkBitmap(first);
    checkBitmap(second);
    if (first.width != second.width || first.height != second.height || first.bitsPerPixel != 24 ||
        second.bitsPerPixel != 24)
        throw std::invalid_argument("the two ink bitmaps must be 24-bit and of one size");
    return runBitmapJob(first.width, first.height, pointX, pointY, VZ_INPUT_CMYK, jobName, documentName, [&](int32_t source) {
        printInkRow(first.pixels + std::ptrdiff_t(source) * first.stride,
                    second.pixels + std::ptrdiff_t(source) * second.stride, first.width);
    });
}

}  // namespace vz
