// The picture's rows a print needs, read, colour-converted and split into the
// driver's channels ahead of the printing loop on a thread of their own, so the
// loop only hands rows to the driver. A print taller than the picture repeats
// rows and a shorter one skips some: print row r shows picture row
// r * (height - 1) div (printHeight - 1), and each picture row shown is made once.
#pragma once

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
    // Reads `image` for a print `printHeight` rows tall; `threaded` false makes each
    // row when it is asked for, on the caller's thread.
    SourceRows(ImageReader& image, const InputColour& colour, int64_t printHeight, bool threaded);
    // Stops the reading thread where it is.
    ~SourceRows();
    SourceRows(const SourceRows&) = delete;
    SourceRows& operator=(const SourceRows&) = delete;

    // The picture row print row r shows; rows are asked for in print order.
    int64_t sourceOf(int64_t printRow) const;
    // The channels of the next picture row shown, valid until the next call.
    // Throws ImageError for a damaged picture (then at every later call too).
    const ChannelSplitter& next();

private:
    bool make(ChannelSplitter& slot);
    void readAhead();

    ImageReader& image_;
    const InputColour& colour_;
    int64_t printHeight_;
    int32_t inputMode_;
    std::vector<uint8_t> row_, converted_;
    int64_t rowsRead_ = 0;   // picture rows read so far
    int64_t nextPrintRow_ = 0;  // where the search for the next shown row goes on
    int64_t lastShown_ = -1;
    std::vector<ChannelSplitter> slots_;
    // Shown rows taken by the loop, and made by the reader, counted from the start.
    int64_t taken_ = 0, made_ = 0;
    std::exception_ptr failure_;  // what stopped the reader: a damaged picture, mostly
    bool finished_ = false, stop_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread reader_;
};

}  // namespace riphost
