// A spooler for tests: a fixed list of queues, every call recorded, every
// document's bytes kept, and failures on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/spooler.h"

namespace vz {

class RecordingSpooler final : public Spooler {
public:
    struct Document {
        std::string deviceName;
        std::string documentName;
        std::string outputFile;
        std::vector<uint8_t> bytes;
        bool ended = false;
    };

    std::vector<PrinterEntry> queues;  // the system's list
    int32_t defaultIndex = 0;          // the queue index -1 stands for
    bool failOpen = false;
    bool failStartDocument = false;
    bool failStartPage = false;
    // writes fail once this many bytes were accepted in a document (-1: never)
    int64_t failWritesAfter = -1;
    int32_t errorCode = 0;  // reported for every failure

    std::vector<std::string> calls;     // "open test", "startDocument", "write 12", ...
    std::vector<Document> documents;

    std::vector<PrinterEntry> printers() override { return queues; }
    std::optional<PrinterEntry> printerAt(int32_t index) override;
    std::unique_ptr<SpoolJob> openPrinter(std::string_view deviceName) override;
    std::unique_ptr<SpoolJob> openOutputFile() override;
    int32_t lastErrorCode() const override { return lastError_; }
    std::string lastErrorText() const override { return "recorded failure " + std::to_string(lastError_); }

private:
    friend class RecordingSpoolJob;
    int32_t lastError_ = 0;
};

}  // namespace vz
