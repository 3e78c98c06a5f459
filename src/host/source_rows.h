// The picture's rows a print needs, read, colour-converted and split into the
// driver's channels. A print taller than the picture repeats rows and a shorter
// one skips some: print row r shows picture row r * (height - 1) div
// (printHeight - 1), and each picture row shown is made once.
//
// The rows are made on the printing loop's thread at first; when making them
// takes a good part of the loop's time (a picture that is costly to decode),
// the rest are made a few rows ahead on a thread of their own, so the loop only
// hands rows to the driver. A cheap picture keeps the one thread: a second one
// would only move its rows from core to core.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "host/channel_splitter.h"
#include "host/image_reader.h"
#include "host/input_colour.h"

namespace riphost {

class SourceRows {
public:
    // Reads `image` for a print `printHeight` rows tall; `mayReadAhead` false keeps
    // every row on the caller's thread.
    SourceRows(ImageReader& image, const InputColour& colour, int64_t printHeight, bool mayReadAhead);
    // Stops the reading thread where it is.
    ~SourceRows();
    SourceRows(const SourceRows&) = delete;
    SourceRows& operator=(const SourceRows&) = delete;

    // The picture row print row r shows; rows are asked for in print order.
    int64_t sourceOf(int64_t printRow) const;
    // The channels of the next picture row shown, valid until the next call.
    // Throws ImageError for a damaged picture (then at every later call too).
    const ChannelSplitter& next();
    // Whether the rows are being made on a thread of their own.
    bool readingAhead() const { return reader_.joinable(); }

private:
    using Clock = std::chrono::steady_clock;
    bool make(ChannelSplitter& slot);
    const ChannelSplitter& nextHere();
    void readAhead(int64_t first);

    ImageReader& image_;
    const InputColour& colour_;
    int64_t printHeight_;
    std::vector<uint8_t> row_, converted_;
    int64_t rowsRead_ = 0;      // picture rows read so far
    int64_t nextPrintRow_ = 0;  // where the search for the next shown row goes on
    int64_t lastShown_ = -1;
    std::vector<ChannelSplitter> slots_;  // shown row m lives in slot m mod their count
    // Shown rows taken by the loop, and made, counted from the start.
    int64_t taken_ = 0, made_ = 0;
    // The first rows, made here, measure what making a row costs beside the rest
    // of the loop's work.
    bool measuring_;
    Clock::duration makeTime_{}, loopTime_{};
    Clock::time_point lastReturn_{};
    std::exception_ptr failure_;  // what stopped the reading: a damaged picture, mostly
    bool finished_ = false, stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread reader_;
};

}  // namespace riphost
