// The base print engine `TPrintEngine`: the output channel, the row buffers and
// the screens per plane. Its virtual operations stand in the order of the
// engine's 17-slot operation table; device engines derive from it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "output/halftone_kernels.h"
#include "output/halftone_tables.h"
#include "output/row_record.h"
#include "platform/spooler.h"
#include "platform/user_interaction.h"

namespace vz {

// What an engine works with, owned by the plug-in object: the halftone tables
// (with the generator), the print system, the person at the machine, and where
// the settings block's `Passes` is read when a job header is written.
struct EngineContext {
    HalftoneTables& tables;
    Spooler& spooler;
    UserInteraction& interaction;
    std::function<int32_t()> passes = [] { return 4; };
};

struct DocumentInfo {
    std::string DocumentName;
    std::string OutputFile;  // empty: no output file
    std::string DataType = "RAW";
};

class TPrintEngine {
public:
    explicit TPrintEngine(EngineContext context);
    TPrintEngine(const TPrintEngine&) = delete;
    TPrintEngine& operator=(const TPrintEngine&) = delete;

    // Slot 0: the field initialisation of the virtual constructor; createEngine runs it.
    virtual void Create();
    // Slot 1: declared by the interface, without meaning; throws when called.
    virtual void Reserved1();
    virtual void SetInkSet(int32_t inkSet) = 0;
    // Frees a previous record and allocates a zero-filled one; returns the Packed buffer.
    // Throws std::invalid_argument for a plane count outside 1..8 or a width outside 1..2^24.
    virtual uint8_t* AllocateRow(int32_t planes, int32_t bitsPerDot, bool withErrorRows, int32_t width);
    virtual void ConfigurePlanes() = 0;
    virtual bool OpenOutput(int32_t printerIndex, std::string_view documentName, std::string_view outputFile);
    virtual bool CloseOutput();
    virtual bool WriteBytes(const uint8_t* buffer, int32_t count);
    virtual void WriteHeader() = 0;
    virtual void PrintRow(RowRecord& row) = 0;
    virtual void WriteFooter() = 0;
    virtual void Reserved11() {}
    virtual void StartPage() {}
    virtual void EndPage() {}
    virtual void StartCut() {}
    virtual void EndCut() {}
    virtual void PlotTo(int32_t flags, float x, float y);
    // (the destructor follows the table's slots; it frees the row record)
    virtual ~TPrintEngine();

    // Angles in degrees per plane; not >= 0 counts as 0, above 90 as 90. Resets the origins.
    void SetScreenAngles(const std::array<double, kMaxPlanes>& angles);
    void FreeRow();
    // Every plane's first Width bytes to 255 (no ink).
    void ClearRow();
    // Screening for a mode other than 0, error diffusion for 0; rebuilds the level sets.
    void SetScreenMode(int32_t mode);

    bool WriteBytes(std::string_view text) {
        return WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
    }

    // Fields in the engine's declaration order.
    int32_t OutputOpen = 0;
    std::unique_ptr<SpoolJob> PrinterHandle;
    std::string DeviceName, DriverName, PortName;
    DocumentInfo Document;
    bool WriteError = false;
    int64_t TotalWritten = 0;  // 64 bits: a long roll job passes 2 GiB
    std::unique_ptr<RowRecord> Row;
    Halftoner halftoner = screeningKernel;
    int32_t ScreenMode = 1;
    int32_t InkSet = 0;
    int32_t UnreadField = 4;  // set from the job, read by nothing
    int32_t DotStyle = 0;
    int32_t PlaneCount = 4;
    int32_t BitsPerDot = 1;
    int32_t ResolutionX = 720;
    int32_t ResolutionY = 720;
    int32_t PrintWidth = 0;
    int32_t PrintHeight = 0;

protected:
    EngineContext context_;
    HalftoneTables& tables() { return context_.tables; }
};

// Constructs an engine of class T and runs its Create slot.
template <typename T>
std::unique_ptr<T> createEngine(EngineContext context) {
    auto engine = std::make_unique<T>(std::move(context));
    engine->Create();
    return engine;
}

// The engine class the job control creates (a class reference).
using EngineClass = std::unique_ptr<TPrintEngine> (*)(EngineContext context);

}  // namespace vz
