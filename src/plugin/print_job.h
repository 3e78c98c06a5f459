// One print job at a time, driven by the host's calls: prepare (engine, screens,
// buffers, lookup table), open the output, header, pages of rows, footer, close,
// finalize; plus the cut moves. The status thumbnail is StatusThumbnail's, the
// jobs the plug-in prints from bitmaps BitmapJob's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "output/device_engine.h"
#include "output/halftone_tables.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/spooler.h"
#include "platform/user_interaction.h"
#include "plugin/colour_lookup_table.h"
#include "plugin/driver_state.h"
#include "plugin/job_status.h"
#include "plugin/job_switches.h"
#include "plugin/row_separation.h"
#include "plugin/status_thumbnail.h"
#include "plugin/status_window.h"

namespace vz {

class ColourEngine;
class SettingsStore;

struct PrintJobServices {
    DriverState& state;
    JobStatus& status;
    ColourEngine& engine;
    HalftoneState& halftone;
    Spooler& spooler;
    UserInteraction& ui;
    Clock& clock;
    SettingsStore& store;
    const Folders& folders;
    JobSwitches& switches;
    WindowFactory& windows;
};

class PrintJob {
public:
    explicit PrintJob(PrintJobServices services);
    ~PrintJob();

    // False when the job is ready, true when it could not be prepared. `mapping`
    // switches the gamut mapping on or off for this job alone.
    bool prepare(int32_t sourceWidth, int32_t sourceHeight, int32_t printWidth, int32_t printHeight,
                 int32_t inputMode, std::string_view jobName,
                 JobGamutMapping mapping = JobGamutMapping::FromSettings);
    // 0 when the output is open, 1 when it failed (the person was told why).
    int32_t openPrinter();
    // True on a write error.
    bool startDoc(std::string_view documentName);
    void startPage(int32_t pageNumber);
    // A negative row index carries a colour row; otherwise the printed row of that
    // index is made from the last colour row. True on an error.
    bool printRow(const uint8_t* c1, const uint8_t* c2, const uint8_t* c3, const uint8_t* c4, int32_t count,
                  int32_t rowIndex);
    // A row of the two-bitmap job: six ink amounts per pixel from two scanlines.
    bool printInkRow(const uint8_t* first, const uint8_t* second, int32_t count);
    void endPage();
    void startCut();
    void printVector(int32_t flags, double x, double y);
    void endCut();
    void endDoc();
    void closePrinter();
    void finalize();
    int32_t status() const { return services_.status.state(); }
    // Why the last prepare(), openPrinter(), row or bitmap job failed.
    const std::string& failureReason() const { return failure_; }
    void recordFailure(std::string reason) { failure_ = std::move(reason); }
    const PrintJobServices& services() const { return services_; }

    void insertSpotColor(int32_t red, int32_t green, int32_t blue, int32_t radius, int32_t L, int32_t a, int32_t b);

    DeviceEngine* engine() { return engine_.get(); }
    const ColourLookupTable& lookupTable() const { return table_; }
    const RowSeparator& inkRows() const { return separator_; }
    const StatusThumbnail& thumbnail() const { return thumbnail_; }

private:
    DeviceEngine& requireEngine();
    // Throws std::logic_error unless a job is prepared.
    void requirePrepared() const;
    LookupTableContext lookupContext();
    void refreshStatus();
    void showPreviewRow();

    PrintJobServices services_;
    // The engine's settings from prepare on; the engine itself from the opened output on.
    std::optional<EngineConfig> config_;
    std::unique_ptr<DeviceEngine> engine_;
    ColourLookupTable table_;
    RowSeparator separator_;
    StatusThumbnail thumbnail_;
    PrintStatus statusWindow_;
    std::string failure_;
};

}  // namespace vz
