// `DeviceEngine`: the Vezezu DO device engine, built from one EngineConfig and a
// byte sink. PJL job header into HP RTL, one compressed raster transfer per
// plane per row, the footer, and HP-GL/2 cuts.
//
// There is one device, so there is one engine class and no table of virtual
// operations: the only part that varies is where the bytes go, and that is the
// ByteSink interface (a file or a print queue, or a test's recorder).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "output/byte_sink.h"
#include "output/engine_config.h"
#include "output/row_halftoner.h"

namespace vz {

class DeviceEngine {
public:
    // Throws std::invalid_argument where EngineConfig::check() does.
    DeviceEngine(const EngineConfig& config, RandomGenerator& random, std::unique_ptr<ByteSink> sink);
    DeviceEngine(const DeviceEngine&) = delete;
    DeviceEngine& operator=(const DeviceEngine&) = delete;

    void writeHeader();
    // The screens start again at every page.
    void startPage() { halftoner_.startPage(); }
    // Halftones the job's ink rows (see RowHalftoner::halftone), then packs,
    // compresses and sends every plane.
    void printRow(std::span<const uint8_t* const> inkRows);
    void writeFooter();
    void startCut();
    // Millimetres to plotter units of 0.025 mm; pen up and absolute move when
    // flags AND 6 = 6, else pen down. The last coordinate goes first.
    void plotTo(int32_t flags, float u, float v);
    void endCut();
    // Ends the document; false when not all of it arrived. Writes after it fail.
    bool finish();

    // True from the first failed write (or a failed end) for the rest of the job.
    bool writeError() const { return writeError_; }
    // 64 bits: a long roll job passes 2 GiB.
    int64_t bytesWritten() const { return written_; }
    const EngineConfig& config() const { return config_; }

private:
    void write(const uint8_t* bytes, std::size_t count);
    void write(const std::string& text) { write(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

    EngineConfig config_;
    RowHalftoner halftoner_;
    std::unique_ptr<ByteSink> sink_;
    std::vector<uint8_t> packed_;  // one compressed plane row
    bool writeError_ = false;
    int64_t written_ = 0;
};

}  // namespace vz
