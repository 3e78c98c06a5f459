// The spool transfer: a stored print file to a queue as one raw document.
#include "output/spool_file_sender.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/system_error_text.h"

namespace vz {

namespace {

// Lets unique_ptr close the file on each early return of run(); it is not called for a null
// pointer.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// Counts 1048576 bytes to the Mb, so 1572864 bytes give "1.50 Mb".
std::string SpoolFileSender::megabytes(uint64_t bytes) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f Mb", double(bytes) / 1048576.0);
    return buffer;
}

// An empty std::function throws when called, and without a window nobody sets this one.
void SpoolFileSender::show() {
    if (changed) changed();
}

// Button presses are handled in here, so pauseDown_ and abortMark_ can change during any call of
// it from run().
void SpoolFileSender::pump() { ui_.processMessages(); }

void SpoolFileSender::setPaused(bool down) {
    pauseDown_ = down;
    // abortVisible doubles as the sign of a running transfer, so releasing Pause outside one does
    // not start the animation.
    view_.animationRunning = !down && view_.abortVisible;
    show();
}

// Only leaves a mark; run() does the stopping when it next looks at it. The animation rests while
// the question is open and, on any answer but Yes, returns to what it was before.
void SpoolFileSender::requestAbort() {
    const bool wasRunning = view_.animationRunning;
    view_.animationRunning = false;
    show();
    if (ui_.messageBox("Abort Printing?", "Spooling Print File", MessageButtons::YesNo, MessageIcon::Question) ==
        MessageAnswer::Yes) {
        pauseDown_ = false;
        abortMark_ = true;
    } else {
        view_.animationRunning = wasRunning;
    }
    show();
}

// Always returns false, so that run() can report a failure and return in one statement.
bool SpoolFileSender::unableToPrint(const std::string& text) {
    ui_.messageBox("Unable to Print!\r\r" + text, "Spooling Print File", MessageButtons::Ok, MessageIcon::Error);
    return false;
}

bool SpoolFileSender::run(const std::string& file, int32_t printerIndex) {
    view_ = SpoolFileView{};
    abortMark_ = false;
    std::error_code ec;
    view_.fileName = std::filesystem::path(file).filename().string();

    // The file first: a file that cannot be read must not leave an empty
    // document behind in the queue.
    std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) return unableToPrint(file + ": " + systemErrorText(errno));
    const uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return unableToPrint(file + ": " + ec.message());

    const std::optional<PrinterEntry> queue = spooler_.printerAt(printerIndex);
    if (queue) view_.queueName = queue->deviceName;
    show();
    pump();
    if (!queue)
        return unableToPrint(printerIndex == -1 ? "There is no default print queue."
                                                : "There is no print queue number " + std::to_string(printerIndex) + ".");

    std::unique_ptr<SpoolJob> job = spooler_.openPrinter(queue->deviceName);
    if (!job) return unableToPrint(spooler_.lastErrorText());
    if (!job->startDocument(kDocumentName, "")) {
        // The reason is fetched before the closing calls, which might otherwise replace it.
        const std::string text = spooler_.lastErrorText();
        job->close();
        return unableToPrint(text);
    }
    if (!job->startPage()) {
        const std::string text = spooler_.lastErrorText();
        // Undone in reverse order: the document was started, the page was not.
        job->endDocument();
        job->close();
        return unableToPrint(text);
    }

    view_.sizeText = megabytes(size);
    view_.sentText = megabytes(0);
    view_.animationRunning = true;
    // From here until the loop has ended running() is true.
    view_.abortVisible = true;
    show();

    bool readFailed = false, writeAborted = false;
    std::string readError;
    uint64_t sent = 0;
    std::vector<uint8_t> block(kBlockSize);
    for (;;) {
        // A file of 40000 bytes comes as blocks of 16384, 16384 and 7232 bytes, and the next read
        // returns 0.
        const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
        pump();
        if (got == 0) {
            // A read of 0 bytes means either the end of the file or an error; only ferror() tells
            // them apart.
            if (std::ferror(in.get())) {
                readFailed = true;
                readError = systemErrorText(errno);
            }
            break;
        }
        std::size_t accepted = 0;
        if (job->write(std::span<const uint8_t>(block.data(), got), accepted)) {
            view_.animationRunning = !pauseDown_;
            view_.errorVisible = false;
        } else {
            view_.animationRunning = false;
            view_.errorVisible = true;
            show();
            const std::string text = spooler_.lastErrorText();
            if (ui_.messageBox("There was a problem with the current print job.\rDo you wish to continue?",
                               "Spooling Print File", MessageButtons::AbortRetry,
                               MessageIcon::Error) != MessageAnswer::Retry) {
                ui_.messageBox("Printing Error: " + text, "Spooling Print File", MessageButtons::Ok,
                               MessageIcon::Error);
                sent += accepted;
                writeAborted = true;
                break;
            }
        }
        sent += accepted;
        view_.sentText = megabytes(sent);
        // With 40000 bytes the first block shows 40 percent and the second 81, rounded down. The
        // cap holds at 100 if the file grows after its size was taken, and the test avoids
        // dividing by 0 for a file that was empty then.
        if (size > 0) view_.percent = int32_t(std::min<uint64_t>(sent * 100 / size, 100));
        show();
        pump();
        // Messages must be handled while waiting, since releasing Pause or confirming Abort
        // arrives through them.
        while (pauseDown_ && !abortMark_) {
            pump();
            // the person takes their time; do not spin the processor meanwhile
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // An abort confirmed right after the read takes effect only here, once that block has been
        // offered to the queue.
        if (abortMark_) break;
    }

    in.reset();
    view_.abortVisible = false;
    view_.animationRunning = false;
    show();
    // Every way out of the loop passes here, so the page, document and queue are closed after an
    // abort or a read error too, before any failure is reported.
    job->endPage();
    const bool completed = job->endDocument();
    const std::string endError = completed ? std::string() : spooler_.lastErrorText();
    job->close();
    if (readFailed) return unableToPrint(file + ": " + readError);
    // The queue keeps a tail of the data until the document ends; when that
    // fails the file did not arrive whole. After the person stopped the
    // transfer the document is incomplete anyway and they know it.
    if (!completed && !writeAborted && !abortMark_) return unableToPrint(endError);
    return true;
}

}  // namespace vz
