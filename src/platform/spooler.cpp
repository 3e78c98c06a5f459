// Print queues and raw documents through libcups; output files through POSIX writes.
#include "platform/spooler.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/system_error_text.h"

namespace vz {

namespace {

// Collects small writes into blocks and hands each full block to `send`.
class BlockBuffer {
public:
    // Reserves the full block once; clear keeps the capacity, so later blocks need no new
    // allocation.
    BlockBuffer() { block_.reserve(kSpoolBlockSize); }
    template <typename Send>
    bool add(std::span<const uint8_t> bytes, Send&& send) {
        // A failed block does not stop the loop: the remaining bytes are still collected and sent,
        // and the failure is remembered for the result.
        bool ok = true;
        while (!bytes.empty()) {
            // Never zero here, because a full block is flushed at once; so each round makes
            // progress. With room for 10 bytes, an add of 25 fills the block with 10, sends it and
            // goes on with the other 15.
            const std::size_t room = kSpoolBlockSize - block_.size();
            const std::size_t take = bytes.size() < room ? bytes.size() : room;
            block_.insert(block_.end(), bytes.begin(), bytes.begin() + std::ptrdiff_t(take));
            bytes = bytes.subspan(take);
            // The flush stands before ok so that it runs even after an earlier failure.
            if (block_.size() == kSpoolBlockSize) ok = flush(send) && ok;
        }
        return ok;
    }
    template <typename Send>
    bool flush(Send&& send) {
        if (block_.empty()) return true;
        const bool ok = send(std::span<const uint8_t>(block_));
        // The block is dropped whether or not send succeeded; a failed block is not sent again.
        block_.clear();
        return ok;
    }

private:
    std::vector<uint8_t> block_;
};

// Writes a raw document to a file. The descriptor is the whole state: it is open from
// startDocument to endDocument, and page calls merely report whether it is. Errors go into the
// SpoolError shared with whoever made the job.
class FileSpoolJob final : public SpoolJob {
public:
    explicit FileSpoolJob(std::shared_ptr<SpoolError> error) : error_(std::move(error)) {}
    // Closes the descriptor of a document that was never ended; bytes still in the buffer are not
    // written then.
    ~FileSpoolJob() override { closeFile(); }

