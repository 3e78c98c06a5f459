// `DeviceEngine`: the Vezezu DO device engine, built from one EngineConfig and a
// byte sink. PJL job header into HP RTL, one compressed raster transfer per
// plane per row, the footer, and HP-GL/2 cuts.
//
// There is one device, so there is one engine class and no table of virtual
// operations: the only part that varies is where the bytes go, and that is the
// ByteSink interface (a file or a print queue, or a test's recorder).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output/byte_sink.h"
#include "output/engine_config.h"
#include "output/row_halftoner.h"
#include "output/row_pipeline.h"
#include "platform/usable_cores.h"

namespace vz {

class DeviceEngine {
public:
    // Throws std::invalid_argument where EngineConfig::check() does. With more
    // than one usable core (or `cores` when given) the rows go through a
    // RowPipeline; on one core they are printed on the caller's thread.
    DeviceEngine(const EngineConfig& config, RandomGenerator& random, std::unique_ptr<ByteSink> sink,
                 unsigned cores = usableCores());
    DeviceEngine(const DeviceEngine&) = delete;
    DeviceEngine& operator=(const DeviceEngine&) = delete;

    void writeHeader();
    // The screens start again at every page.
    void startPage() { halftoner_.startPage(); }
    // Halftones the job's ink rows (see RowHalftoner::halftone), then packs,
    // compresses and sends every plane. With the pipeline the row may still be
    // on its way when this returns; everything else that writes, and finish(),
    // waits for the rows first.
    void printRow(std::span<const uint8_t* const> inkRows);
    // Returns when every row given is sent.
    void drain() {
        if (pipeline_) pipeline_->drain();
    }
    void writeFooter();
    void startCut();
    // Millimetres to plotter units of 0.025 mm; pen up and absolute move when
    // flags AND 6 = 6, else pen down. The last coordinate goes first.
    void plotTo(int32_t flags, float u, float v);
    void endCut();
    // Ends the document; false when not all of it arrived. Writes after it fail.
    bool finish();

    // True from the first failed write (or a failed end) for the rest of the job;
    // rows still on their way count once they are sent (drain() to wait).
    bool writeError() const { return writeError_.load(std::memory_order_relaxed); }
    // 64 bits: a long roll job passes 2 GiB. Counts the rows sent so far.
    int64_t bytesWritten() const { return written_.load(std::memory_order_relaxed); }
    const EngineConfig& config() const { return config_; }

private:
    // Packs, compresses and sends the planes of a halftoned row.
    void sendRow(HalftoneRow& row);
    void write(const uint8_t* bytes, std::size_t count);
    void write(const std::string& text) { write(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

    EngineConfig config_;
    RowHalftoner halftoner_;
    std::unique_ptr<ByteSink> sink_;
    std::vector<uint8_t> packed_;  // one compressed plane row
    std::atomic<bool> writeError_ = false;
    std::atomic<int64_t> written_ = 0;
    // Last, so its threads stop before what they use goes.
    std::unique_ptr<RowPipeline> pipeline_;
};

}  // namespace vz
