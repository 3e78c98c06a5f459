#include "host/source_rows.h"

#include <pthread.h>

#include <csignal>

namespace riphost {

namespace {
// Rows made ahead of the loop, the one it holds included.
constexpr int64_t kSlots = 8;
// The rows measured for the choice, once the driver's rows in flight have filled
// up, and the share of the loop's time that making them must take for a thread
// of their own to pay.
constexpr int64_t kFirstMeasured = 64, kMeasuredRows = 64;
constexpr int kWorthAThreadPercent = 40;
}  // namespace

SourceRows::SourceRows(ImageReader& image, const InputColour& colour, int64_t printHeight, bool mayReadAhead)
    : image_(image), colour_(colour), printHeight_(printHeight),
      row_(std::size_t(image.info().width) * std::size_t(image.info().channels())),
      converted_(std::size_t(image.info().width) * std::size_t(colour.outputChannels())),
      measuring_(mayReadAhead) {
    const int64_t slots = mayReadAhead ? kSlots : 1;
    for (int64_t i = 0; i < slots; ++i) slots_.emplace_back(colour.inputMode(), image.info().width);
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

// A row made on the caller's thread, timed while the choice is open.
const ChannelSplitter& SourceRows::nextHere() {
    if (failure_) std::rethrow_exception(failure_);
    const Clock::time_point start = Clock::now();
    const bool measured = measuring_ && taken_ >= kFirstMeasured;
    if (measured && taken_ > kFirstMeasured) loopTime_ += start - lastReturn_;
    ChannelSplitter& slot = slots_[std::size_t(made_ % int64_t(slots_.size()))];
    try {
        if (!make(slot)) throw ImageError("the picture has no more rows");
    } catch (...) {
        failure_ = std::current_exception();
        throw;
    }
    ++made_, ++taken_;
    lastReturn_ = Clock::now();
    if (measured) {
        makeTime_ += lastReturn_ - start;
        loopTime_ += lastReturn_ - start;
        if (taken_ == kFirstMeasured + kMeasuredRows) {
            measuring_ = false;
            if (makeTime_ * 100 > loopTime_ * kWorthAThreadPercent)
                reader_ = std::thread([this, first = made_] { readAhead(first); });
        }
    }
    return slot;
}

void SourceRows::readAhead(int64_t first) {
    // Interrupts are the printing loop's to see.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    for (int64_t m = first;; ++m) {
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
    if (!reader_.joinable()) return nextHere();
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
