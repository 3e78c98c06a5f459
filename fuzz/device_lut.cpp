// The device lookup table: any content decodes or throws DeviceLutError; the
// lookups at any point (not a number, infinite, far outside) give amounts, and
// the corners give their nodes exactly.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "colour/device_lut.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 24) return 0;
    // Three doubles to look up, then bytes for the table: they go to its start
    // (the header and the first nodes) and to the nodes around the point looked
    // up, in a table of a fixed pattern. A first byte 0xEE makes the file only as
    // long as those bytes, to try short files.
    double point[3];
    std::memcpy(point, data, sizeof point);
    std::span<const uint8_t> bytes(data + 24, size - 24);
    static const std::vector<uint8_t> pattern = [] {
        std::vector<uint8_t> p(vz::DeviceLut::kFileSize);
        for (std::size_t n = 0; n < p.size(); ++n) p[n] = uint8_t(n * 2654435761u >> 24);
        p[0] = 0x37, p[1] = 0x02, p[2] = p[3] = 0;  // the format mark
        return p;
    }();
    // One table kept between runs; what a run changes is put back afterwards.
    static std::vector<uint8_t> table = pattern;
    std::vector<std::pair<std::size_t, std::size_t>> changed;
    auto place = [&](std::size_t at) {
        std::size_t n = std::min(bytes.size(), table.size() - at);
        std::memcpy(table.data() + at, bytes.data(), n);
        changed.emplace_back(at, n);
    };
    struct Restore {
        std::vector<std::pair<std::size_t, std::size_t>>& changed;
        ~Restore() {
            for (auto [at, n] : changed) std::memcpy(table.data() + at, pattern.data() + at, n);
        }
    } restore{changed};
    std::span<const uint8_t> file = table;
    if (!bytes.empty() && bytes[0] == 0xEE) {
        file = bytes;
    } else {
        place(0);
        auto index = [](double x) {
            return std::isfinite(x) ? int(std::clamp((x + 1) * 32, 0.0, 63.0)) : 0;
        };
        place(vz::DeviceLut::kHeaderSize +
              ((std::size_t(index(point[0])) * 65 + std::size_t(index(point[1]))) * 65 + std::size_t(index(point[2]))) * 8);
    }
    vz::DeviceLut lut;
    try {
        lut = vz::DeviceLut::decode(file);
    } catch (const vz::DeviceLutError&) {
        return 0;
    }
    VZ_FUZZ_CHECK(lut.bytes().size() == vz::DeviceLut::kFileSize);
    lut.lookup(point[0], point[1], point[2]);
    lut.lookupNearest(point[0], point[1], point[2]);
    VZ_FUZZ_CHECK(lut.lookup(1, 1, 1) == lut.nodeInks(64, 64, 64));
    VZ_FUZZ_CHECK(lut.lookup(-1, -1, -1) == lut.nodeInks(0, 0, 0));
    return 0;
}
