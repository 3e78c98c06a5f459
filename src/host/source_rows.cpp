#include "host/source_rows.h"

#include <pthread.h>

#include <csignal>

namespace riphost {

namespace {
// Rows made ahead of the loop, the one it holds included.
constexpr int64_t kSlots = 8;
}  // namespace

SourceRows::SourceRows(ImageReader& image, const InputColour& colour, int64_t printHeight, bool threaded)
    : image_(image), colour_(colour), printHeight_(printHeight), inputMode_(colour.inputMode()),
      row_(std::size_t(image.info().width) * std::size_t(image.info().channels())),
      converted_(std::size_t(image.info().width) * std::size_t(colour.outputChannels())) {
    const int64_t slots = threaded ? kSlots : 1;
    for (int64_t i = 0; i < slots; ++i) slots_.emplace_back(inputMode_, image.info().width);
    if (threaded) reader_ = std::thread([this] { readAhead(); });
}

SourceRows::~SourceRows() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (reader_.joinable()) reader_.join();
}

int64_t SourceRows::sourceOf(int64_t printRow) const {
    const int64_t height = image_.info().height;
    return printHeight_ > 1 ? printRow * (height - 1) / (printHeight_ - 1) : 0;
}

// The next shown picture row read, converted and split into `slot`; false after
// the last one.
bool SourceRows::make(ChannelSplitter& slot) {
    for (; nextPrintRow_ < printHeight_; ++nextPrintRow_) {
        const int64_t source = sourceOf(nextPrintRow_);
        if (source == lastShown_) continue;
        for (; rowsRead_ <= source; ++rowsRead_) image_.readRow(row_);
        if (colour_.copiesOnly() && row_.size() == converted_.size()) {
            slot.split(row_);
        } else {
            colour_.convert(row_, converted_);
            slot.split(converted_);
        }
        lastShown_ = source;
        return true;
    }
    return false;
}

void SourceRows::readAhead() {
    // Interrupts are the printing loop's to see.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    for (int64_t m = 0;; ++m) {
        {
            // Row m goes into a slot the loop no longer holds.
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stop_ || m < taken_ + kSlots - 1; });
            if (stop_) return;
        }
        bool made = false;
        std::exception_ptr failure;
        try {
            made = make(slots_[std::size_t(m % kSlots)]);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (made) made_ = m + 1;
            failure_ = failure;
            finished_ = !made;
        }
        changed_.notify_all();
        if (!made) return;
    }
}

const ChannelSplitter& SourceRows::next() {
    if (!reader_.joinable()) {
        if (failure_) std::rethrow_exception(failure_);
        try {
            if (!make(slots_[0])) throw ImageError("the picture has no more rows");
        } catch (...) {
            failure_ = std::current_exception();
            throw;
        }
        return slots_[0];
    }
    std::unique_lock<std::mutex> lock(mutex_);
    ++taken_;  // the row held until now is free
    changed_.notify_all();
    changed_.wait(lock, [&] { return made_ >= taken_ || finished_; });
    if (made_ < taken_) {
        if (failure_) std::rethrow_exception(failure_);
        throw ImageError("the picture has no more rows");
    }
    return slots_[std::size_t((taken_ - 1) % kSlots)];
}

}  // namespace riphost
