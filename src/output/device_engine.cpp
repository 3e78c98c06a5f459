// The device byte stream of the Vezezu DO engine.
#include "output/device_engine.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "output/raster_packing.h"

namespace vz {

namespace {

constexpr char ESC = 27;

// Appends decimal text without allocating beyond the string's reserve.
void appendNumber(std::string& out, int64_t value) {
    // The longest int64_t takes 20 characters, sign included, so to_chars cannot run out of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Plotter units: millimetres x 40, nearest integer with ties to even, held to 32 bits.
int64_t plotterUnits(float mm) {
    // Ties follow the default rounding mode: 0.3125 mm gives 12.5 and becomes 12, 0.4375 mm gives
    // 17.5 and becomes 18.
    const double units = std::nearbyint(double(mm) * 40.0);
    // NaN and infinity become 0 here, since converting them to an integer is undefined.
    if (!std::isfinite(units)) return 0;
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    return int64_t(units < lo ? lo : units > hi ? hi : units);
}

}  // namespace

DeviceEngine::DeviceEngine(const EngineConfig& config, RandomGenerator& random, std::unique_ptr<ByteSink> sink,
                           unsigned cores)
    : config_(config), halftoner_(config_, random), sink_(std::move(sink)),
      packed_(compressedBufferSize(config.printWidth, config.bits()), 0) {
    // With no workers pipeline_ stays null, and printRow() does the whole row on the caller's
    // thread.
    if (const int workers = RowPipeline::workersFor(halftoner_.halftonedPlanes(), cores); workers > 0)
        pipeline_ = std::make_unique<RowPipeline>(halftoner_, workers, [this](HalftoneRow& row) {
            halftoner_.split(row);
            sendRow(row);
        });
}

void DeviceEngine::write(const uint8_t* bytes, std::size_t count) {
    std::size_t accepted = 0;
    bool ok = false;
    try {
        ok = sink_ && sink_->write({bytes, count}, accepted);
    } catch (...) {
        // the rows' thread has no caller to throw to: a failed write like any other
    }
    // Bytes that arrived before a failure still count.
    written_.fetch_add(int64_t(accepted), std::memory_order_relaxed);
    if (!ok) writeError_ = true;
}

bool DeviceEngine::finish() {
    // The rows' thread writes through sink_, so it must be idle before the sink is ended and
    // released.
    drain();
    const bool ok = sink_ && sink_->finish();
    sink_.reset();
    if (!ok) writeError_ = true;
    return ok;
}

void DeviceEngine::writeHeader() {
    drain();
    // The header announces two dots more than the configured size each way. The 64-bit type also
    // keeps the product with 1016 below from overflowing on long jobs.
    const int64_t w = int64_t(config_.printWidth) + 2;
    const int64_t h = int64_t(config_.printHeight) + 2;
    std::string s;
    s.reserve(512);
    s += ESC;
    s += "E";
    s += ESC;
    s += "%-12345X@PJL\n";
    s += "@PJL COMMENT Vezezu DO driver for Linux\n";
    s += "@PJL\n";
    s += "@PJL SET RESOLUTION=";
    appendNumber(s, config_.resolutionX);
    s += "\n@PJL SET PASSES=";
    appendNumber(s, config_.passes);
    s += "\n@PJL SET DRYINGTIME=0\n";
    s += "@PJL SET CROPMARK=OFF\n";
    s += "@PJL ENTER LANGUAGE=RDGL3\n";
    // plot size in 1/1016 inch, length first
    s += "PS";
    // Multiplied before dividing, so only the final fraction is dropped: 7198 rows at 720 dpi make
    // h 7200 and give 10160.
    appendNumber(s, h * 1016 / config_.resolutionY);
    s += ',';
    appendNumber(s, w * 1016 / config_.resolutionX);
    s += ";\n";
    s += ESC;
    s += "%0A";
    s += ESC;
    s += "*r";
    appendNumber(s, w);
    s += 'S';
    s += ESC;
    s += "*r";
    appendNumber(s, h);
    s += 'T';
    s += ESC;
    s += "*t";
    appendNumber(s, config_.resolutionX);
    s += 'R';
    s += ESC;
    s += "*r-";
    appendNumber(s, config_.planes());
    s += 'U';
    s += ESC;
    // Compression method 2 is PackBits in HP RTL; the rows sent later have to be encoded that way.
    s += "*b2M";
    s += ESC;
    s += "*r1A";
    write(s);
}

void DeviceEngine::printRow(std::span<const uint8_t* const> inkRows) {
    if (pipeline_) {
        pipeline_->submit(inkRows);
        return;
    }
    halftoner_.halftone(inkRows);
    sendRow(halftoner_.row());
}

// Runs on the pipeline's thread or the caller's. packed_ and the sink have no lock, which is why
// the other writers drain first.
void DeviceEngine::sendRow(HalftoneRow& row) {
    const int planes = halftoner_.planeCount();
    const int32_t bits = config_.bits();
    for (int i = 0; i < planes; ++i) {
        uint8_t* data = row.plane(i);
        const int32_t last = PackRow(data, config_.printWidth - 1, bits, config_.kernels);
        // Both calls work with the index of the last byte, not a count, hence the + 1.
        const int32_t n = CompressRow(data, packed_.data(), last) + 1;
        // V sends a plane and stays on the row, W sends the last one and moves on. Four planes of
        // 90 bytes each get 90V three times, then 90W.
        char head[24] = {ESC, '*', 'b'};
        char* end = std::to_chars(head + 3, head + sizeof head - 1, n).ptr;
        *end++ = i + 1 < planes ? 'V' : 'W';
        write(reinterpret_cast<const uint8_t*>(head), std::size_t(end - head));
        write(packed_.data(), std::size_t(n));
    }
}

void DeviceEngine::writeFooter() {
    drain();
    std::string s;
    s += ESC;
    s += "*rC";
    s += ESC;
    s += "%-12345X@PJL RESET\n@PJL ENTER LANGUAGE=RTL\n";
    s += ESC;
    s += "E";
    write(s);
}

void DeviceEngine::startCut() {
    drain();
    std::string s(1, ESC);
    s += "%0B!ST1;SP1;";
    write(s);
}

void DeviceEngine::endCut() {
    drain();
    std::string s(1, ESC);
    s += "PG;";
    write(s);
}

void DeviceEngine::plotTo(int32_t flags, float u, float v) {
    drain();
    // Both bits are needed to lift the pen; flags 2 or 4 alone draws. With u = 10 and v = 25,
    // flags 6 sends "PU;PA1000,400;" and flags 2 sends "PD1000,400;".
    std::string s = (flags & 6) == 6 ? "PU;PA" : "PD";
    appendNumber(s, plotterUnits(v));
    s += ',';
    appendNumber(s, plotterUnits(u));
    s += ';';
    write(s);
}

}  // namespace vz
