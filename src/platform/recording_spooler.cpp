// The recording spooler and its jobs.
#include "platform/recording_spooler.h"

namespace vz {

// A job keeps nothing but its device name and an index; the call log, the documents and the error
// code all go into the spooler it refers to. That spooler must therefore outlive each of its jobs.
class RecordingSpoolJob final : public SpoolJob {
public:
    RecordingSpoolJob(RecordingSpooler& owner, std::string deviceName)
        : owner_(owner), deviceName_(std::move(deviceName)) {}

    bool startDocument(std::string_view documentName, std::string_view outputFile) override {
        owner_.calls.push_back("startDocument " + std::string(documentName));
        if (owner_.failStartDocument) return fail();
        owner_.documents.push_back({deviceName_, std::string(documentName), std::string(outputFile), {}, false});
        // An index is kept instead of a pointer because a later push_back, from this or another
        // job, may move the documents in memory.
        document_ = owner_.documents.size() - 1;
        return true;
    }
    bool startPage() override {
        owner_.calls.push_back("startPage");
        // The short circuit sets the error code only when the failure was asked for.
        return !owner_.failStartPage || fail();
    }
    bool write(std::span<const uint8_t> bytes, std::size_t& accepted) override {
        owner_.calls.push_back("write " + std::to_string(bytes.size()));
        accepted = 0;
        if (document_ == npos) return fail();
        std::vector<uint8_t>& kept = owner_.documents[document_].bytes;
        std::size_t room = bytes.size();
        if (owner_.failWritesAfter >= 0) {
            const std::size_t limit = std::size_t(owner_.failWritesAfter);
            // The limit counts the bytes of the whole document, not of one call. With
            // failWritesAfter at 10 and 8 bytes kept, a write of 5 keeps 2, sets accepted to 2 and
            // returns false.
            room = kept.size() >= limit ? 0 : std::min(room, limit - kept.size());
        }
        kept.insert(kept.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(room));
        accepted = room;
        return room == bytes.size() || fail();
    }
    bool endPage() override {
        owner_.calls.push_back("endPage");
        return true;
    }
    bool endDocument() override {
        owner_.calls.push_back("endDocument");
        if (document_ == npos) return false;
        owner_.documents[document_].ended = true;
        return true;
    }
    bool close() override {
        owner_.calls.push_back("close");
        return true;
    }

private:
    static constexpr std::size_t npos = std::size_t(-1);
    bool fail() {
        owner_.lastError_ = owner_.errorCode;
        return false;
    }
    RecordingSpooler& owner_;
    std::string deviceName_;
    std::size_t document_ = npos;
};

std::optional<PrinterEntry> RecordingSpooler::printerAt(int32_t index) {
    // The default index passes the same range check as a given one, so an empty queue list or a
    // default outside it gives nullopt.
    if (index == -1) index = defaultIndex;
    if (index < 0 || std::size_t(index) >= queues.size()) return std::nullopt;
    return queues[std::size_t(index)];
}

std::unique_ptr<SpoolJob> RecordingSpooler::openPrinter(std::string_view deviceName) {
    calls.push_back("open " + std::string(deviceName));
    if (failOpen) {
        lastError_ = errorCode;
        return nullptr;
    }
    return std::make_unique<RecordingSpoolJob>(*this, std::string(deviceName));
}

std::unique_ptr<SpoolJob> RecordingSpooler::openOutputFile() {
    calls.push_back("open file");
    return std::make_unique<RecordingSpoolJob>(*this, std::string());
}

}  // namespace vz
