// The base engine: output channel, row buffers, screen angles and screen mode.
#include "output/print_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "output/raster_packing.h"

namespace vz {

// Opens a spool job or an output file, sends bytes to it while counting them, and keeps the row
// buffers and plane screens that derived engines fill. A successful OpenOutput has to come before
// WriteBytes, and CloseOutput ends what it began. WriteError ties these together: a failed write
// sets it, and it stays set until Create or the next successful OpenOutput. AllocateRow has to run
// before SetScreenAngles and ClearRow, which do nothing without a row.
TPrintEngine::TPrintEngine(EngineContext context) : context_(std::move(context)) {}

TPrintEngine::~TPrintEngine() {
    FreeRow();
    if (PrinterHandle) PrinterHandle->close();
}

void TPrintEngine::Create() {
    WriteError = false;
    TotalWritten = 0;
    halftoner = screeningKernel;
    ScreenMode = 1;
    OutputOpen = 0;
    Row.reset();
}

void TPrintEngine::Reserved1() { throw std::logic_error("abstract engine operation called"); }

void TPrintEngine::PlotTo(int32_t, float, float) {}

uint8_t* TPrintEngine::AllocateRow(int32_t planes, int32_t bitsPerDot, bool withErrorRows, int32_t width) {
    // The old record goes before the arguments are checked, so a rejected call leaves the engine
    // with no row at all.
    FreeRow();
    if (planes < 1 || planes > kMaxPlanes) throw std::invalid_argument("plane count outside 1..8");
    if (width < 1 || width > (1 << 24)) throw std::invalid_argument("row width outside 1..16777216 dots");
    auto row = std::make_unique<RowRecord>();
    row->Width = width;
    row->PlaneCount = planes;
    row->Direction = 1;
    for (int i = 0; i < planes; ++i) {
        row->PlaneOrder[std::size_t(i)] = i;
        // 65536 is 1.0 in 16.16 fixed point, so with a zero Sin each plane starts at angle 0 until
        // SetScreenAngles is called.
        row->Screen[std::size_t(i)].Cos = 65536;
        row->PlaneData[std::size_t(i)].assign(std::size_t(width) + 8, 0);
        if (withErrorRows) row->ErrorRow[std::size_t(i)].assign(std::size_t(width) + 8, 0);
    }
    row->Packed.assign(compressedBufferSize(width, bitsPerDot), 0);
    Row = std::move(row);
    // The buffer belongs to Row; the pointer dies with the next AllocateRow or FreeRow.
    return Row->Packed.data();
}

bool TPrintEngine::OpenOutput(int32_t printerIndex, std::string_view documentName, std::string_view outputFile) {
    // Set first so that each early return below leaves the engine marked as failed; only the
    // success path clears it.
    WriteError = true;
    TotalWritten = 0;
    if (PrinterHandle) {
        PrinterHandle->close();
        PrinterHandle.reset();
        OutputOpen = 0;
    }
    Document.DocumentName = documentName;
    Document.OutputFile = outputFile;

    std::optional<PrinterEntry> queue = context_.spooler.printerAt(printerIndex);
    if (queue) {
        DeviceName = queue->deviceName;
        DriverName = queue->driverName;
        PortName = queue->portName;
    }
    std::unique_ptr<SpoolJob> job;
    // An output file takes precedence over the queue, though the queue's names are still recorded
    // above when the index is known.
    if (!outputFile.empty()) {
        // writing a file needs no queue
        job = context_.spooler.openOutputFile();
    } else if (queue) {
        job = context_.spooler.openPrinter(queue->deviceName);
    }
    if (!job) return false;

    if (!job->startDocument(Document.DocumentName, Document.OutputFile)) {
        context_.interaction.messageBox(std::to_string(context_.spooler.lastErrorCode()), "", MessageButtons::Ok,
                                        MessageIcon::Error);
        job->close();
        return false;
    }
    // From here the document is already started, so a failure has to end it before closing the
    // job.
    if (!job->startPage()) {
        job->endDocument();
        job->close();
        return false;
    }
    PrinterHandle = std::move(job);
    OutputOpen = 1;
    WriteError = false;
    return true;
}

bool TPrintEngine::CloseOutput() {
    if (!PrinterHandle) {
        OutputOpen = 0;
        return false;
    }
    // Both results are stored before they are tested, so the document is ended even when ending
    // the page failed. The return value reports only the close; page and document failures show up
    // in WriteError.
    const bool pageEnded = PrinterHandle->endPage();
    // the last buffered block goes out here; its failure is a write failure
    const bool documentEnded = PrinterHandle->endDocument();
    if (!pageEnded || !documentEnded) WriteError = true;
    const bool closed = PrinterHandle->close();
    PrinterHandle.reset();
    OutputOpen = 0;
    return closed;
}

bool TPrintEngine::WriteBytes(const uint8_t* buffer, int32_t count) {
    // A negative count must stop here, because the cast to size_t below would turn it into a huge
    // length.
    if (!PrinterHandle || count < 0) {
        WriteError = true;
        return false;
    }
    std::size_t accepted = 0;
    const bool ok = PrinterHandle->write({buffer, std::size_t(count)}, accepted);
    // Bytes accepted before a failure still count, so the total follows what the job took rather
    // than what was asked.
    TotalWritten += int64_t(accepted);
    if (!ok) WriteError = true;
    return ok;
}

void TPrintEngine::SetScreenAngles(const std::array<double, kMaxPlanes>& angles) {
    if (!Row) return;
    for (std::size_t i = 0; i < kMaxPlanes; ++i) {
        double a = angles[i];
        // Written as a negation so that NaN, which fails every comparison, also becomes 0.
        if (!(a >= 0)) a = 0;
        if (a > 90) a = 90;
        const double radians = a * std::numbers::pi / 180.0;
        ScreenWalker& s = Row->Screen[i];
        s.OriginU = 0;
        s.OriginV = 0;
        // 16.16 fixed point: 45 degrees gives 0.70711 x 65536, rounded to 46341, for both Cos and
        // Sin.
        s.Cos = int32_t(std::nearbyint(std::cos(radians) * 65536.0));
        s.Sin = int32_t(std::nearbyint(std::sin(radians) * 65536.0));
    }
}

void TPrintEngine::FreeRow() { Row.reset(); }

void TPrintEngine::ClearRow() {
    if (!Row) return;
    for (int i = 0; i < Row->PlaneCount; ++i)
        if (uint8_t* data = Row->plane(i)) std::fill(data, data + Row->Width, uint8_t(255));
}

void TPrintEngine::SetScreenMode(int32_t mode) {
    ScreenMode = mode;
    halftoner = mode != 0 ? screeningKernel : errorDiffusionKernel;
    // Set B gets twice the levels of set A here whatever the ink set; ConfigurePlanes rebuilds
    // both with the factor of the current ink set, so it has to run after this call.
    const int32_t a = BitsPerDot == 2 ? 3 : 1;
    tables().BuildLevelTables(mode != 0, a, 2 * a);
}

}  // namespace vz
