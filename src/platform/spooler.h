// The print system as the printer output sees it: the list of print queues, and
// raw documents sent to a queue or written to an output file instead.
// CupsSpooler is the Linux implementation, through libcups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz {

struct PrinterEntry {
    std::string deviceName;  // the queue's name ("name" or "name/instance")
    std::string driverName;  // its make and model
    std::string portName;    // its device address
};

// One open queue (or output file) carrying one raw document.
class SpoolJob {
public:
    virtual ~SpoolJob() = default;
    // Starts a raw document; with a non-empty output file the bytes go to that file.
    virtual bool startDocument(std::string_view documentName, std::string_view outputFile) = 0;
    virtual bool startPage() = 0;
    // Takes `bytes`; `accepted` is how many the queue took (all of them on
    // success, 0 when the block holding them could not be delivered).
    virtual bool write(std::span<const uint8_t> bytes, std::size_t& accepted) = 0;
    virtual bool endPage() = 0;
    // Delivers what is still buffered and completes the document.
    virtual bool endDocument() = 0;
    virtual bool close() = 0;
};

class Spooler {
public:
    virtual ~Spooler() = default;
    // The queues in the order the system lists them.
    virtual std::vector<PrinterEntry> printers() = 0;
    // The queue at `index` of that list, -1 the default queue; nullopt when there is none.
    virtual std::optional<PrinterEntry> printerAt(int32_t index) = 0;
    // Null when the queue cannot be opened.
    virtual std::unique_ptr<SpoolJob> openPrinter(std::string_view deviceName) = 0;
    // A job whose document goes to the output file given at startDocument; no queue needed.
    virtual std::unique_ptr<SpoolJob> openOutputFile() = 0;
    // The code and text of the last failure of this spooler's jobs.
    virtual int32_t lastErrorCode() const = 0;
    virtual std::string lastErrorText() const = 0;
};

// The last failure, shared by a spooler and the jobs it opened.
struct SpoolError {
    int32_t code = 0;
    std::string text;
    void set(int32_t c, std::string t) {
        code = c;
        text = std::move(t);
    }
};

// Bytes are handed on in blocks of at least this size (the last one may be shorter).
inline constexpr std::size_t kSpoolBlockSize = 64 * 1024;

// Writes a raw document to a file, in blocks; failures carry errno and its text.
std::unique_ptr<SpoolJob> makeFileSpoolJob(std::shared_ptr<SpoolError> error);

class CupsSpooler final : public Spooler {
public:
    CupsSpooler();
    std::vector<PrinterEntry> printers() override;
    std::optional<PrinterEntry> printerAt(int32_t index) override;
    std::unique_ptr<SpoolJob> openPrinter(std::string_view deviceName) override;
    std::unique_ptr<SpoolJob> openOutputFile() override;
    int32_t lastErrorCode() const override { return error_->code; }
    std::string lastErrorText() const override { return error_->text; }

private:
    std::shared_ptr<SpoolError> error_;
};

}  // namespace vz
