// Device lookup table: file reading and writing, trilinear and nearest-node lookup.
#include "colour/device_lut.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/byte_io.h"

namespace vz {

DeviceLut::DeviceLut() : data_(kFileSize, 0) { writeI32(data_.data(), kFormatMark); }

DeviceLut DeviceLut::decode(std::span<const uint8_t> file) {
    // The size test comes first because both the mark read and the copy below rely on having that
    // many bytes.
    if (file.size() < kFileSize)
        throw DeviceLutError("device lookup table is " + std::to_string(file.size()) + " bytes long instead of " +
                             std::to_string(kFileSize));
    const int32_t mark = readI32(file.data());
    if (mark != kFormatMark)
        throw DeviceLutError("device lookup table carries format mark " + std::to_string(mark) + ", not " +
                             std::to_string(kFormatMark));
    DeviceLut table;
    std::memcpy(table.data_.data(), file.data(), kFileSize);
    return table;
}

DeviceLut DeviceLut::read(const std::filesystem::path& path) {
    // Only regular files: a pipe or a device could block or never end.
    std::error_code error;
    // With an error code this call does not throw for a missing path. Neither type check below
    // then fires, and the failed open reports the problem.
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        throw DeviceLutError(path.string() + " is a folder, not a device lookup table");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw DeviceLutError(path.string() + " is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DeviceLutError("cannot open " + path.string() + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes(kFileSize);
    // Asks for one table's length at most, so trailing bytes are not fetched. A short file sets
    // the fail and end flags but not bad, and gcount then gives its real length: a 100-byte file
    // reaches decode() as 100 bytes and is refused there with that figure.
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(kFileSize));
    if (in.bad()) throw DeviceLutError("cannot read " + path.string());
    bytes.resize(std::size_t(in.gcount()));
    try {
        return decode(bytes);
    } catch (const DeviceLutError& e) {
        // decode() knows only the bytes, so the path is added here.
        throw DeviceLutError(path.string() + ": " + e.what());
    }
}

std::optional<DeviceLut> DeviceLut::load(const std::filesystem::path& path) noexcept {
    // The catch must take everything, allocation failures included, because an exception leaving a
    // noexcept function ends the program.
    try {
        return read(path);
    } catch (...) {
        // A missing or broken table means conversions give no ink; nothing is reported.
        return std::nullopt;
    }
}

void DeviceLut::write(const std::filesystem::path& path) const { writeFileAtomically(path, data_); }

void DeviceLut::setNode(int iu, int iv, int iw, const InkAmounts& inks) {
    // Copies six bytes, so bytes 6 and 7 of the node keep their values. Indices are not checked
    // and must be 0..64.
    std::memcpy(node(iu, iv, iw), inks.data(), inks.size());
}

InkAmounts DeviceLut::nodeInks(int iu, int iv, int iw) const {
    InkAmounts inks;
    std::memcpy(inks.data(), node(iu, iv, iw), inks.size());
    return inks;
}

namespace {

// Grid position of one coordinate: s = x * 32 + 32 in 0..64.
inline double gridPosition(double x) {
    // Limiting comes before scaling so that both lookups get an index within the grid; a NaN
    // passes this test and is caught by the negated one below.
    if (x > 1.0) x = 1.0;
    if (!(x >= -1.0)) x = -1.0;  // also NaN
    return x * 32.0 + 32.0;
}

}  // namespace

InkAmounts DeviceLut::lookup(double u, double v, double w) const noexcept {
    const double su = gridPosition(u), sv = gridPosition(v), sw = gridPosition(w);
    // Truncation equals floor here, as positions are not negative. For u = 0.01 the position is
    // 32.32, giving node 32 and a fraction of 0.32.
    const int iu = int(su), iv = int(sv), iw = int(sw);
    const double fu = su - iu, fv = sv - iv, fw = sw - iw;
    // Neighbours along each axis; at the last node the step is 0 and its weight is 0.
    const std::size_t du = iu < kLast ? std::size_t(kGridSize) * kGridSize * kNodeSize : 0;
    const std::size_t dv = iv < kLast ? std::size_t(kGridSize) * kNodeSize : 0;
    const std::size_t dw = iw < kLast ? kNodeSize : 0;
    const uint8_t* p = data_.data() + nodeOffset(iu, iv, iw);

    const double weight[8] = {
        (1 - fu) * (1 - fv) * (1 - fw), (1 - fu) * (1 - fv) * fw, (1 - fu) * fv * (1 - fw), (1 - fu) * fv * fw,
        fu * (1 - fv) * (1 - fw),       fu * (1 - fv) * fw,       fu * fv * (1 - fw),       fu * fv * fw,
    };
    // Must stay in the order of the weights: in k, bit 4 selects the upper u node, 2 the upper v
    // and 1 the upper w. Entry 5 is thus p + du + dw with weight fu * (1 - fv) * fw.
    const uint8_t* corner[8] = {p, p + dw, p + dv, p + dv + dw, p + du, p + du + dw, p + du + dv, p + du + dv + dw};

    InkAmounts inks;
    for (int channel = 0; channel < 6; ++channel) {
        double sum = 0;
        for (int k = 0; k < 8; ++k) sum += weight[k] * corner[k][channel];
        // Halves round up, so 12.5 becomes 13. The weights add up to 1, and the limits below
        // absorb floating-point error before the narrowing cast.
        const double rounded = std::floor(sum + 0.5);
        inks[std::size_t(channel)] = uint8_t(rounded < 0 ? 0 : rounded > 255 ? 255 : rounded);
    }
    return inks;
}

InkAmounts DeviceLut::lookupNearest(double u, double v, double w) const noexcept {
    // Adding 0.5 and truncating sends a halfway position to the upper node, 10.5 to 11. The
    // largest position, 64, becomes 64.5 and still gives node 64.
    const int iu = int(gridPosition(u) + 0.5), iv = int(gridPosition(v) + 0.5), iw = int(gridPosition(w) + 0.5);
    return nodeInks(iu, iv, iw);
}

}  // namespace vz
