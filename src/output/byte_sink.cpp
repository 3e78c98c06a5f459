// The spooler's raw documents as byte sinks.
#include "output/byte_sink.h"

#include <string>

namespace vz {

namespace {

// Owns a started job whose page is already open. finish() is the orderly end; destroying the sink
// without it only closes the job, ending neither page nor document.
class SpoolSink final : public ByteSink {
public:
    explicit SpoolSink(std::unique_ptr<SpoolJob> job) : job_(std::move(job)) {}
    ~SpoolSink() override {
        if (job_) job_->close();
    }

    bool write(std::span<const uint8_t> bytes, std::size_t& accepted) override {
        accepted = 0;
        return job_ && job_->write(bytes, accepted);
    }

    bool finish() override {
        // A second finish() fails here, as write() does once the job is gone.
        if (!job_) return false;
        // Each result is kept in its own variable so that a failed endPage() still lets the
        // document end and the job close.
        const bool pageEnded = job_->endPage();
        // the last buffered block goes out here; its failure is a write failure
        const bool documentEnded = job_->endDocument();
        const bool closed = job_->close();
        // Leaves the destructor nothing to close again.
        job_.reset();
        return pageEnded && documentEnded && closed;
    }

private:
    std::unique_ptr<SpoolJob> job_;
};

}  // namespace

std::unique_ptr<ByteSink> openSpoolOutput(Spooler& spooler, UserInteraction& interaction, int32_t printerIndex,
                                          std::string_view documentName, std::string_view outputFile) {
    std::unique_ptr<SpoolJob> job;
    if (!outputFile.empty()) {
        // writing a file needs no queue
        job = spooler.openOutputFile();
    } else if (std::optional<PrinterEntry> queue = spooler.printerAt(printerIndex)) {
        job = spooler.openPrinter(queue->deviceName);
    }
    // Also reached when the list has no printer at this index.
    if (!job) return nullptr;
    if (!job->startDocument(documentName, outputFile)) {
        interaction.messageBox(std::to_string(spooler.lastErrorCode()), "", MessageButtons::Ok, MessageIcon::Error);
        job->close();
        return nullptr;
    }
    // From here the document is started, so a failure has to end it before closing.
    if (!job->startPage()) {
        job->endDocument();
        job->close();
        return nullptr;
    }
    return std::make_unique<SpoolSink>(std::move(job));
}

}  // namespace vz
