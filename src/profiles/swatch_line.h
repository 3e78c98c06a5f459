// One measured colour swatch of a profile as the profile file stores it, and the
// "SWATCHES" section that holds a profile's list of them.
//
// A line is eleven comma-separated fields:
//   "FF,00,0F,00,00,00, C,52.31,-35.02,-48.77,0093C8"
//   1..6  ink amounts of black, cyan, magenta, yellow, orange, green, hexadecimal
//         "00".."FF" (255 is full ink; one digit such as "0" is read as well)
//   7     type letter after a blank: " C" a measured colour, " S" a paper-white reference
//   8..10 the measured CIE L*a*b* (D50, 2 degree observer), two decimals
//   11    a display colour, six hexadecimal digits red-green-blue
// Only the ink amounts drive anything in the printer; the rest is carried along.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "colour/cie_lab.h"
#include "platform/error.h"

namespace vz {

class IniFile;

// Thrown by parseSwatchLine; the message names the field and what was found.
class SwatchLineError : public vz::Error {
public:
    explicit SwatchLineError(const std::string& message) : vz::Error(vz::ErrorKind::Damaged, message) {}
};

enum class SwatchType : char {
    Measured = 'C',   // " C"
    Reference = 'S',  // " S": paper white
};

// Ink order of fields 1..6.
enum SwatchInk : int { kSwatchBlack = 0, kSwatchCyan, kSwatchMagenta, kSwatchYellow, kSwatchOrange, kSwatchGreen };
inline constexpr int kSwatchInkCount = 6;
using SwatchInks = std::array<uint8_t, kSwatchInkCount>;

struct SwatchLine {
    SwatchInks inks{};  // 0 = no ink, 255 = full ink
    SwatchType type = SwatchType::Measured;
    Lab measured;          // written with two decimals
    uint32_t display = 0;  // 0xRRGGBB
    bool operator==(const SwatchLine&) const = default;
};

// Strict reading of one line: exactly eleven fields, each as described above
// (blanks are allowed around the numbers of fields 8..10 only). Throws
// SwatchLineError on anything else.
SwatchLine parseSwatchLine(std::string_view text);
// The same without an exception; `error` (when given) receives the reason.
std::optional<SwatchLine> tryParseSwatchLine(std::string_view text, std::string* error = nullptr);

// The canonical text: two upper-case hexadecimal digits per ink, " C" or " S",
// values with two decimals ('.' whatever the locale), six upper-case digits.
// parseSwatchLine(formatSwatchLine(s)) gives s back up to the two decimals.
std::string formatSwatchLine(const SwatchLine& swatch);

// Lenient reading of the ink fields only, as the swatch sheet draws them: fields
// 1..6 in order while each holds one or two hexadecimal digits; `count` says how
// many were read before the first that could not be (6 when all were).
struct SwatchInkFields {
    SwatchInks inks{};
    int count = 0;
};
SwatchInkFields readSwatchInkFields(std::string_view text);

// The section and its count key.
inline constexpr std::string_view kSwatchSection = "SWATCHES";
inline constexpr std::string_view kSwatchCountKey = "COUNT";

// The lines of section "SWATCHES" in key order 0 .. COUNT-1, as written (not
// parsed); missing keys and empty (or all-blank) values are skipped. The work is
// bounded by the keys the file really has, so an absurd COUNT costs nothing.
std::vector<std::string> readSwatchLines(const IniFile& ini);
// readSwatchLines, each parsed; a malformed line throws SwatchLineError naming its key.
std::vector<SwatchLine> readSwatches(const IniFile& ini);

// Replaces the whole section: "COUNT" then keys 0 .. n-1. An empty list removes
// the section. The file is rewritten when the IniFile is flushed.
void writeSwatchLines(IniFile& ini, std::span<const std::string> lines);
void writeSwatches(IniFile& ini, std::span<const SwatchLine> swatches);

}  // namespace vz
