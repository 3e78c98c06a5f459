// Reading and writing swatch lines and the "SWATCHES" section of a profile.
#include "profiles/swatch_line.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>

#include "platform/ini_file.h"

namespace vz {

namespace {

// Converts swatch lines between text and values and moves them in and out of the SWATCHES section.
// There are two readers over the same field splitter: tryParseSwatchLine accepts a line only if
// all eleven fields are right, while readSwatchInkFields takes the leading ink amounts it can
// read. Section reading goes through presentSwatchValues, which picks and orders the keys. Writing
// goes through writeSwatchLines, which replaces the section as a whole.
constexpr int kFieldCount = 11;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One or two hexadecimal digits, nothing else.
std::optional<uint8_t> parseInkAmount(std::string_view field) {
    // Two digits at most keep the value within 255, so the cast below loses nothing.
    if (field.empty() || field.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : field) {
        int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return static_cast<uint8_t>(value);
}

// Empty fields are kept, and empty text gives one empty field. The result has at most 12 fields,
// and they are views into the caller's text.
std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    for (;;) {
        std::size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
        if (fields.size() > kFieldCount) break;  // enough to know it is too many
    }
    return fields;
}

const char* const kInkNames[kSwatchInkCount] = {"black", "cyan", "magenta", "yellow", "orange", "green"};
const char* const kValueNames[3] = {"L*", "a*", "b*"};

std::string quoted(std::string_view s) {
    std::string out = "\"";
    out.append(s.substr(0, 40));
    if (s.size() > 40) out += "...";
    return out + "\"";
}

bool isBlank(std::string_view s) { return s.find_first_not_of(" \t\r") == std::string_view::npos; }

// Key names of the section are plain decimal numbers: "0", "1", ... ("01" or
// "+1" are different keys and never looked up).
std::optional<int64_t> canonicalIndex(std::string_view key) {
    // Ten digits can exceed 32 bits but fit the 64-bit value, so a key such as "9999999999" is
    // compared with COUNT correctly instead of overflowing.
    if (key.empty() || key.size() > 10 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (ec != std::errc() || end != key.data() + key.size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// Checks the fields from left to right and reports the first bad one. On success the error string
// is left untouched, so callers must test the result and not the message.
std::optional<SwatchLine> tryParseSwatchLine(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<SwatchLine> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<std::string_view> fields = splitFields(text);
    if (fields.size() != kFieldCount)
        return fail("swatch line " + quoted(text) + " has " + (fields.size() > kFieldCount ? "more than 11" : std::to_string(fields.size())) +
                    " fields, not 11");
    SwatchLine swatch;
    for (int i = 0; i < kSwatchInkCount; ++i) {
        std::optional<uint8_t> amount = parseInkAmount(fields[i]);
        if (!amount)
            return fail("swatch line field " + std::to_string(i + 1) + " (" + kInkNames[i] + ") " + quoted(fields[i]) +
                        " is not a hexadecimal ink amount 00..FF");
        swatch.inks[i] = *amount;
    }
    std::string_view type = fields[6];
    // The blank is part of the field: "C" without it is refused.
    if (type == " C")
        swatch.type = SwatchType::Measured;
    else if (type == " S")
        swatch.type = SwatchType::Reference;
    else
        return fail("swatch line field 7 " + quoted(type) + " is not a type \" C\" or \" S\"");
    double values[3];
    for (int i = 0; i < 3; ++i) {
        std::optional<double> v = parseIniFloat(fields[7 + i]);
        if (!v)
            return fail("swatch line field " + std::to_string(8 + i) + " (" + kValueNames[i] + ") " + quoted(fields[7 + i]) +
                        " is not a number");
        values[i] = *v;
    }
    swatch.measured = {values[0], values[1], values[2]};
    std::string_view display = fields[10];
    if (display.size() != 6 || !std::all_of(display.begin(), display.end(), [](char c) { return hexDigit(c) >= 0; }))
        return fail("swatch line field 11 " + quoted(display) + " is not a display colour of six hexadecimal digits");
    uint32_t rgb = 0;
    // Every character was checked above, so hexDigit cannot return -1 here. "0093C8" becomes
    // 0x0093C8, with red in the highest of the three bytes.
    for (char c : display) rgb = rgb * 16 + static_cast<uint32_t>(hexDigit(c));
    swatch.display = rgb;
    return swatch;
}

SwatchLine parseSwatchLine(std::string_view text) {
    std::string error;
    std::optional<SwatchLine> swatch = tryParseSwatchLine(text, &error);
    if (!swatch) throw SwatchLineError(error);
    return *swatch;
}

std::string formatSwatchLine(const SwatchLine& swatch) {
    std::string out;
    char hex[8];
    for (uint8_t ink : swatch.inks) {
        std::snprintf(hex, sizeof hex, "%02X,", static_cast<unsigned>(ink));
        out += hex;
    }
    out += swatch.type == SwatchType::Reference ? " S" : " C";
    for (double v : {swatch.measured.l, swatch.measured.a, swatch.measured.b}) {
        out += ',';
        out += formatFixed(v, 2);
    }
    // The mask drops bits above the 24 of the colour; without it a larger value would print more
    // than six digits, and the strict reader would refuse the line.
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(swatch.display & 0xFFFFFFu));
    out += ',';
    out += hex;
    return out;
}

// Stops at the first unreadable field, so count is also the index where reading ended, and the
// inks from there on stay 0. "FF,0,x,10" gives count 2 with inks 255 and 0.
SwatchInkFields readSwatchInkFields(std::string_view text) {
    SwatchInkFields result;
    std::vector<std::string_view> fields = splitFields(text);
    for (std::size_t i = 0; i < fields.size() && result.count < kSwatchInkCount; ++i) {
        std::optional<uint8_t> amount = parseInkAmount(fields[i]);
        if (!amount) break;
        result.inks[result.count++] = *amount;
    }
    return result;
}

namespace {

// The non-blank values of keys 0 .. COUNT-1 in key order. It walks the keys the
// section has rather than 0 .. COUNT-1, so the cost follows the file, not COUNT.
std::map<int64_t, std::string_view> presentSwatchValues(const IniFile& ini) {
    // The map sorts by number, so key 10 follows key 9 whatever order the file has. With COUNT 3
    // and keys 0, 2 and 5, the entries are 0 and 2.
    std::map<int64_t, std::string_view> byIndex;
    int32_t count = ini.readInteger(kSwatchSection, kSwatchCountKey, 0);
    if (count <= 0) return byIndex;
    for (const std::string& key : ini.keys(kSwatchSection)) {
        std::optional<int64_t> index = canonicalIndex(key);
        if (!index || *index >= count || byIndex.count(*index)) continue;
        std::optional<std::string_view> value = ini.value(kSwatchSection, key);
        if (!value || isBlank(*value)) continue;
        byIndex.emplace(*index, *value);
    }
    return byIndex;
}

}  // namespace

std::vector<std::string> readSwatchLines(const IniFile& ini) {
    std::vector<std::string> lines;
    // Copies each view into a string of its own, so the result does not depend on the IniFile
    // afterwards.
    for (const auto& [index, line] : presentSwatchValues(ini)) lines.emplace_back(line);
    return lines;
}

std::vector<SwatchLine> readSwatches(const IniFile& ini) {
    std::vector<SwatchLine> swatches;
    for (const auto& [index, line] : presentSwatchValues(ini)) {
        std::string error;
        std::optional<SwatchLine> swatch = tryParseSwatchLine(line, &error);
        // The key is reported and not the list position, since skipped keys make the two differ.
        // One bad line ends the whole read.
        if (!swatch) throw SwatchLineError("key " + std::to_string(index) + " of section SWATCHES: " + error);
        swatches.push_back(*swatch);
    }
    return swatches;
}

void writeSwatchLines(IniFile& ini, std::span<const std::string> lines) {
    // Erasing first removes keys that a shorter list would not overwrite: going from five lines to
    // three would otherwise leave keys 3 and 4 behind.
    ini.eraseSection(kSwatchSection);
    if (lines.empty()) return;
    ini.writeInteger(kSwatchSection, kSwatchCountKey, static_cast<int64_t>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) ini.writeString(kSwatchSection, std::to_string(i), lines[i]);
}

// Goes through the canonical text, so the measured values are stored rounded to two decimals.
void writeSwatches(IniFile& ini, std::span<const SwatchLine> swatches) {
    std::vector<std::string> lines;
    lines.reserve(swatches.size());
    for (const SwatchLine& s : swatches) lines.push_back(formatSwatchLine(s));
    writeSwatchLines(ini, lines);
}

}  // namespace vz
