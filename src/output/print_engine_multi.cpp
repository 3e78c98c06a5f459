// The device byte stream of the Vezezu DO engine.
#include "output/print_engine_multi.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "output/raster_packing.h"

namespace vz {

namespace {

// Writes the printer's byte stream: a PJL header that switches to raster mode, one compressed
// transfer per plane and row, a footer, and pen moves for cutting. The header takes size,
// resolution and plane count from the engine's fields, so these must be final before WriteHeader.
// Pen moves belong between StartCut and EndCut. Output goes through WriteBytes, so failures
// collect in WriteError and are not reported by these methods.
constexpr char ESC = 27;

// Appends decimal text without allocating beyond the string's reserve.
void appendNumber(std::string& out, int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so to_chars cannot run out of
    // room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// Plotter units: millimetres x 40, nearest integer with ties to even, held to 32 bits.
int64_t plotterUnits(float mm) {
    const double units = std::nearbyint(double(mm) * 40.0);
    // NaN and infinity become 0; the clamp below keeps the integer conversion in range. For
    // ordinary input, 25.4 mm gives 1016 units.
    if (!std::isfinite(units)) return 0;
    constexpr double lo = double(std::numeric_limits<int32_t>::min());
    constexpr double hi = double(std::numeric_limits<int32_t>::max());
    return int64_t(units < lo ? lo : units > hi ? hi : units);
}

}  // namespace

void TPrintEngine_Multi::SetInkSet(int32_t inkSet) {
    TPrintEngine_Generic::SetInkSet(inkSet);
    // DotStyle is read only here, so it has to be set before this call, and the depth has to be
    // settled before ConfigurePlanes builds the tables.
    BitsPerDot = DotStyle >= 3 && DotStyle <= 5 ? 2 : 1;
}

void TPrintEngine_Multi::WriteHeader() {
    if (ResolutionX <= 0 || ResolutionY <= 0) throw std::invalid_argument("resolution must be positive");
    // Widened before adding, so the two extra dots and the multiplication by 1016 below cannot
    // overflow 32 bits.
    const int64_t w = int64_t(PrintWidth) + 2;
    const int64_t h = int64_t(PrintHeight) + 2;
    std::string s;
    s.reserve(512);
    s += ESC;
    s += "E";
    s += ESC;
    s += "%-12345X@PJL\n";
    s += "@PJL COMMENT Vezezu DO driver for Linux\n";
    s += "@PJL\n";
    s += "@PJL SET RESOLUTION=";
    appendNumber(s, ResolutionX);
    s += "\n@PJL SET PASSES=";
    appendNumber(s, context_.passes());
    s += "\n@PJL SET DRYINGTIME=0\n";
    s += "@PJL SET CROPMARK=OFF\n";
    s += "@PJL ENTER LANGUAGE=RDGL3\n";
    // plot size in 1/1016 inch, length first
    s += "PS";
    // A PrintHeight of 7198 at 720 dpi gives 7200 x 1016 / 720 = 10160 units, ten inches.
    // Fractions are cut off.
    appendNumber(s, h * 1016 / ResolutionY);
    s += ',';
    appendNumber(s, w * 1016 / ResolutionX);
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
    appendNumber(s, ResolutionX);
    s += 'R';
    s += ESC;
    s += "*r-";
    appendNumber(s, PlaneCount);
    s += 'U';
    s += ESC;
    // Mode 2 is PackBits in RTL, so the bytes CompressRow produces must be in that form.
    s += "*b2M";
    s += ESC;
    s += "*r1A";
    WriteBytes(s);
}

void TPrintEngine_Multi::PrintRow(RowRecord& row) {
    TPrintEngine_Generic::PrintRow(row);
    const int planes = std::min(PlaneCount, row.PlaneCount);
    uint8_t* packed = row.Packed.data();
    for (int i = 0; i < planes; ++i) {
        // PlaneOrder maps the sending position to a plane; AllocateRow sets it to the identity.
        uint8_t* data = row.plane(row.PlaneOrder[std::size_t(i)]);
        // Packing overwrites the plane's dots in place, so the row has to be refilled before it is
        // printed again.
        const int32_t last = PackRow(data, row.Width - 1, BitsPerDot);
        // Both helpers work with the index of the last byte, hence the + 1: a last index of 41
        // sends 42 bytes under ESC*b42V, or W for the final plane, which completes the row.
        const int32_t n = CompressRow(data, packed, last) + 1;
        char head[24] = {ESC, '*', 'b'};
        char* end = std::to_chars(head + 3, head + sizeof head - 1, n).ptr;
        *end++ = i + 1 < planes ? 'V' : 'W';
        WriteBytes(reinterpret_cast<const uint8_t*>(head), int32_t(end - head));
        WriteBytes(packed, n);
    }
}

void TPrintEngine_Multi::WriteFooter() {
    std::string s;
    s += ESC;
    s += "*rC";
    s += ESC;
    s += "%-12345X@PJL RESET\n@PJL ENTER LANGUAGE=RTL\n";
    s += ESC;
    s += "E";
    WriteBytes(s);
}

void TPrintEngine_Multi::StartCut() {
    std::string s(1, ESC);
    s += "%0B!ST1;SP1;";
    WriteBytes(s);
}

void TPrintEngine_Multi::EndCut() {
    std::string s(1, ESC);
    s += "PG;";
    WriteBytes(s);
}

// With flags 6, u = 10 and v = 20 the text is PU;PA800,400; while flags 2 or 4 alone draw with the
// pen down.
void TPrintEngine_Multi::PlotTo(int32_t flags, float u, float v) {
    std::string s = (flags & 6) == 6 ? "PU;PA" : "PD";
    appendNumber(s, plotterUnits(v));
    s += ',';
    appendNumber(s, plotterUnits(u));
    s += ';';
    WriteBytes(s);
}

}  // namespace vz