    bool startDocument(std::string_view, std::string_view outputFile) override {
        if (outputFile.empty()) return fail(EINVAL);
        fd_ = ::open(std::string(outputFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        return fd_ >= 0 || fail(errno);
    }
    bool startPage() override { return fd_ >= 0; }
    bool write(std::span<const uint8_t> bytes, std::size_t& accepted) override {
        accepted = 0;
        if (fd_ < 0) return fail(EBADF);
        // On failure accepted stays 0, even if some blocks of this call have reached the file. On
        // success the bytes may still be waiting in the buffer, so a write error can show up in a
        // later write or in endDocument.
        if (!buffer_.add(bytes, [this](std::span<const uint8_t> block) { return send(block); })) return false;
        accepted = bytes.size();
        return true;
    }
    bool endPage() override { return fd_ >= 0; }
    bool endDocument() override {
        if (fd_ < 0) return false;
        const bool flushed = buffer_.flush([this](std::span<const uint8_t> block) { return send(block); });
        // closeFile comes first so that the descriptor is closed even after a failed flush.
        // Closing can itself report an error, which then makes the document fail.
        return closeFile() && flushed;
    }
    bool close() override { return true; }

private:
    // write may take just part of a block, so the loop goes on with the rest and repeats a call
    // that a signal interrupted. A result of 0 sets no errno and is reported as EIO, which also
    // keeps the loop from running forever.
    bool send(std::span<const uint8_t> block) {
        while (!block.empty()) {
            const ssize_t n = ::write(fd_, block.data(), block.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return fail(n < 0 ? errno : EIO);
            block = block.subspan(std::size_t(n));
        }
        return true;
    }
    bool closeFile() {
        if (fd_ < 0) return true;
        const int result = ::close(fd_);
        // Reset before the result is looked at, so the descriptor is not closed a second time,
        // even when close failed.
        fd_ = -1;
        return result == 0 || fail(errno);
    }
    bool fail(int code) {
        error_->set(code, systemErrorText(code));
        return false;
    }

    std::shared_ptr<SpoolError> error_;
    int fd_ = -1;
    BlockBuffer buffer_;
};

void setCupsError(SpoolError& error) { error.set(int32_t(cupsLastError()), cupsLastErrorString()); }

// Sends a raw document to a CUPS queue, or passes everything to a file job when startDocument
// names an output file. It owns the destination, the connection and the destination info, and
// release frees them. While file_ is set, the calls for pages, data and the end of the document go
// there and the CUPS members other than dest_ stay unused.
class CupsSpoolJob final : public SpoolJob {
public:
    CupsSpoolJob(cups_dest_t* dest, std::shared_ptr<SpoolError> error) : dest_(dest), error_(std::move(error)) {}
    ~CupsSpoolJob() override { release(); }

    bool startDocument(std::string_view documentName, std::string_view outputFile) override {
        if (!outputFile.empty()) {
            // the document goes to the file instead of the queue
            file_ = makeFileSpoolJob(error_);
            return file_->startDocument(documentName, outputFile);
        }
        // a connection of the job's own to the scheduler the client is configured
        // for (which may be a local socket; the queue's advertised address may not answer)
        http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
        // The early returns leave http_ and info_ as they are; release frees whatever was
        // obtained.
        if (http_ == nullptr) return fail();
        info_ = cupsCopyDestInfo(http_, dest_);
        if (info_ == nullptr) return fail();
        const std::string title(documentName);
        if (cupsCreateDestJob(http_, dest_, info_, &jobId_, title.c_str(), 0, nullptr) != IPP_STATUS_OK)
            return fail();
        // The job already exists on the scheduler at this point, so a document that cannot be
        // started must be cancelled or an empty job would stay in the queue.
        if (cupsStartDestDocument(http_, dest_, info_, jobId_, title.c_str(), CUPS_FORMAT_RAW, 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE) {
            // The error is copied before the cancel, because that request would replace the last
            // error CUPS keeps.
            setCupsError(*error_);
            cupsCancelDestJob(http_, dest_, jobId_);
            jobId_ = 0;
            return false;
        }
        // Set only when the scheduler is ready for data; write, the page calls and release all
        // depend on it.
        documentOpen_ = true;
        return true;
    }
    bool startPage() override { return file_ ? file_->startPage() : documentOpen_; }
    bool write(std::span<const uint8_t> bytes, std::size_t& accepted) override {
        if (file_) return file_->write(bytes, accepted);
        accepted = 0;
        if (!documentOpen_) return false;
        // As with the file job, success means buffered or sent. The last, partly filled block
        // leaves in endDocument.
        if (!buffer_.add(bytes, [this](std::span<const uint8_t> block) { return send(block); })) return false;
        accepted = bytes.size();
        return true;
    }
    bool endPage() override { return file_ ? file_->endPage() : documentOpen_; }
    bool endDocument() override {
        if (file_) return file_->endDocument();
        if (!documentOpen_) return false;
        // Cleared first, so that release does not cancel a job whose document was ended, even if
        // finishing it fails.
        documentOpen_ = false;
        const bool flushed = buffer_.flush([this](std::span<const uint8_t> block) { return send(block); });
        // The document is finished even when the last flush failed, since the request on the
        // connection is still open. Either failure makes the result false.
        if (cupsFinishDestDocument(http_, dest_, info_) != IPP_STATUS_OK) return fail();
        return flushed;
    }
    // True the first time and false after that, because release sets dest_ to null. Closing before
    // endDocument cancels the job.
    bool close() override {
        const bool wasOpen = dest_ != nullptr;
        release();
        return wasOpen;
    }

private:
    bool send(std::span<const uint8_t> block) {
        if (cupsWriteRequestData(http_, reinterpret_cast<const char*>(block.data()), block.size()) !=
            HTTP_STATUS_CONTINUE)
            return fail();
        return true;
    }
    bool fail() {
        setCupsError(*error_);
        return false;
    }
    // Runs from close and again from the destructor; the null pointers and the cleared flag make
    // the second run do nothing. An open document is finished and cancelled first, as both calls
    // need the connection, the destination and, for the finish, the info.
    void release() {
        if (documentOpen_) {
            // closed without ending the document: the job is not printed
            cupsFinishDestDocument(http_, dest_, info_);
            cupsCancelDestJob(http_, dest_, jobId_);
            documentOpen_ = false;
        }
        if (info_) cupsFreeDestInfo(info_);
        if (http_) httpClose(http_);
        if (dest_) cupsFreeDests(1, dest_);
        info_ = nullptr;
        http_ = nullptr;
        dest_ = nullptr;
    }

    // Owned by the job and freed as a list of one.
    cups_dest_t* dest_;
    std::shared_ptr<SpoolError> error_;
    std::unique_ptr<SpoolJob> file_;
    http_t* http_ = nullptr;
    cups_dinfo_t* info_ = nullptr;
    int jobId_ = 0;
    bool documentOpen_ = false;
    BlockBuffer buffer_;
};

// Copies the strings, so the entry stays valid after the destination is freed. An instance is
// joined with a slash, giving "laser/draft" for instance draft of queue laser, the form
// openPrinter splits again. Options the queue does not have leave their fields as they were.
PrinterEntry entryOf(const cups_dest_t& dest) {
    PrinterEntry entry;
    entry.deviceName = dest.name;
    if (dest.instance) (entry.deviceName += '/') += dest.instance;
    if (const char* model = cupsGetOption("printer-make-and-model", dest.num_options, dest.options))
        entry.driverName = model;
    if (const char* uri = cupsGetOption("device-uri", dest.num_options, dest.options)) entry.portName = uri;
    return entry;
}

}  // namespace

std::unique_ptr<SpoolJob> makeFileSpoolJob(std::shared_ptr<SpoolError> error) {
    return std::make_unique<FileSpoolJob>(std::move(error));
}

// The error record is shared, so a job can still report into it after the spooler is gone.
CupsSpooler::CupsSpooler() : error_(std::make_shared<SpoolError>()) {}

std::vector<PrinterEntry> CupsSpooler::printers() {
    cups_dest_t* dests = nullptr;
    // The count is needed again for freeing, since the array and its strings are released
    // together.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<PrinterEntry> list;
    for (int i = 0; i < count; ++i) list.push_back(entryOf(dests[i]));
    cupsFreeDests(count, dests);
    return list;
}

std::optional<PrinterEntry> CupsSpooler::printerAt(int32_t index) {
    if (index == -1) {
        // A null name asks CUPS for the default destination.
        cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (dest == nullptr) {
            setCupsError(*error_);
            return std::nullopt;
        }
        PrinterEntry entry = entryOf(*dest);
        cupsFreeDests(1, dest);
        return entry;
    }
    // The list is fetched anew for each call, so an index may mean another queue once queues have
    // been added or removed.
    std::vector<PrinterEntry> list = printers();
    if (index < 0 || std::size_t(index) >= list.size()) return std::nullopt;
    return list[std::size_t(index)];
}

std::unique_ptr<SpoolJob> CupsSpooler::openPrinter(std::string_view deviceName) {
    const std::string full(deviceName);
    const std::size_t slash = full.find('/');
    // Without a slash, substr up to npos takes the whole name and the instance stays empty, which
    // is passed as null. "laser/draft" becomes queue laser with instance draft.
    const std::string name = full.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : full.substr(slash + 1);
    cups_dest_t* dest =
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), instance.empty() ? nullptr : instance.c_str());
    if (dest == nullptr) {
        setCupsError(*error_);
        return nullptr;
    }
    // The job takes over dest and frees it, so it must not be freed here.
    return std::make_unique<CupsSpoolJob>(dest, error_);
}

std::unique_ptr<SpoolJob> CupsSpooler::openOutputFile() { return makeFileSpoolJob(error_); }

}  // namespace vz
